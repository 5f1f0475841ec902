/*
 * Maps font ids to declarations and turns a declaration into a concrete family. A role name picks
 * one of its three families (bold first, then italic, else normal), and any other name is taken as
 * the family itself. Usable then checks that family with fontconfig. If it is missing, Usable
 * tries the name with a trailing " Bold" or " Regular" removed, and after that the fallback
 * family. Fontconfig answers are cached per family in installed_ until Clear.
 */
#include "kit/ui/font_table.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <memory>
#include <string_view>

#include "kit/ui/ui_constants.h"

namespace kit::ui {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

void FontTable::Clear() {
  fonts_.clear();
  defaultId_.clear();
  installed_.clear();
}

// The first id added becomes the default, and a later id marked default replaces it; re-adding an
// id overwrites its declaration.
void FontTable::Add(const std::string& id, const FontDecl& decl, bool isDefault) {
  fonts_[id] = decl;
  if (defaultId_.empty() || isDefault) defaultId_ = id;
}

void FontTable::SetRoleFamilies(const std::string& role, const RoleFamilies& families) { roles_[role] = families; }

FontTable::RoleFamilies FontTable::roleFamilies(const std::string& role) const {
  auto found = roles_.find(role);
  return found != roles_.end() ? found->second : RoleFamilies{};
}

ResolvedFont FontTable::Resolve(const std::string& id) const {
  auto found = fonts_.find(id);
  if (found == fonts_.end()) found = fonts_.find(defaultId_);
  // With neither the id nor the default declared, a plain system-role declaration with default
  // size and style is resolved.
  if (found == fonts_.end()) return ResolveDecl(FontDecl{kFontRoleSystem});
  return ResolveDecl(found->second);
}

ResolvedFont FontTable::ResolveDecl(const FontDecl& decl) const {
  ResolvedFont font{"", decl.size, decl.bold, decl.italic, decl.underline};
  auto role = roles_.find(decl.name);
  if (role == roles_.end()) {
    // The two built-in role names with no families set resolve to an empty family, which Usable
    // sends straight on to the suffix check and the fallback.
    bool isRole = decl.name == kFontRoleSystem || decl.name == kFontRoleButton;
    return Usable(isRole ? std::string() : decl.name, font);
  }
  // Bold wins over italic: a bold italic declaration takes the bold family at index 1.
  const std::string& family = decl.bold ? role->second[1] : decl.italic ? role->second[2] : role->second[0];
  return Usable(family, font);
}

ResolvedFont FontTable::Usable(const std::string& family, ResolvedFont font) const {
  if (!family.empty() && FamilyInstalled(family)) {
    font.family = family;
    return font;
  }
  // Example: if "Foo Bold" is not installed but "Foo" is, the result is "Foo" with bold set; "Foo
  // Regular" gives "Foo" with bold unchanged. A name no longer than the suffix is skipped, so the
  // base is never empty.
  for (std::string_view style : {" Bold", " Regular"}) {
    if (family.size() <= style.size() || !family.ends_with(style)) continue;
    std::string base = family.substr(0, family.size() - style.size());
    if (!FamilyInstalled(base)) continue;
    font.family = base;
    font.bold = font.bold || style == " Bold";
    return font;
  }
  font.family = kFallbackFontFamily;
  return font;
}

bool FontTable::FamilyInstalled(const std::string& family) const {
  auto cached = installed_.find(family);
  if (cached != installed_.end()) return cached->second;
  Pattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Substitution lets FcFontMatch return some font even for an unknown family, so a match counts
  // only when one of its family names equals the request, ignoring case.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  bool found = false;
  FcChar8* name = nullptr;
  for (int i = 0; match && !found && FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    found = strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0;
  }
  // Misses are cached too, so each family queries fontconfig at most once.
  installed_[family] = found;
  return found;
}

}  // namespace kit::ui
