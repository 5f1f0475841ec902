// Rules of the pre-download: which server values may name its folders and
// files, how the gate answer names the next release's servers, and how many
// bytes a pre-download needs. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "states/gate_document.h"
#include "states/version_map.h"

namespace zrn::states {

// A version folder name: three non-empty runs of decimal digits joined by "_".
[[nodiscard]] bool IsVersionFolderName(const std::string& text);

// A stored file name: an MD5 of 32 lower-case hexadecimal digits.
[[nodiscard]] bool IsMd5FileName(const std::string& text);

// Reads a gate answer: "DlcAddr" into `downloadAddresses` (required), and
// "PreDlcAddr" of the "Others" document into `preDownloadAddresses` (empty
// when absent). False with the reason in `errors` when the answer did not
// parse or names no download address.
[[nodiscard]] bool ReadPreDownloadGateAnswer(const GateDocument& answer, std::vector<std::string>* downloadAddresses,
                                             std::vector<std::string>* preDownloadAddresses, std::string* errors);

// Bytes to fetch for `update`: the patch's size where patches are used and
// the patch list names the file, the file's own size otherwise.
[[nodiscard]] int64_t PreDownloadBytes(const VersionMap& update, const VersionMap& patches, int32_t patchOption);

}  // namespace zrn::states
