// The skin's display configuration ("common_config.json" or a channel
// variant): per language the main window's two title lines, the privacy and
// terms links, the community buttons with their links, the FAQ button, and
// string overrides. Rebuilt as a whole on every successful load; owned and
// read by the UI thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kit {
class StringTable;
}  // namespace kit

namespace zrn {

struct CommunityEntry {
  std::string normalImage;  // skin image of the normal button
  std::string hotImage;     // skin image of the hovered button
  std::string tooltipId;    // string-table id, e.g. "STRING_FACEBOOK"
  std::string linkKey;      // key of its address in `links`

  bool operator==(const CommunityEntry&) const = default;
};

struct StringOverride {
  std::string id;
  std::string text;

  bool operator==(const StringOverride&) const = default;
};

// Reads a file of the skin's theme folder by name; false when it is absent.
using SkinFileReader = std::function<bool(const std::string& name, std::string* bytes)>;

class CommonConfig {
 public:
  std::map<std::string, std::string> titles;  // "title_main", "title_sub"
  std::map<std::string, std::string> links;   // "Privacy", "Service", "FAQ", "Forum_<name>"
  std::vector<CommunityEntry> communityEntries;  // the language's forum entries, then FAQ
  std::vector<StringOverride> overrides;

  // Rebuilds every collection from the configuration text for `languageCode`
  // (entries missing for it come from "en"). False, and nothing changed, when
  // the text is not valid JSON (comments and trailing commas are accepted) or
  // its top level is not an object.
  [[nodiscard]] bool Parse(const std::string& text, const std::string& languageCode);

  // Reads "common_config_<channel>.json", else "common_config.json", through
  // `reader`, then Parse. False, and nothing changed, when neither can be read
  // or parsed.
  [[nodiscard]] bool Load(const SkinFileReader& reader, const std::string& channel,
                          const std::string& languageCode);

  // Hands the overrides to a freshly loaded string table; they show only for
  // ids the table has.
  void ApplyOverrides(kit::StringTable* table) const;
};

// Build channel of this launcher; empty in the standard build.
[[nodiscard]] const std::string& BuildChannel();

}  // namespace zrn
