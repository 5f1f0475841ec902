/*
 * Holds the process-wide skin state. Startup records paths and language, loads global.xml into the
 * font table and the colour, class and default maps, then loads the language's string table. An
 * image lookup turns an ImageSpec into a theme path, preferring a language variant and the skin
 * folder. LoadImage then serves it from the cache, takes a finished prefetch from decoding_, or
 * reads and decodes it on the spot. Reload empties both image maps before reloading and makes the
 * window stack reapply texts, as a change of text anti-aliasing does.
 */
#include "kit/ui/global_manager.h"

#include <pugixml.hpp>

#include <system_error>

#include "kit/ui/attribute_values.h"
#include "kit/ui/ui_constants.h"

namespace kit::ui {
namespace {

// Adds a trailing slash unless the folder is empty or already ends in either separator, so later
// concatenation needs no checks.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder.push_back('/');
  return folder;
}

// Puts the language before the extension: "img/logo.png" with "de" gives "img/logo_de.png". A dot
// only in a folder name, as in "a.b/logo", gives "a.b/logo_de".
std::string LanguageVariant(const std::string& file, const std::string& language) {
  size_t dot = file.rfind('.');
  size_t slash = file.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + "_" + language;
  return file.substr(0, dot) + "_" + language + file.substr(dot);
}

}  // namespace

GlobalManager::GlobalManager(Host& host, std::string launcherFolder)
    : host_(host), reader_(std::move(launcherFolder)) {}

GlobalManager::~GlobalManager() = default;

bool GlobalManager::Startup(const std::string& resourceRoot, const std::string& theme, const std::string& language) {
  resourceRoot_ = WithSlash(resourceRoot);
  theme_ = WithSlash(theme);
  language_ = language;
  bool loaded = LoadGlobalXml();
  // The string table loads even when global.xml fails, so the returned flag reflects global.xml
  // alone.
  LoadStrings();
  return loaded;
}

bool GlobalManager::Reload() {
  // Destroying std::async futures blocks until their threads end, so no decode outlives the clear.
  decoding_.clear();  // waits for the threads; their images may be of the old skin
  images_.clear();
  bool loaded = LoadGlobalXml();
  LoadStrings();
  windows_.ReapplyTexts();
  return loaded;
}

void GlobalManager::SetTextAntiAlias(bool on) {
  textAntiAlias_ = on;
  windows_.ReapplyTexts();
}

bool GlobalManager::LoadGlobalXml() {
  // Every map is emptied before reading, so a missing or malformed file leaves them empty rather
  // than holding the previous skin.
  fonts_.Clear();
  colors_.clear();
  classes_.clear();
  defaults_.clear();
  std::optional<std::string> text = ReadThemeFile(kGlobalFileName);
  if (!text) return false;
  pugi::xml_document doc;
  if (!doc.load_buffer(text->data(), text->size())) return false;
  pugi::xml_node root = doc.document_element();
  for (pugi::xml_node node : root.children()) {
    std::string tag = node.name();
    if (tag == "Font") {
      // A missing size attribute gives 12, matching FontDecl's own default.
      FontDecl decl{node.attribute("name").as_string(), node.attribute("size").as_int(12),
                    ParseBool(node.attribute("bold").as_string()), ParseBool(node.attribute("italic").as_string()),
                    ParseBool(node.attribute("underline").as_string())};
      fonts_.Add(node.attribute("id").as_string(), decl, ParseBool(node.attribute("default").as_string()));
    } else if (tag == "Class") {
      classes_[node.attribute("name").as_string()] = node.attribute("value").as_string();
    } else if (tag == "Default") {
      defaults_[node.attribute("name").as_string()] = node.attribute("value").as_string();
    } else if (tag == "TextColor") {
      // A TextColor whose value is not a hex colour is skipped; a later entry with the same name
      // overwrites an earlier one.
      if (auto color = ParseHexColor(node.attribute("value").as_string())) {
        colors_[node.attribute("name").as_string()] = *color;
      }
    }
  }
  return true;
}

