/*
 * Writes one release step of the demo plan into a new folder, and can put a given executable's
 * bytes in place of the generated game executable. Write checks the step and reads the replacement
 * first. It then prepares the folder and builds a plan covering steps 0 to the requested one.
 * Last, it writes each file present at that step and adds up files and bytes in the summary.
 */
#include "tools/demo/demo_release_writer.h"

#include <sys/stat.h>

#include <filesystem>

#include "files/file_io.h"
#include "tools/demo/demo_file_content.h"

namespace zrn::demo {

namespace {

constexpr char kGameExeName[] = "ZERATHYN.exe";

bool PrepareFolder(const std::string& folder, std::string* error) {
  std::error_code code;
  // Refuses a folder that already has entries; a missing folder is created along with its parents.
  if (std::filesystem::exists(folder, code) && !std::filesystem::is_empty(folder, code)) {
    *error = folder + ": exists and is not empty";
    return false;
  }
  std::filesystem::create_directories(folder, code);
  if (code) {
    *error = folder + ": " + code.message();
    return false;
  }
  return true;
}

bool WriteOne(const std::string& path, const std::string& bytes, std::string* error) {
  std::error_code code;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), code);
  if (code || !WriteWholeFile(path, bytes)) {
    *error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace

bool DemoReleaseWriter::Write(const ReleaseWriteRequest& request, ReleaseWriteSummary* summary,
                              std::string* error) {
  if (request.step < 0) {
    *error = "the step must not be negative";
    return false;
  }
  std::string gameExe;
  // Read before the folder is made, so an unreadable replacement leaves nothing on disk.
  if (!request.gameExe.empty() && !ReadWholeFile(request.gameExe, &gameExe)) {
    *error = request.gameExe + ": cannot be read";
    return false;
  }
  if (!PrepareFolder(request.folder, error)) return false;
  PlanOptions options = request.plan;
  // The plan covers steps 0 to the requested one, so no later season's files are planned.
  options.steps = request.step + 1;
  const DemoDataPlan plan(options);
  *summary = {};
  for (const PlannedFile& file : plan.files()) {
    // Skips files born after this step or already gone at it.
    if (request.step < file.bornAt || request.step >= file.goneAt) continue;
    const bool replaced = file.name == kGameExeName && !request.gameExe.empty();
    const std::string bytes = replaced ? gameExe : DemoFileContent::Build(plan, file, request.step);
    const std::string path = request.folder + "/" + file.name;
    if (!WriteOne(path, bytes, error)) return false;
    // Only the game executable gets mode 0755, and a failing chmod is ignored.
    if (file.name == kGameExeName) (void)::chmod(path.c_str(), 0755);
    ++summary->files;
    summary->bytes += static_cast<int64_t>(bytes.size());
  }
  return true;
}

}  // namespace zrn::demo
