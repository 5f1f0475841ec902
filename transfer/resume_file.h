// The ".cfg" resume file beside a partly downloaded file: the expected MD5 and
// every range's progress, as tab-indented JSON with sorted keys. Written only
// below the target's folder (see DownloadTarget). Stateless; used on the
// worker thread and the progress saver's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "transfer/download_target.h"
#include "transfer/segment_plan.h"

namespace zrn {

class ResumeFile {
 public:
  // The ranges still to do when the resume file belongs to `md5`. A resume
  // file that cannot be read gives none and is left alone; one for another
  // MD5, with nothing left to do, or with values that are not numbers deletes
  // the partial file and itself, and gives none.
  [[nodiscard]] static std::optional<std::vector<Segment>> Load(const DownloadTarget& target, const std::string& md5);

  // Rewrites the resume file with `segments` (creating its folder): through a
  // flushed temporary file and a rename, so a crash leaves the old or the new
  // progress, never a torn file. A failure is silent: the download goes on
  // without resume.
  static void Save(const DownloadTarget& target, const std::string& md5, const std::vector<Segment>& segments);

  // Writes the resume file of a freshly planned file in place, without a
  // flush: it claims no byte as on disk, so a crash that loses or tears it
  // costs nothing (a torn file does not parse and is ignored). It is written
  // before any byte of the file: false when it cannot be, and then nothing
  // may be written, or a part of the file could later pass for all of it.
  [[nodiscard]] static bool SavePlan(const DownloadTarget& target, const std::string& md5,
                                     const std::vector<Segment>& segments);

  // Deletes the resume file alone: the file it described is whole.
  static void Remove(const DownloadTarget& target);

  // Deletes the resume file, then the file: a crash between the two must not
  // leave a resume file that vouches for a file that is gone.
  static void Discard(const DownloadTarget& target);

  // Whether the resume file can be read, parses, and names `md5`.
  [[nodiscard]] static bool Matches(const DownloadTarget& target, const std::string& md5);
};

}  // namespace zrn
