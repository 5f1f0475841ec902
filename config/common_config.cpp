/*
 * Turns the skin's display-configuration JSON into a CommonConfig for one language. Each section
 * is looked up by name anywhere in the document. Within a section, the entry for the language code
 * is used, else the entry for the fallback language. Parse builds a separate object and assigns it
 * whole, so a parse that fails leaves the old values. Load chooses the file, and ApplyOverrides
 * later pushes the parsed overrides into a string table.
 */
#include "config/common_config.h"

#include "config/config_names.h"
#include "config/json_member.h"
#include "config/language_table.h"
#include "kit/base/string_table.h"
#include "files/json_util.h"

#ifndef ZRN_BUILD_CHANNEL
#define ZRN_BUILD_CHANNEL ""
#endif

namespace zrn {
namespace {

// Returned by reference when a section is absent, so it must outlive every caller; a static null
// value does.
const Json::Value kNothing;

// The section's entry for the language, else for English, else the section
// itself (which then yields nothing, as its members are language codes).
const Json::Value& LanguageEntry(const Json::Value& root, const char* section, const std::string& code) {
  const Json::Value* found = FindMember(root, section);
  if (found == nullptr) return kNothing;
  // A section that is not an object, such as a plain string, has no members, so the lookup fails
  // and the section itself is returned below; "Privacy": "text" therefore applies to every
  // language.
  if (const Json::Value* entry = FindMember(*found, code.c_str())) return *entry;
  if (const Json::Value* entry = FindMember(*found, kFallbackLanguageCode)) return *entry;
  return *found;
}

std::vector<StringOverride> ReadOverrides(const Json::Value& root) {
  std::vector<StringOverride> overrides;
  const Json::Value* list = FindMember(root, "OverwriteStrings");
  // A missing or non-array list gives no overrides rather than failing the parse.
  if (list == nullptr || !list->isArray()) return overrides;
  for (const Json::Value& element : *list) {
    StringOverride entry;
    // Both members must be strings, else the element is dropped.
    if (StringMember(element, "key", &entry.id) && StringMember(element, "value", &entry.text)) {
      overrides.push_back(std::move(entry));
    }
  }
  return overrides;
}

// Each element starts empty: a member missing from one element does not
// inherit the previous element's value.
void ReadForum(const Json::Value& forum, CommonConfig* config) {
  if (!forum.isArray()) return;
  for (const Json::Value& element : forum) {
    std::string name, url;
    CommunityEntry entry;
    // The prefix keeps forum links apart from "Privacy", "Service" and "FAQ" in the shared links
    // map; name "news" becomes "Forum_news".
    if (StringMember(element, "name", &name)) entry.linkKey = "Forum_" + name;
    StringMember(element, "NormalImage", &entry.normalImage);
    StringMember(element, "HotImage", &entry.hotImage);
    StringMember(element, "url", &url);
    StringMember(element, "Tooltips", &entry.tooltipId);
    // The url may be absent, and an empty address is then stored.
    if (entry.linkKey.empty() || entry.normalImage.empty() || entry.hotImage.empty()) continue;
    // A repeated name overwrites the earlier address but still adds a second button.
    config->links[entry.linkKey] = url;
    config->communityEntries.push_back(std::move(entry));
  }
}

void ReadFaq(const Json::Value& root, const std::string& code, CommonConfig* config) {
  const Json::Value* faq = FindMember(root, "FAQ");
  if (faq == nullptr) return;
  CommunityEntry entry;
  entry.linkKey = "FAQ";
  // The images come from the FAQ section itself, so every language shares them.
  for (auto [name, field] : {std::pair{"NormalImage", &entry.normalImage}, {"HotImage", &entry.hotImage}}) {
    const Json::Value* image = FindMember(*faq, name);
    if (image != nullptr && image->isString()) *field = image->asString();
  }
  // Only the address and tooltip differ per language.
  const Json::Value& language = LanguageEntry(root, "FAQ", code);
  std::string url;
  StringMember(language, "url", &url);
  StringMember(language, "Tooltips", &entry.tooltipId);
  // Without both images, neither the button nor the "FAQ" link is added.
  if (entry.normalImage.empty() || entry.hotImage.empty()) return;
  config->links["FAQ"] = url;
  config->communityEntries.push_back(std::move(entry));
}

}  // namespace

bool CommonConfig::Parse(const std::string& text, const std::string& languageCode) {
  Json::Value root;
  if (!ParseJson(text, &root) || !root.isObject()) return false;
  // Sections absent from the text leave their collections empty, not as previously loaded.
  CommonConfig built;
  built.overrides = ReadOverrides(root);
  const Json::Value& titleEntry = LanguageEntry(root, "Titles", languageCode);
  for (const char* key : {"title_main", "title_sub"}) {
    std::string title;
    if (StringMember(titleEntry, key, &title)) built.titles[key] = title;
  }
  for (const char* key : {"Privacy", "Service"}) {
    const Json::Value& address = LanguageEntry(root, key, languageCode);
    // Only a string becomes a link; an object entry is ignored.
    if (address.isString()) built.links[key] = address.asString();
  }
  ReadForum(LanguageEntry(root, "Forum", languageCode), &built);
  // This runs after the forum entries, so the FAQ button always comes last in communityEntries.
  ReadFaq(root, languageCode, &built);
  *this = std::move(built);
  return true;
}

bool CommonConfig::Load(const SkinFileReader& reader, const std::string& channel,
                        const std::string& languageCode) {
  std::string text;
  // With an empty channel this is "common_config_.json", tried before "common_config.json".
  const std::string channelFile = kCommonConfigPrefix + channel + kCommonConfigSuffix;
  // The plain file is read only when the channel file cannot be read; a channel file that is read
  // but fails to parse does not fall back.
  if (!reader(channelFile, &text) && !reader(kCommonConfigFile, &text)) return false;
  return Parse(text, languageCode);
}

void CommonConfig::ApplyOverrides(kit::StringTable* table) const {
  for (const StringOverride& entry : overrides) table->SetOverride(entry.id, entry.text);
}

const std::string& BuildChannel() {
  // Initialised once on first call; the returned reference stays valid for the program's life.
  static const std::string channel = ZRN_BUILD_CHANNEL;
  return channel;
}

}  // namespace zrn
