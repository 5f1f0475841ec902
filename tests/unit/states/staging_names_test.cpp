// Where game entries wait in the update folder: under their own names unless
// that place belongs to the launcher or to another entry's patch or resume file.
#include "states/staging_names.h"

#include <gtest/gtest.h>

#include "files/md5.h"

namespace zrn::states::test {
namespace {

// With a listed map, a name moves aside when it is another listed name plus ".cfg" or ".patch"
// (x.cfg, y.patch, z.patch.cfg) or lies under such a name (a.cfg/b). It also moves aside when it
// matches a launcher name at the top level. The same launcher names inside a folder, like
// bin/launcher.exe, keep their place, and so does solo.cfg, because no "solo" is listed.
TEST(StagingNames, OnlyNamesThatMeetTheLaunchersFilesOrAnotherEntrysMoveAside) {
  // Pairs where one name is the other plus a suffix, so that collisions exist among the listed
  // entries themselves.
  const VersionMap listed = {{"x", {}},          {"x.cfg", {}},         {"y.patch", {}},        {"y", {}},
                             {"z.patch.cfg", {}}, {"z", {}},            {"a.cfg/b", {}},        {"a", {}},
                             {"solo.cfg", {}},    {"data/user.cfg", {}}, {"data/sub/x.cfg", {}}, {"data/x", {}}};
  const StagingNames staging(listed);
  struct Case {
    const char* name;
    bool relocates;
  };
  // Each case gives the name and whether it must move aside; the table covers entries from the
  // listed map as well as unlisted launcher names.
  for (const Case& c : {Case{"x", false}, Case{"x.cfg", true}, Case{"y", false}, Case{"y.patch", true},
                        Case{"z.patch.cfg", true}, Case{"a.cfg/b", true}, Case{"solo.cfg", false},
                        Case{"data/user.cfg", false}, Case{"data/sub/x.cfg", false}, Case{"data/x", false},
                        Case{"launcher.exe", true}, Case{"launcher.exe.cfg", true}, Case{"launcher.exe.waiting", true},
                        Case{"resources.zip", true}, Case{"tmp_resources.zip", true}, Case{"launcher_icon.png", true},
                        Case{"apply_list.txt", true}, Case{"apply_list.txt/inside", true},
                        Case{"cef_update.txt", true}, Case{"cef/locales/en.pak", true}, Case{"Font.ttf", true},
                        Case{"patch_refused.txt", true}, Case{"launcher_patch_refused.txt", true},
                        Case{"predownload", true}, Case{"predownload/1_0_1/abc", true},
                        Case{"relocated_entries/abc", true}, Case{"ZERATHYN_Data/apply_list.txt", false},
                        Case{"bin/launcher.exe", false}, Case{"fonts/Font.ttf", false}}) {
    EXPECT_EQ(staging.Relocates(c.name), c.relocates) << c.name;
    // A moved-aside name becomes "relocated_entries/" plus the Sha256Hex of the whole name, and a
    // kept name stays as it is. The patch is always the whole name plus ".patch", so the patch of
    // "x.cfg" is the hashed name plus ".patch".
    const std::string expected = c.relocates ? "relocated_entries/" + Sha256Hex(c.name) : std::string(c.name);
    EXPECT_EQ(staging.Whole(c.name), expected) << c.name;
    EXPECT_EQ(staging.Patch(c.name), expected + ".patch") << c.name;
  }
}

// With no listed map, names the first test moves aside, such as launcher.exe, resources.zip and
// x.cfg, keep their own names.
TEST(StagingNames, TheLaunchersOwnFilesWaitUnderTheirNames) {
  const StagingNames staging;
  for (const char* name : {"launcher.exe", "resources.zip", "cef/a.pak", "x.cfg"}) {
    EXPECT_EQ(staging.Whole(name), name);
    EXPECT_EQ(staging.Patch(name), std::string(name) + ".patch");
  }
}

}  // namespace
}  // namespace zrn::states::test
