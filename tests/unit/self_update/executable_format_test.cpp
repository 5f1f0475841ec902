/*
 * Checks ForeignProgramReason, which returns an empty string for a file that can run on this
 * machine and otherwise a reason. Each case starts from the first 64 bytes of this test binary.
 * Most cases change one field of that ELF header in place, then the result is written as the
 * candidate file. So a failure points to the one field that was changed.
 */
#include "selfupdate/executable_format.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

// The head of this test program: an ELF program of this machine.
std::string OwnHead() {
  // 64 bytes hold a full 64-bit ELF header.
  std::ifstream self("/proc/self/exe", std::ios::binary);
  std::string head(64, '\0');
  self.read(head.data(), static_cast<std::streamsize>(head.size()));
  return head;
}

// Sets a 16-bit field in the head's own byte order.
void Set16(std::string* head, size_t offset, unsigned value) {
  // EI_DATA decides the order: in big-endian the low byte goes second. For ET_EXEC (2) in
  // little-endian order, offset gets 2 and offset + 1 gets 0.
  const bool big = (*head)[EI_DATA] == ELFDATA2MSB;
  (*head)[offset + (big ? 1 : 0)] = static_cast<char>(value & 0xff);
  (*head)[offset + (big ? 0 : 1)] = static_cast<char>(value >> 8);
}

TEST(ExecutableFormat, OnlyAProgramOfThisMachineRunsHere) {
  struct Case {
    const char* what;
    std::function<void(std::string*)> change;
    const char* expected;  // part of the reason; "" when it runs here
  };
  const Case cases[] = {
      {"this machine's program", [](std::string*) {}, ""},
      {"an executable of fixed address", [](std::string* h) { Set16(h, EI_NIDENT, ET_EXEC); }, ""},
      {"a patch file", [](std::string* h) { *h = "BSDIFN40" + std::string(56, '\x01'); }, "not an ELF program"},
      {"another processor",
       [](std::string* h) {
         // e_machine sits right after the 2-byte e_type. Switching it between x86-64 and AArch64
         // makes it foreign on either machine.
         const bool x86 = static_cast<unsigned char>((*h)[EI_NIDENT + 2]) == EM_X86_64;
         Set16(h, EI_NIDENT + 2, x86 ? EM_AARCH64 : EM_X86_64);
       },
       "built for another processor"},
      {"another word size",
       [](std::string* h) { (*h)[EI_CLASS] = (*h)[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64; }, "word size"},
      {"another byte order",
       [](std::string* h) { (*h)[EI_DATA] = (*h)[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB; },
       "byte order"},
      {"an object file", [](std::string* h) { Set16(h, EI_NIDENT, ET_REL); }, "not a program (ELF type 1)"},
      {"a core dump", [](std::string* h) { Set16(h, EI_NIDENT, ET_CORE); }, "not a program (ELF type 4)"},
      {"only the magic", [](std::string* h) { h->resize(SELFMAG); }, "too short"},
  };
  test::TempFolder folder;
  for (const Case& c : cases) {
    std::string head = OwnHead();
    c.change(&head);
    folder.WriteFile("candidate", head);
    const std::string why = ForeignProgramReason(folder.Join("candidate"));
    // An empty expected string means the candidate must pass. Otherwise the reason must contain
    // the given words, which name the ELF type number for object files (1) and core dumps (4).
    if (*c.expected == '\0') {
      EXPECT_EQ(why, "") << c.what;
    } else {
      EXPECT_NE(why.find(c.expected), std::string::npos) << c.what << ": " << why;
    }
  }
  // A missing file yields some reason rather than passing.
  EXPECT_NE(ForeignProgramReason(folder.Join("missing")), "");
}

}  // namespace
}  // namespace zrn