void GlobalManager::LoadStrings() {
  std::optional<std::string> text =
      reader_.ReadFile(resourceRoot_ + kLanguageFolder + language_ + kLanguageFileSuffix);
  if (text) {
    strings_.LoadText(*text);
  } else {
    strings_.Clear();
  }
}

std::optional<uint32_t> GlobalManager::ResolveColor(const std::string& value) const {
  // A hex literal is tried before names; an unknown name yields nullopt rather than some default
  // colour.
  if (auto hex = ParseHexColor(value)) return hex;
  auto named = colors_.find(value);
  if (named == colors_.end()) return std::nullopt;
  return named->second;
}

const std::string* GlobalManager::ClassAttributes(const std::string& name) const {
  auto found = classes_.find(name);
  return found != classes_.end() ? &found->second : nullptr;
}

const std::string* GlobalManager::DefaultAttributes(const std::string& kind) const {
  auto found = defaults_.find(kind);
  return found != defaults_.end() ? &found->second : nullptr;
}

std::string GlobalManager::ThemePath(const std::string& relative) const { return resourceRoot_ + theme_ + relative; }

std::optional<std::string> GlobalManager::ReadThemeFile(const std::string& relative) const {
  return reader_.ReadFile(ThemePath(relative));
}

std::optional<std::string> GlobalManager::FindImagePath(const std::string& file, const std::string& skinFolder) const {
  // The skin folder's copy shadows the theme's: "bg.png" with folder "main" tries the theme path
  // "main/bg.png" and then "bg.png".
  if (!skinFolder.empty()) {
    std::string inFolder = ThemePath(WithSlash(skinFolder) + file);
    if (reader_.Exists(inFolder)) return inFolder;
  }
  std::string inTheme = ThemePath(file);
  if (reader_.Exists(inTheme)) return inTheme;
  return std::nullopt;
}

std::optional<std::string> GlobalManager::ImagePath(const ImageSpec& spec, const std::string& skinFolder) const {
  if (spec.empty()) return std::nullopt;
  std::optional<std::string> path;
  // The language variant is tried first in both places; only when it is missing there is the plain
  // file looked up.
  if (spec.adaptLanguage && !language_.empty()) path = FindImagePath(LanguageVariant(spec.file, language_), skinFolder);
  if (!path) path = FindImagePath(spec.file, skinFolder);
  return path;
}

std::shared_ptr<Image> GlobalManager::GetImage(const ImageSpec& spec, const std::string& skinFolder) {
  std::optional<std::string> path = ImagePath(spec, skinFolder);
  return path ? LoadImage(*path) : nullptr;
}

void GlobalManager::PrefetchImage(const ImageSpec& spec, const std::string& skinFolder) {
  std::optional<std::string> path = ImagePath(spec, skinFolder);
  // Nothing is started when the path is unknown, already decoded or already being decoded.
  if (!path || images_.contains(*path) || decoding_.contains(*path)) return;
  // The skin reader stays on this thread; only the decoding moves.
  std::optional<std::string> bytes = reader_.ReadFile(*path);
  if (!bytes) return;
  try {
    // The bytes are moved into the lambda, so the thread holds its own input and only DecodePng
    // runs off this thread.
    decoding_.emplace(*path, std::async(std::launch::async, [png = std::move(*bytes)] { return Image::DecodePng(png); }));
  } catch (const std::system_error&) {
    // No thread to be had: the first paint decodes it as before.
  }
}

std::shared_ptr<Image> GlobalManager::LoadImage(const std::string& path) {
  auto cached = images_.find(path);
  if (cached != images_.end()) return cached->second;
  if (auto decoding = decoding_.find(path); decoding != decoding_.end()) {
    // get blocks until the prefetch finishes; its result, even a null one, moves into the cache.
    std::shared_ptr<Image> image = decoding->second.get();
    decoding_.erase(decoding);
    images_[path] = image;
    return image;
  }
  std::optional<std::string> bytes = reader_.ReadFile(path);
  std::shared_ptr<Image> image = bytes ? Image::DecodePng(*bytes) : nullptr;
  // A failed read or decode is cached as null, so the file is not tried again until Reload.
  images_[path] = image;
  return image;
}

}  // namespace kit::ui
