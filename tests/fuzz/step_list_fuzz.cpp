// The step lists of a launcher update ("cef_update.txt", "font_update.txt"):
// ReadJsonStringList on the raw bytes, then the post-update steps that work
// them, inside a scratch launcher folder whose update folder holds a few
// files. The first byte picks the list. Before a step runs, every entry is
// checked to stay inside its folders, so that a confinement fault is reported
// rather than acted on outside the scratch folder. The list's write-and-read
// round trip is checked for UTF-8 entries only (see findings/README.md).
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/json_util.h"
#include "files/path_util.h"
#include "selfupdate/post_update_steps.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

bool Inside(const std::string& root, const std::string& full) {
  const std::string normal = fs::path(full).lexically_normal().string();
  return normal.size() > root.size() + 1 && normal.compare(0, root.size() + 1, root + "/") == 0;
}

void CheckConfined(const std::vector<std::string>& entries, const zrn::PostUpdateFolders& folders) {
  for (const std::string& raw : entries) {
    const std::string entry = zrn::NormalizePath(raw, false);
    for (const std::string& root : {folders.launcher, folders.update, folders.fonts}) {
      std::string full;
      if (zrn::ConfinedJoin(root, entry, &full) && !Inside(root, full)) zrn::fuzz::Fail("a joined name left its folder");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool fonts = (data[0] & 1) != 0;
  const std::string_view list = zrn::fuzz::AsText(data + 1, size - 1);
  zrn::fuzz::ResetScratchFolder("steps");
  zrn::PostUpdateFolders folders;
  folders.launcher = zrn::fuzz::ScratchPath("steps/launcher");
  folders.update = zrn::fuzz::ScratchPath("steps/launcher/update");
  folders.fonts = zrn::fuzz::ScratchPath("steps/fonts");
  for (const char* name : {"cef/libcef.so", "cef/locales/en.pak", "cef_sandbox.bin", "fonts/title.ttf", "body.ttf"}) {
    zrn::fuzz::WriteScratchFile(std::string("steps/launcher/update/") + name, name);
  }
  const std::string name = fonts ? zrn::kFontUpdateList : zrn::kCefUpdateList;
  zrn::fuzz::WriteScratchFile("steps/launcher/update/" + name, list);

  std::vector<std::string> entries;
  if (!zrn::ReadJsonStringList(folders.update + "/" + name, &entries)) return 0;
  const std::string copy = zrn::fuzz::ScratchPath("steps/list_copy.txt");
  std::vector<std::string> again;
  const auto utf8 = [](const std::string& text) { return zrn::fuzz::IsValidUtf8(text); };
  if (std::all_of(entries.begin(), entries.end(), utf8) &&
      (!zrn::WriteJsonStringList(copy, entries) || !zrn::ReadJsonStringList(copy, &again) || again != entries)) {
    zrn::fuzz::Fail("a written step list reads differently");
  }
  CheckConfined(entries, folders);
  (void)(fonts ? zrn::ApplyFontUpdate(folders) : zrn::ApplyCefUpdate(folders));
  return 0;
}
