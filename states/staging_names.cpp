#include "states/staging_names.h"

#include "files/md5.h"
#include "states/state_names.h"

namespace zrn::states {

namespace {

// Endings the launcher adds to a staged name: resume, patch and waiting files.
constexpr const char* kDerivedSuffixes[] = {kResumeSuffix, kPatchSuffix, kWaitingSuffix};

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// `path` without one derived ending; false when it has none.
bool StripDerivedSuffix(std::string* path) {
  for (const char* suffix : kDerivedSuffixes) {
    if (EndsWith(*path, suffix) && path->size() > std::string(suffix).size()) {
      path->resize(path->size() - std::string(suffix).size());
      return true;
    }
  }
  return false;
}

// A top-level name of the update folder that the launcher itself writes or reads.
bool IsLauncherWorkingName(const std::string& name) {
  for (const char* reserved : kLauncherUpdateFiles) {
    if (name == reserved) return true;
  }
  return StartsWith(name, kCefPrefix) || EndsWith(name, kFontSuffix);
}

}  // namespace

StagingNames StagingNames::For(int32_t mode, StateData& data) {
  return mode == kGameMode ? StagingNames(data.Map(kRemoteGameKey)) : StagingNames();
}

std::string StagingNames::Whole(const std::string& name) const {
  return Relocates(name) ? std::string(kRelocatedFolder) + "/" + Sha256Hex(name) : name;
}

std::string StagingNames::Patch(const std::string& name) const { return Whole(name) + kPatchSuffix; }

bool StagingNames::Relocates(const std::string& name) const {
  if (listed_ == nullptr) return false;
  // Every folder on the way counts too: a folder "x.cfg" blocks the resume file of "x".
  bool topLevel = true;
  for (size_t end = name.find('/');; end = name.find('/', end + 1)) {
    if (MeetsAnotherEntry(name.substr(0, end), topLevel)) return true;
    if (end == std::string::npos) return false;
    topLevel = false;
  }
}

bool StagingNames::MeetsAnotherEntry(const std::string& path, bool topLevel) const {
  std::string stem = path;
  do {
    if (topLevel && IsLauncherWorkingName(stem)) return true;
    if (stem != path && listed_->count(stem) != 0) return true;
  } while (StripDerivedSuffix(&stem));
  return false;
}

}  // namespace zrn::states
