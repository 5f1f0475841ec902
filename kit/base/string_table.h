// The string table of one language ("lang/<code>.ini" of the skin) with the
// override table the display configuration fills. Lookups return UTF-8 with
// the "\n" and "\r" escapes expanded. Has no display dependency; owned by the
// UI thread (the UI kit holds the loaded table; the launcher fills its
// overrides from its configuration).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kit {

class StringTable {
 public:
  // Replaces both tables with the entries of a language file's bytes.
  void LoadText(const std::string& bytes);

  // LoadText of the file; a file that cannot be read leaves both tables empty
  // and gives false.
  bool LoadFile(const std::string& path);

  void Clear();

  // Replaces the text of `id` in every lookup, as long as the loaded table
  // has `id` at all.
  void SetOverride(const std::string& id, const std::string& text);

  // The override's or the loaded text, escapes expanded; empty when the
  // loaded table lacks `id`.
  [[nodiscard]] std::string Lookup(const std::string& id) const;

  [[nodiscard]] bool Contains(const std::string& id) const { return entries_.count(id) != 0; }

  // Ids of the loaded table in name order.
  [[nodiscard]] std::vector<std::string> Ids() const;

 private:
  std::map<std::string, std::string> entries_;
  std::map<std::string, std::string> overrides_;
};

// The two-character sequences "\n" and "\r" become a line feed and a
// carriage return; every other character stays.
[[nodiscard]] std::string ExpandStringEscapes(const std::string& text);

}  // namespace kit
