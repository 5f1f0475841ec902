// The loaded language strings: the main table read from a language file and
// the override table filled by the launcher's configuration. Lookup is by id;
// "\n" and "\r" escapes are expanded on lookup. UI thread.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace kit::ui {

class StringTable {
 public:
  // Replaces both tables with the entries of `fileText` (language file format).
  void Load(std::string_view fileText);
  // Empties both tables (a missing language file).
  void Clear();

  void SetOverride(const std::string& id, const std::string& text);
  void ClearOverrides() { overrides_.clear(); }

  // Empty when the main table lacks `id`; the override wins otherwise.
  [[nodiscard]] std::string Get(const std::string& id) const;
  [[nodiscard]] bool Has(const std::string& id) const { return main_.count(id) != 0; }
  [[nodiscard]] size_t size() const { return main_.size(); }

 private:
  std::unordered_map<std::string, std::string> main_;
  std::unordered_map<std::string, std::string> overrides_;
};

}  // namespace kit::ui
