// The fonts of global.xml by id, resolved through the family names of their
// role ("system", "button"; a name that is no role is taken as a family).
// A family that fontconfig does not know falls back to the kit's fallback
// family. UI thread.
#pragma once

#include <array>
#include <map>
#include <string>

namespace kit::ui {

struct FontDecl {
  std::string name;  // role or family
  int size = 12;     // pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// What a painter needs to draw with a font.
struct ResolvedFont {
  std::string family;
  int size = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const ResolvedFont&) const = default;
};

class FontTable {
 public:
  // Family names of a role: normal, bold, italic.
  using RoleFamilies = std::array<std::string, 3>;

  void Clear();
  void Add(const std::string& id, const FontDecl& decl, bool isDefault);
  void SetRoleFamilies(const std::string& role, const RoleFamilies& families);
  [[nodiscard]] RoleFamilies roleFamilies(const std::string& role) const;

  // The font of `id`, or the default font (first declared or marked default)
  // when `id` is empty or unknown.
  [[nodiscard]] ResolvedFont Resolve(const std::string& id) const;
  [[nodiscard]] bool Has(const std::string& id) const { return fonts_.count(id) != 0; }

 private:
  [[nodiscard]] ResolvedFont ResolveDecl(const FontDecl& decl) const;
  // `family` itself, its base with the style word as weight, or the fallback.
  [[nodiscard]] ResolvedFont Usable(const std::string& family, ResolvedFont font) const;
  [[nodiscard]] bool FamilyInstalled(const std::string& family) const;

  std::map<std::string, FontDecl> fonts_;
  std::string defaultId_;
  std::map<std::string, RoleFamilies> roles_;
  mutable std::map<std::string, bool> installed_;  // fontconfig answers, cached
};

}  // namespace kit::ui
