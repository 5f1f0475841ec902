// One range of one file on its way from a mirror to disk. Owned by
// FileTransfers from creation until it is finished; only the worker thread
// touches it (the `working` flag is also read under FileTransfers' lock).
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "transfer/download_target.h"
#include "transfer/file_hash.h"
#include "transfer/mirror_cursor.h"

namespace zrn {

class FileTransfers;

// Completion: (id, code, address path, message); codes in transfer_names.h.
using DoneCallback = std::function<void(int32_t id, int32_t code, const std::string& path, const std::string& message)>;
// Speed of one transfer in bytes per second.
using SpeedCallback = std::function<void(int32_t id, double bytesPerSecond)>;

struct TransferTask {
  // What the receive handler does with the body of the current attempt; fixed
  // at its first chunk from the answer's status.
  enum class Body { kUnknown, kWrite, kDiscard };

  FileTransfers* owner = nullptr;
  std::string path;  // address path relative to a mirror base
  DownloadTarget target;  // where the file lands
  std::string file;       // target.Path(): the file's key among its ranges, and where it is read
  std::string md5;   // expected digest of the whole file, or empty
  CURL* easy = nullptr;  // borrowed from the idle pool while started
  platform::UniqueFd fd;  // open while started
  MirrorCursor mirror;  // the mirrors the file was queued with, and where its attempts stand
  int32_t id = 0;
  uint32_t lastFlush = 0;
  int32_t segmentIndex = 0;
  int64_t nextPosition = 0;  // next byte of the file to write
  int64_t writebackFrom = 0;  // first written byte whose write-back was not started yet
  int64_t segmentEnd = 0;    // last byte of the range, inclusive
  int64_t fileSize = 0;
  char errorText[CURL_ERROR_SIZE] = {};
  DoneCallback onDone;
  SpeedCallback onSpeed;

  bool working = false;      // attached to the multi handle (guarded by FileTransfers' lock)
  bool held = false;         // paused until the speed cap's budget refills
  Body body = Body::kUnknown;
  int64_t skipBytes = 0;     // leading body bytes to drop (a server that ignored the range)
  // A task without a range that checks a resumed file which may already be
  // whole: the bytes its resume file counted present; -1 for a range.
  int64_t resumedBytes = -1;
  // The file's MD5 so far, fed as bytes are written: only the first range of
  // a file arrives in file order, so only it has one.
  std::unique_ptr<FileHash> digest;
};

}  // namespace zrn
