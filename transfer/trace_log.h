// The plain-text trace log "dltrace.log" of transfer failures: one line per
// event (cut to about 1 KiB), no time stamps, truncated at every start.
// Worker thread.
#pragma once

#include <string>

namespace zrn {

class TraceLog {
 public:
  // Creates or empties the log at `path`.
  void Open(const std::string& path);
  // Appends `line` and a line feed; the line is dropped when the log cannot be
  // opened. Opens and closes the file for every line.
  void Write(const std::string& line) const;

  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zrn
