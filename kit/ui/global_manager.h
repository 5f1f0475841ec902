// The kit's shared state for all windows of the process: the skin reader,
// global.xml (fonts, colours, named classes, default attributes per control
// kind), the string table, the image cache, the launcher's channel and
// language, the text anti-aliasing switch and the window stack. Made once by
// the UI thread and handed to every window; UI thread only.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/font_table.h"
#include "kit/ui/image.h"
#include "kit/ui/image_spec.h"
#include "kit/ui/skin_reader.h"
#include "kit/base/string_table.h"
#include "kit/ui/window_stack.h"

namespace kit::ui {

class Host;

class GlobalManager {
 public:
  // `launcherFolder` holds the skin folder (and usually "resources.zip").
  GlobalManager(Host& host, std::string launcherFolder);
  ~GlobalManager();
  GlobalManager(const GlobalManager&) = delete;
  GlobalManager& operator=(const GlobalManager&) = delete;

  Host& host() { return host_; }
  SkinReader& reader() { return reader_; }
  WindowStack& windows() { return windows_; }
  StringTable& strings() { return strings_; }
  FontTable& fonts() { return fonts_; }
  const FontTable& fonts() const { return fonts_; }

  // Sets the language, loads "<root><theme>/global.xml" and the string table
  // "<root>lang/<language>.ini". `resourceRoot` is "resources/", `theme`
  // "themes/default". False when global.xml is missing or malformed (the
  // kit then draws with its defaults); a missing language file leaves the
  // table empty.
  [[nodiscard]] bool Startup(const std::string& resourceRoot, const std::string& theme,
                             const std::string& language);
  // Clears the caches, reloads global.xml and the string table of the
  // current language, and makes every open window re-apply its texts.
  bool Reload();

  const std::string& language() const { return language_; }
  void SetLanguage(const std::string& code) { language_ = code; }
  [[nodiscard]] std::string GetText(const std::string& id) const { return strings_.Lookup(id); }

  // The launcher's channel; controls with a `channel` list lacking it are hidden.
  const std::string& channel() const { return channel_; }
  void SetChannel(const std::string& channel) { channel_ = channel; }
  bool textAntiAlias() const { return textAntiAlias_; }
  void SetTextAntiAlias(bool on);

  // A colour value: "#AARRGGBB", "#RRGGBB" or a name from global.xml.
  [[nodiscard]] std::optional<uint32_t> ResolveColor(const std::string& value) const;
  // The attribute list of a named class, or null.
  [[nodiscard]] const std::string* ClassAttributes(const std::string& name) const;
  // The default attribute list of a control kind, or null.
  [[nodiscard]] const std::string* DefaultAttributes(const std::string& kind) const;

  // Path under the launcher folder of a theme file ("main/skin.xml").
  [[nodiscard]] std::string ThemePath(const std::string& relative) const;
  [[nodiscard]] std::optional<std::string> ReadThemeFile(const std::string& relative) const;
  // The decoded image of `spec`, looked up in `skinFolder` of the theme first
  // and then in the theme itself; null when missing or unreadable. An
  // adaptive image prefers "name_<language>.ext" when it exists.
  [[nodiscard]] std::shared_ptr<Image> GetImage(const ImageSpec& spec, const std::string& skinFolder);
  // Starts decoding the image of `spec` on a thread of its own; GetImage then
  // takes the result. For a window's large background, decoded while the
  // window's host is made rather than inside its first frame.
  void PrefetchImage(const ImageSpec& spec, const std::string& skinFolder);

 private:
  bool LoadGlobalXml();
  void LoadStrings();
  [[nodiscard]] std::optional<std::string> FindImagePath(const std::string& file, const std::string& skinFolder) const;
  [[nodiscard]] std::optional<std::string> ImagePath(const ImageSpec& spec, const std::string& skinFolder) const;
  [[nodiscard]] std::shared_ptr<Image> LoadImage(const std::string& path);

  Host& host_;
  SkinReader reader_;
  std::string resourceRoot_;
  std::string theme_;
  std::string language_;
  std::string channel_;
  bool textAntiAlias_ = false;
  StringTable strings_;
  FontTable fonts_;
  std::map<std::string, uint32_t> colors_;
  std::map<std::string, std::string> classes_;
  std::map<std::string, std::string> defaults_;
  std::map<std::string, std::shared_ptr<Image>> images_;  // null entries remember misses
  // Prefetched images still being decoded; declared last so that their
  // threads are waited for before anything else goes.
  std::map<std::string, std::future<std::shared_ptr<Image>>> decoding_;
  WindowStack windows_;
};

}  // namespace kit::ui
