// The parsed words of a zrn-publish command: the command, its positional
// arguments and its "--name value" options and "--flag" switches, checked
// against what the command accepts. Single-threaded tool code.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zrn::publish {

class CommandLine {
 public:
  // Splits `words` (without the program name). `valued` names the options
  // that take a value (repeatable), `flags` the switches. False with a reason
  // for an unknown option or an option without its value.
  [[nodiscard]] bool Parse(const std::vector<std::string>& words, const std::set<std::string>& valued,
                           const std::set<std::string>& flags, std::string* error);

  const std::vector<std::string>& positional() const { return positional_; }
  [[nodiscard]] bool Has(const std::string& name) const;
  // The last value of an option, or `fallback`.
  [[nodiscard]] std::string Value(const std::string& name, const std::string& fallback = "") const;
  [[nodiscard]] std::vector<std::string> Values(const std::string& name) const;

 private:
  std::vector<std::string> positional_;
  std::map<std::string, std::vector<std::string>> options_;
};

}  // namespace zrn::publish
