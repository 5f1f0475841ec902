// The system probes on fixture system files, and their substitutes when the
// files are missing or their values unusable.
#include "telemetry/system_probes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/support/temp_folder.h"

namespace zrn::test {
namespace {

using telemetry::AppSpecificMachineGuid;
using telemetry::ComposeOsVersionText;

struct VersionCase {
  std::string release;
  std::string text;
};

class OsVersionTextTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(OsVersionTextTest, MajorMinorAndBuild) { EXPECT_EQ(ComposeOsVersionText(GetParam().release), GetParam().text); }

// A release of the form major.minor.build-suffix is kept whole. A release with no build ends in a
// bare "." ("6.8" gives "6.8."), and a missing or non-numeric major or minor becomes 0: "6" gives
// "6.0.", "6.x" gives "6.0.", and "" or "custom" give "0.0.".
INSTANTIATE_TEST_SUITE_P(Releases, OsVersionTextTest,
                         ::testing::Values(VersionCase{"6.1.0-18-amd64", "6.1.0-18-amd64"},
                                           VersionCase{"5.15.0-91-generic", "5.15.0-91-generic"},
                                           VersionCase{"6.8", "6.8."}, VersionCase{"6", "6.0."},
                                           VersionCase{"", "0.0."}, VersionCase{"custom", "0.0."},
                                           VersionCase{"6.x", "6.0."}));

// A 32-character lower-case hex machine id gives a UUID-shaped text. The same value appears as the
// guid in the telemetry fields and in the system-root test below.
TEST(AppSpecificMachineGuidTest, KeyedHashOfTheMachineIdAsUuid) {
  // Worked out independently with Python's hmac over the application id.
  EXPECT_EQ(AppSpecificMachineGuid("0123456789abcdef0123456789abcdef"), "c73c4054-3bfd-4699-a3ac-7c4decac8bb1");
}

TEST(AppSpecificMachineGuidTest, MalformedIdsGiveEmptyText) {
  // The cases in order are empty, 31 characters, a non-hex "g", upper-case hex, and 33 characters;
  // each is rejected with empty text.
  for (const char* id : {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdeg",
                         "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcdef0"}) {
    EXPECT_EQ(AppSpecificMachineGuid(id), "") << id;
  }
}

// 259 characters pass whole, while 260 or more drop the whole text rather than cutting it.
TEST(LimitProbeTextTest, LongerThanTheBufferIsEmpty) {
  EXPECT_EQ(telemetry::LimitProbeText(std::string(259, 'x')), std::string(259, 'x'));
  EXPECT_EQ(telemetry::LimitProbeText(std::string(260, 'x')), "");
}

// Points the probes' system files at a private folder for one test.
class SystemRootTest : public ::testing::Test {
 protected:
  // The variable is process-wide, so SetUp records any earlier value and TearDown restores it or
  // removes it, leaving later tests unaffected.
  void SetUp() override {
    const char* old = std::getenv("ZRN_SYSTEM_ROOT");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    setenv("ZRN_SYSTEM_ROOT", root_.path().c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_) {
      setenv("ZRN_SYSTEM_ROOT", old_.c_str(), 1);
    } else {
      unsetenv("ZRN_SYSTEM_ROOT");
    }
  }

  TempFolder root_;
  // Built before SetUp sets the variable; the tests below still read from root_, so the probes
  // look the root up on each call.
  telemetry::SystemProbes probes_;
  bool hadOld_ = false;
  std::string old_;
};

TEST_F(SystemRootTest, ReadsTheSystemFiles) {
  // The trailing newline is accepted even though 33 characters are rejected above, so the line end
  // is dropped before the id is checked.
  root_.WriteFile("etc/machine-id", "0123456789abcdef0123456789abcdef\n");
  root_.WriteFile("proc/cpuinfo",
                  "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\n");
  // PRETTY_NAME is taken over NAME, with its quotes removed.
  root_.WriteFile("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  EXPECT_EQ(probes_.ReadMachineGuid(), "c73c4054-3bfd-4699-a3ac-7c4decac8bb1");
  EXPECT_EQ(probes_.CpuName(), "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz");
  EXPECT_EQ(probes_.OsProductName(), "Debian GNU/Linux 12 (bookworm)");
}

TEST_F(SystemRootTest, UnreadableFilesGiveTheSubstitutes) {
  // No machine-id or os-release file is written, and the model name is longer than the
  // 259-character limit, so all three probes give empty text.
  root_.WriteFile("proc/cpuinfo", "processor\t: 0\nmodel name\t: " + std::string(300, 'X') + "\n");
  EXPECT_EQ(probes_.ReadMachineGuid(), "");
  EXPECT_EQ(probes_.CpuName(), "");
  EXPECT_EQ(probes_.OsProductName(), "");
}

// Nothing is cached, so rewriting the file between calls changes the answer.
TEST_F(SystemRootTest, ValuesAreReadAnewForEachRecord) {
  root_.WriteFile("etc/os-release", "PRETTY_NAME=\"Old\"\n");
  EXPECT_EQ(probes_.OsProductName(), "Old");
  root_.WriteFile("etc/os-release", "PRETTY_NAME=\"New\"\n");
  EXPECT_EQ(probes_.OsProductName(), "New");
}

// Runs against the real kernel: at least two dots, and not the "0.0." form given for an unusable
// release.
TEST(SystemProbesTest, OsVersionOfThisKernelHasThreeParts) {
  telemetry::SystemProbes probes;
  const std::string text = probes.OsVersionText();
  EXPECT_GE(std::count(text.begin(), text.end(), '.'), 2) << text;
  EXPECT_NE(text.rfind("0.0.", 0), 0u) << "uname always gives a release";
}

}  // namespace
}  // namespace zrn::test
