/*
 * Parses a benchmark list line by line into ListedFile records and a running byte total, and
 * rejects the whole list at the first line whose digest is not 32 lowercase hex characters, whose
 * size is negative, or whose path is empty, absolute or has a ".." component.
 */
#include "tools/dlbench/download_list.h"

#include <fstream>
#include <sstream>

namespace zrn::dlbench {

namespace {

// Only lowercase hex passes, so a digest written with "A" to "F" fails the line.
bool IsHexDigest(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if ((c < '0' || c > '9') && (c < 'a' || c > 'f')) return false;
  }
  return true;
}

// The output folder holds every file: no absolute path, no way up.
bool StaysInside(const std::string& path) {
  if (path.empty() || path.front() == '/') return false;
  std::istringstream pieces(path);
  for (std::string piece; std::getline(pieces, piece, '/');) {
    if (piece == "..") return false;
  }
  return true;
}

}  // namespace

bool DownloadList::Read(const std::string& listFile, std::string* error) {
  std::ifstream in(listFile);
  if (!in) {
    *error = "cannot read " + listFile;
    return false;
  }
  // Cleared on each call, so a reused list never keeps entries from an earlier file.
  files_.clear();
  totalBytes_ = 0;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty()) continue;
    std::istringstream fields(line);
    ListedFile file;
    // If the size cannot be parsed the stream fails, the path stays empty and StaysInside rejects
    // the line; std::ws drops the spaces after the size so a path may itself contain spaces.
    fields >> file.md5 >> file.size >> std::ws;
    std::getline(fields, file.path);
    if (!IsHexDigest(file.md5) || file.size < 0 || !StaysInside(file.path)) {
      *error = listFile + ":" + std::to_string(number) + ": expected \"<md5> <size> <relative path>\"";
      return false;
    }
    totalBytes_ += file.size;
    files_.push_back(std::move(file));
  }
  return true;
}

}  // namespace zrn::dlbench
