/*
 * Tests the machine-fact parsers and readers: machine id, CPU model name, OS pretty name, a sum
 * over CPUID register halves, and IPv4 and hardware address lists. Pure parsers run from tables of
 * text cases through ExpectParsed. The file readers are pointed at a fixture folder through
 * ZRN_SYSTEM_ROOT, so their fallbacks can be staged file by file. The live tests only check the
 * shape of this computer's real values.
 */
#include "platform/machine_facts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>

#include "platform/network_addresses.h"
#include "tests/support/temp_folder.h"

namespace zrn::platform {
namespace {

struct TextCase {
  const char* name;
  const char* text;
  const char* expected;  // nullptr: no value
};

// Uses the row name as the test suffix, so names are kept to letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; }

// With no expected value the parse must be empty; the streamed *parsed is evaluated only when that
// check fails, that is, when a value exists.
void ExpectParsed(const std::optional<std::string>& parsed, const char* expected) {
  if (expected == nullptr) {
    EXPECT_FALSE(parsed) << *parsed;
  } else {
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, expected);
  }
}

class MachineIdParse : public ::testing::TestWithParam<TextCase> {};
TEST_P(MachineIdParse, Table) { ExpectParsed(ParseMachineId(GetParam().text), GetParam().expected); }
// A 32-digit lowercase hex id is accepted with its newline dropped. Empty text, a placeholder
// word, upper case, 16 digits and all zeros are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, MachineIdParse,
    ::testing::Values(TextCase{"valid", "0123456789abcdef0123456789abcdef\n", "0123456789abcdef0123456789abcdef"},
                      TextCase{"empty", "", nullptr}, TextCase{"uninitialized", "uninitialized\n", nullptr},
                      TextCase{"upper_case", "0123456789ABCDEF0123456789ABCDEF\n", nullptr},
                      TextCase{"short", "0123456789abcdef\n", nullptr},
                      TextCase{"all_zero", "00000000000000000000000000000000\n", nullptr}),
    CaseName);

class CpuNameParse : public ::testing::TestWithParam<TextCase> {};
TEST_P(CpuNameParse, Table) { ExpectParsed(ParseCpuModelName(GetParam().text), GetParam().expected); }
// The first model name line with a non-empty value wins, later processors are ignored, and a bare
// model key does not match.
INSTANTIATE_TEST_SUITE_P(
    Table, CpuNameParse,
    ::testing::Values(TextCase{"first_of_many",
                               "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 158\n"
                               "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n\n"
                               "processor\t: 1\nmodel name\t: Other\n",
                               "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"},
                      TextCase{"arm_without_model_name", "processor\t: 0\nBogoMIPS\t: 48.00\nCPU part\t: 0xd08\n",
                               nullptr},
                      TextCase{"empty_value_then_value", "model name\t:   \nmodel name\t: AMD Ryzen 7\n",
                               "AMD Ryzen 7"},
                      TextCase{"model_alone_is_not_name", "model\t\t: 158\n", nullptr}),
    CaseName);

class OsReleaseParse : public ::testing::TestWithParam<TextCase> {};
TEST_P(OsReleaseParse, Table) { ExpectParsed(ParseOsReleasePrettyName(GetParam().text), GetParam().expected); }
// PRETTY_NAME may be double-quoted with backslash escapes, single-quoted or bare. An unclosed
// quote gives no value, and the key must start the line.
INSTANTIATE_TEST_SUITE_P(
    Table, OsReleaseParse,
    ::testing::Values(TextCase{"double_quoted", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
                               "Debian GNU/Linux 12 (bookworm)"},
                      TextCase{"single_quoted", "PRETTY_NAME='Arch Linux'\n", "Arch Linux"},
                      TextCase{"bare", "PRETTY_NAME=Alpine\n", "Alpine"},
                      TextCase{"escapes", "PRETTY_NAME=\"A \\\"B\\\" \\$C\"\n", "A \"B\" $C"},
                      TextCase{"unterminated", "PRETTY_NAME=\"Debian\n", nullptr},
                      TextCase{"missing", "NAME=Debian\n", nullptr},
                      TextCase{"not_a_prefix_match", "XPRETTY_NAME=\"x\"\n", nullptr}),
    CaseName);

TEST(CpuidSum, AddsTheEightHalvesModulo32Bits) {
  EXPECT_EQ(SumRegisterHalves(0, 0, 0, 0), 0u);
  // Worked number: the halves are 1 through 8, and 1+2+3+4+5+6+7+8 = 36.
  EXPECT_EQ(SumRegisterHalves(0x00010002, 0x00030004, 0x00050006, 0x00070008), 36u);
  // "GenuineIntel" with max leaf 0x16.
  EXPECT_EQ(SumRegisterHalves(0x16, 0x756e6547, 0x6c65746e, 0x49656e69),
            0x16u + 0x6547 + 0x756e + 0x746e + 0x6c65 + 0x6e69 + 0x4965);
  // Eight halves of 0xffff sum to 524280, which fits in 32 bits.
  EXPECT_EQ(SumRegisterHalves(0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff), 8u * 0xffff);
}

