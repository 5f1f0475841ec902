/*
 * Checks the text form of a window descriptor and the file names built from a handle.
 * FormatWindowDescriptor writes a versioned header followed by key lines, and
 * ParseWindowDescriptor reads them back, taking the handle separately. HandleOfDescriptorName
 * recovers a handle only from an exact 16-digit lowercase hex name ending in .window.
 */
#include "platform/window_descriptor.h"

#include <gtest/gtest.h>

namespace zrn::platform {
namespace {

TEST(WindowDescriptor, RoundTripWithSpacesInNames) {
  // Names with spaces, a negative property value and a large nanosecond time test that values
  // survive the line format.
  WindowInfo info{0x1234, "Unity Wnd Class", 4242, 1712345678901234567, {{"_ZRN_LAUNCHER_", 0x1234}, {"a b", -7}}};
  auto parsed = ParseWindowDescriptor(0x1234, FormatWindowDescriptor(info));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->handle, 0x1234);
  EXPECT_EQ(parsed->class_name, info.class_name);
  EXPECT_EQ(parsed->pid, 4242);
  EXPECT_EQ(parsed->since_ns, info.since_ns);
  EXPECT_EQ(parsed->properties, info.properties);
}

struct BadDescriptor {
  const char* name;
  const char* text;
};

class WindowDescriptorRejects : public ::testing::TestWithParam<BadDescriptor> {};

// Each text lacks something required or has a malformed value. The header must say version 1, the
// pid must be positive with nothing after it, a class line must appear, and a property needs a
// name and a numeric value.
TEST_P(WindowDescriptorRejects, Text) { EXPECT_FALSE(ParseWindowDescriptor(1, GetParam().text)); }

INSTANTIATE_TEST_SUITE_P(
    Table, WindowDescriptorRejects,
    ::testing::Values(BadDescriptor{"empty", ""}, BadDescriptor{"other_header", "zrn-window 2\npid 1\nclass A\n"},
                      BadDescriptor{"no_pid", "zrn-window 1\nclass A\n"},
                      BadDescriptor{"zero_pid", "zrn-window 1\npid 0\nclass A\n"},
                      BadDescriptor{"pid_with_junk", "zrn-window 1\npid 12x\nclass A\n"},
                      BadDescriptor{"no_class", "zrn-window 1\npid 5\n"},
                      BadDescriptor{"property_without_name", "zrn-window 1\npid 5\nclass A\nproperty 3\n"},
                      BadDescriptor{"property_bad_value", "zrn-window 1\npid 5\nclass A\nproperty x y\n"},
                      BadDescriptor{"line_without_value", "zrn-window 1\npid 5\nclass A\njunk\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowDescriptor, UnknownKeysOfLaterVersionsAreSkipped) {
  // An unknown key that has a value is skipped. A line with no value at all is still refused, as
  // the table shows.
  auto parsed = ParseWindowDescriptor(9, "zrn-window 1\npid 5\ncolour blue\nclass A\n");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->class_name, "A");
}

TEST(WindowDescriptor, FileNamesCarryTheHandle) {
  // The handle is zero-padded to 16 lowercase hex digits.
  EXPECT_EQ(WindowDescriptorPath("/r", 0xabc), "/r/0000000000000abc.window");
  EXPECT_EQ(WindowSocketPath("/r", 0xabc), "/r/0000000000000abc.sock");
  EXPECT_EQ(HandleOfDescriptorName("0000000000000abc.window"), 0xabc);
  for (const char* other : {"0000000000000abc.sock", "0000000000000ABC.window", "000000000000abc.window",
                            "0000000000000abc.window.tmp", "0000000000000000.window", "ffffffffffffffff.window",
                            "_ZRN_LAUNCHER_.lock"}) {
    // Only the exact .window form counts. Uppercase, 15 digits, a further suffix, the socket name,
    // a lock file, the zero handle and the all-f name each give 0.
    EXPECT_EQ(HandleOfDescriptorName(other), 0) << other;
  }
}

}  // namespace
}  // namespace zrn::platform
