// Shared pieces of the fuzz targets: a private scratch folder per fuzzing
// process (removed at exit), whole-file writes, and the split of one input
// into parts. Each target runs on the single thread libFuzzer calls it on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zrn::fuzz {

// The process's scratch folder, made on first use under /dev/shm (else
// $TMPDIR or /tmp)
// and deleted with everything in it when the process exits. HOME, the XDG
// folders and ZRN_RUNTIME_DIR point inside it from then on, so code that asks
// the platform for the user's folders never reaches the real ones.
const std::string& ScratchFolder();

// ScratchFolder() + "/" + relative.
std::string ScratchPath(const std::string& relative);

// Replaces the file's content with `bytes` (creating parent folders); aborts
// when the scratch folder cannot be written, which is a broken setup, not a
// finding.
void WriteScratchFile(const std::string& relative, std::string_view bytes);

// Empties the scratch sub-folder `relative` (creating it when missing).
void ResetScratchFolder(const std::string& relative);

// The input as text.
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits `input` at the first occurrence of `separator`: the part before and
// the part after. Without the separator the whole input is the first part.
struct SplitInput {
  std::string_view first;
  std::string_view second;
};
SplitInput SplitAt(std::string_view input, std::string_view separator);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Stops the process with a message that libFuzzer reports as a crash: an
// oracle of a target found the code under test misbehaving.
[[noreturn]] void Fail(const char* what);

}  // namespace zrn::fuzz