// Points the system-file root at a fixture folder for one test.
class SystemRoot {
 public:
  // setenv with overwrite 1 replaces any existing value. folder_ is constructed before this body
  // runs, so its path already exists.
  SystemRoot() { setenv("ZRN_SYSTEM_ROOT", folder_.path().c_str(), 1); }
  // Unsetting on destruction keeps the fixture root from leaking into later tests.
  ~SystemRoot() { unsetenv("ZRN_SYSTEM_ROOT"); }
  const test::TempFolder& folder() const { return folder_; }

 private:
  test::TempFolder folder_;
};

TEST(MachineFacts, ReadBelowTheSystemRootWithFallbacks) {
  SystemRoot root;
  std::string value;
  // The empty root has none of the files, so all three readers fail.
  EXPECT_FALSE(MachineIdText(&value));
  EXPECT_FALSE(CpuModelName(&value));
  EXPECT_FALSE(OsPrettyName(&value));

  // An invalid id in etc/machine-id makes the reader fall back to var/lib/dbus/machine-id.
  root.folder().WriteFile("etc/machine-id", "garbage\n");
  root.folder().WriteFile("var/lib/dbus/machine-id", "fedcba9876543210fedcba9876543210\n");
  root.folder().WriteFile("proc/cpuinfo", "model name\t: Test CPU\n");
  // An os-release without PRETTY_NAME gives the fallback "Linux".
  root.folder().WriteFile("usr/lib/os-release", "ID=x\n");
  ASSERT_TRUE(MachineIdText(&value));
  EXPECT_EQ(value, "fedcba9876543210fedcba9876543210");
  ASSERT_TRUE(CpuModelName(&value));
  EXPECT_EQ(value, "Test CPU");
  ASSERT_TRUE(OsPrettyName(&value));
  EXPECT_EQ(value, "Linux");

  // Once etc/os-release has a PRETTY_NAME, it wins over the usr/lib copy.
  root.folder().WriteFile("etc/os-release", "PRETTY_NAME=\"Test OS 1\"\n");
  ASSERT_TRUE(OsPrettyName(&value));
  EXPECT_EQ(value, "Test OS 1");
}

// Reads the real system, so only non-empty values are checked.
TEST(MachineFacts, LiveValuesOfThisComputer) {
  std::string value;
  ASSERT_TRUE(KernelRelease(&value));
  EXPECT_FALSE(value.empty());
  ASSERT_TRUE(HostName(&value));
  EXPECT_FALSE(value.empty());
#if defined(__x86_64__)
  // On x86-64 only, two calls must agree and be non-zero.
  uint32_t first = 0;
  uint32_t second = 0;
  ASSERT_TRUE(CpuidLeaf0Sum(&first));
  ASSERT_TRUE(CpuidLeaf0Sum(&second));
  EXPECT_EQ(first, second);
  EXPECT_NE(first, 0u);
#endif
}

TEST(NetworkAddresses, NonLoopbackFirstWithoutDuplicates) {
  // Copies the octets in memory order, so a.b.c.d lands in network byte order whatever the host's
  // byte order.
  auto ip = [](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    uint8_t bytes[4] = {a, b, c, d};
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
  };
  std::vector<Ipv4Entry> entries = {{"lo", ip(127, 0, 0, 1), true},
                                    {"eth0", ip(192, 168, 1, 20), false},
                                    {"wlan0", ip(10, 0, 0, 5), false},
                                    {"eth0", ip(192, 168, 1, 20), false}};
  // Non-loopback addresses come first in input order, the repeated eth0 entry appears once, and
  // loopback is last.
  EXPECT_EQ(OrderIpv4Addresses(entries), (std::vector<std::string>{"192.168.1.20", "10.0.0.5", "127.0.0.1"}));
  EXPECT_TRUE(OrderIpv4Addresses({}).empty());
}

TEST(NetworkAddresses, LiveListsAreWellFormed) {
  std::vector<std::string> addresses;
  // A false result is tolerated here; any address that is listed must have three dots.
  if (LocalIpv4Addresses(&addresses)) {
    for (const std::string& address : addresses) EXPECT_EQ(std::count(address.begin(), address.end(), '.'), 3);
  }
  std::vector<HardwareAddress> hardware;
  // Loopback is left out of the hardware list, and each address has at least one non-zero byte.
  ASSERT_TRUE(HardwareAddresses(&hardware));
  for (const HardwareAddress& adapter : hardware) {
    EXPECT_NE(adapter.interface, "lo");
    EXPECT_FALSE(adapter.bytes.empty());
    EXPECT_TRUE(std::any_of(adapter.bytes.begin(), adapter.bytes.end(), [](uint8_t b) { return b != 0; }));
  }
}

}  // namespace
}  // namespace zrn::platform
