// The ".cfg" resume file beside a partly downloaded file: the expected MD5 and
// every range's progress, as tab-indented JSON with sorted keys. Stateless;
// used on the worker thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "transfer/segment_plan.h"

namespace zrn {

class ResumeFile {
 public:
  // file + ".cfg"
  [[nodiscard]] static std::string PathFor(const std::string& file);

  // The ranges still to do when the resume file belongs to `md5`. A resume
  // file that cannot be read gives none and is left alone; one for another
  // MD5, with nothing left to do, or with values that are not numbers deletes
  // the partial file and itself, and gives none.
  [[nodiscard]] static std::optional<std::vector<Segment>> Load(const std::string& file, const std::string& md5);

  // Rewrites the resume file with `segments` (creating its folder). A failure
  // is silent: the download goes on without resume.
  static void Save(const std::string& file, const std::string& md5, const std::vector<Segment>& segments);

  // Whether the resume file can be read, parses, and names `md5`.
  [[nodiscard]] static bool Matches(const std::string& file, const std::string& md5);
};

}  // namespace zrn
