/*
 * Decides whether a file is a program this machine runs by comparing the first bytes of its ELF
 * header with those of the running program, read through /proc/self/exe. The checks run in a fixed
 * order: magic and version, class, byte order, machine, then type. The first difference gives the
 * reason.
 */
#include "selfupdate/executable_format.h"

#include <elf.h>

#include <fstream>

namespace zrn {

namespace {

// e_ident, e_type and e_machine: the same offsets in 32- and 64-bit files.
constexpr size_t kTypeOffset = EI_NIDENT;
constexpr size_t kMachineOffset = EI_NIDENT + 2;
// Enough bytes for the identification, type and machine fields; a shorter file fails ReadHead.
constexpr size_t kHeadSize = EI_NIDENT + 4;

bool ReadHead(const std::string& path, std::string* head) {
  std::ifstream file(path, std::ios::binary);
  head->assign(kHeadSize, '\0');
  return static_cast<bool>(file.read(head->data(), static_cast<std::streamsize>(kHeadSize)));
}

bool IsElf(const std::string& head) {
  return head.compare(0, SELFMAG, ELFMAG) == 0 && head[EI_VERSION] == EV_CURRENT;
}

// A 16-bit field in the file's own byte order.
unsigned Field16(const std::string& head, size_t offset) {
  const auto low = static_cast<unsigned char>(head[offset]);
  const auto high = static_cast<unsigned char>(head[offset + 1]);
  // For example, the bytes 02 00 read as 2 in a little-endian file and as 512 in a big-endian one.
  return head[EI_DATA] == ELFDATA2MSB ? (low << 8) | high : (high << 8) | low;
}

}  // namespace

std::string ForeignProgramReason(const std::string& path) {
  std::string own, head;
  if (!ReadHead("/proc/self/exe", &own) || !IsElf(own)) return "the running program's own format is unknown";
  if (!ReadHead(path, &head)) return "it is too short or cannot be read";
  if (!IsElf(head)) return "it is not an ELF program";
  // Class and byte order are compared before the machine, because Field16 decodes each header in
  // that file's own byte order.
  if (head[EI_CLASS] != own[EI_CLASS]) {
    return "its word size (ELF class " + std::to_string(head[EI_CLASS]) + ") is not this machine's";
  }
  if (head[EI_DATA] != own[EI_DATA]) return "its byte order is not this machine's";
  const unsigned machine = Field16(head, kMachineOffset);
  if (machine != Field16(own, kMachineOffset)) {
    return "it is built for another processor (ELF machine " + std::to_string(machine) + ")";
  }
  const unsigned type = Field16(head, kTypeOffset);
  if (type != ET_EXEC && type != ET_DYN) return "it is not a program (ELF type " + std::to_string(type) + ")";
  return {};
}

}  // namespace zrn
