/*
 * Splits command words into positional arguments and named options, keeping every value each
 * option was given in order, so callers can read the last one or all of them.
 */
#include "tools/publish/command_line.h"

namespace zrn::publish {

bool CommandLine::Parse(const std::vector<std::string>& words, const std::set<std::string>& valued,
                        const std::set<std::string>& flags, std::string* error) {
  positional_.clear();
  options_.clear();
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Any word starting with "--" is taken as an option; there is no separator that makes later
    // words positional.
    if (word.rfind("--", 0) != 0) {
      positional_.push_back(word);
      continue;
    }
    const std::string name = word.substr(2);
    if (flags.count(name) != 0) {
      // Flags are checked first and store an empty value so Has finds them; a name in both sets
      // acts as a flag.
      options_[name].push_back("");
    } else if (valued.count(name) != 0) {
      if (i + 1 >= words.size()) {
        *error = word + " needs a value";
        return false;
      }
      // The next word is taken even if it begins with "--": "--out --x" gives out the value "--x".
      options_[name].push_back(words[++i]);
    } else {
      *error = "unknown option " + word;
      return false;
    }
  }
  return true;
}

bool CommandLine::Has(const std::string& name) const { return options_.count(name) != 0; }

std::string CommandLine::Value(const std::string& name, const std::string& fallback) const {
  const auto found = options_.find(name);
  return found == options_.end() ? fallback : found->second.back();
}

std::vector<std::string> CommandLine::Values(const std::string& name) const {
  const auto found = options_.find(name);
  return found == options_.end() ? std::vector<std::string>() : found->second;
}

}  // namespace zrn::publish
