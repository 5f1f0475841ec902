// A private folder for one test, removed again when the test ends.
#pragma once

#include <memory>
#include <string>

namespace zrn::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string Join(const std::string& relative) const;
  // Writes `bytes` to Join(relative), creating parent folders.
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  // The bytes of Join(relative); empty when missing.
  std::string ReadFile(const std::string& relative) const;

 private:
  std::string path_;
};

// A temporary folder that also becomes HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_RUNTIME_DIR and ZRN_RUNTIME_DIR for the life of the object, so code
// under test never touches the real user's files. The previous values come
// back afterwards.
class TempHome : public TempFolder {
 public:
  TempHome();
  ~TempHome();

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// The folder of the project's built executables (launcher.exe, tools).
std::string BinDir();
// The source tree's root folder.
std::string SourceDir();

}  // namespace zrn::test
