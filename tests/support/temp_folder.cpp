/*
 * Gives each test a private folder under the system temp folder, made unique by mkdtemp and
 * removed with all its contents when the object goes. TempHome builds on that folder: it records
 * six home and runtime variables, points them at its own subfolders for its lifetime, and on
 * destruction restores each one, or unsets it if it was absent before. BinDir and SourceDir take
 * an environment override and otherwise fall back to the defaults compiled into the test.
 */
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace zrn::test {

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "zrn-test-XXXXXX").string();
  // mkdtemp replaces the trailing six X's in place, so it needs the string's writable buffer
  // rather than a copy.
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left behind silently.
  fs::remove_all(path_, ignored);
}

std::string TempFolder::Join(const std::string& relative) const { return path_ + "/" + relative; }

void TempFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
  fs::path target = Join(relative);
  fs::create_directories(target.parent_path());
  // Truncation makes a shorter write replace the old content entirely instead of leaving a stale
  // tail.
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target.string());
}

std::string TempFolder::ReadFile(const std::string& relative) const {
  std::ifstream in(Join(relative), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

struct TempHome::Saved {
  std::map<std::string, std::string> values;
  // Kept apart from values so that a variable set to an empty string is restored as set, not
  // unset.
  std::map<std::string, bool> present;
};

namespace {
const char* const kHomeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                      "XDG_RUNTIME_DIR", "ZRN_RUNTIME_DIR"};
}

TempHome::TempHome() : saved_(std::make_unique<Saved>()) {
  for (const char* name : kHomeVariables) {
    const char* value = std::getenv(name);
    saved_->present[name] = value != nullptr;
    if (value != nullptr) saved_->values[name] = value;
  }
  fs::create_directories(Join("config"));
  fs::create_directories(Join("data"));
  fs::create_directories(Join("runtime"));
  // Restricts the runtime folder to its owner, as the XDG runtime folder must be; the cache and
  // zerathyn folders are named in the variables but not created here.
  fs::permissions(Join("runtime"), fs::perms::owner_all);
  setenv("HOME", path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", Join("config").c_str(), 1);
  setenv("XDG_DATA_HOME", Join("data").c_str(), 1);
  setenv("XDG_CACHE_HOME", Join("cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", Join("runtime").c_str(), 1);
  setenv("ZRN_RUNTIME_DIR", Join("runtime/zerathyn").c_str(), 1);
}

TempHome::~TempHome() {
  for (const char* name : kHomeVariables) {
    if (saved_->present[name]) {
      setenv(name, saved_->values[name].c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
}

// The environment may point elsewhere (an installed tree); by default the
// folders of the build that made the test.
std::string BinDir() {
  const char* dir = std::getenv("ZRN_BIN_DIR");
  return dir != nullptr ? dir : ZRN_DEFAULT_BIN_DIR;
}

std::string SourceDir() {
  const char* dir = std::getenv("ZRN_SOURCE_DIR");
  return dir != nullptr ? dir : ZRN_DEFAULT_SOURCE_DIR;
}

}  // namespace zrn::test
