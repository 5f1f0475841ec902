// Names, numbers and limits of the transfer engine, as the launcher's other
// parts and its servers know them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window_messages.h"
#include "transfer/telemetry_actions.h"

namespace zrn::transfer {

// Files.
inline constexpr char kTraceLogFile[] = "dltrace.log";
inline constexpr char kResumeSuffix[] = ".cfg";

// Result codes handed to completion callbacks.
inline constexpr int32_t kCodeOk = 0;
inline constexpr int32_t kCodeFailed = -1;
inline constexpr int32_t kCodeStartFailed = -2;
inline constexpr int32_t kCodeTransferFailed = -3;
inline constexpr int32_t kCodeMd5Failed = -4;

// Messages handed to requesters.
inline constexpr char kMsgNoFileMirror[] = "DownloadFile URL is empty";
inline constexpr char kMsgNoMemoryMirror[] = "DownloadMemory URL is empty";
inline constexpr char kMsgMd5Error[] = "check md5 error";
inline constexpr char kMsgIncomplete[] = "incomplete:";
inline constexpr char kMsgStartFailed[] = "start task failed";
inline constexpr char kMsgBadTarget[] = "DownloadFile bad target:";
inline constexpr char kMsgNoMd5InSignedMap[] = "refused, no MD5 in the signed map";
inline constexpr char kMsgAnswerTooLarge[] = "answer larger than the limit of";
inline constexpr char kMsgProtocolOptions[] = "the transfer's protocol options cannot be set";
inline constexpr char kMsgPlainHttpSkipped[] = "address skipped, not https (\"AllowPlainHttp\" allows http):";

// Download modes: which speed cap applies.
inline constexpr int32_t kModeUpdate = 0;
inline constexpr int32_t kModePreDownload = 1;

// Limits.
inline constexpr int64_t kSegmentLength = 33554432;
inline constexpr size_t kMaxWorking = 5;
inline constexpr size_t kIdlePoolSize = 5;
inline constexpr size_t kMaxVerifying = 64;  // complete files waiting for their flush and MD5 check
inline constexpr int32_t kAttemptsPerMirror = 3;
inline constexpr int64_t kBytesPerKilobyte = 1024;  // the speed caps are in KB/s
inline constexpr size_t kSpeedWindow = 60;
inline constexpr size_t kLowestSpeedMinSamples = 30;
inline constexpr int64_t kLowestSpeedInitial = 100000000000;
inline constexpr uint32_t kTickModulus = 2147483647;
inline constexpr uint32_t kNoticeIntervalMs = 1000;
inline constexpr int kPollTimeoutMs = 5;
inline constexpr int64_t kPumpBudgetUs = 20000;  // one Pump waits on running transfers this long
inline constexpr long kBufferSize = 500000;
inline constexpr int64_t kWritebackStep = int64_t{8} << 20;  // bytes per early write-back request
inline constexpr long kMaxRedirects = 10;
// Answers into memory are held whole and read, each kind up to its own
// limit; a server sending more is refused. A version map of the largest
// games, 500,000 files at 100 to 200 bytes an entry, takes up to ~100 MiB;
// reading one needs about the text again and 250 bytes an entry for the map,
// so a map at this limit is still read in well under 1 GiB.
inline constexpr size_t kMaxMapAnswer = size_t{256} << 20;
// A patch list has an entry per changed file: as large as a map.
inline constexpr size_t kMaxPatchListAnswer = kMaxMapAnswer;
// The gate answer may carry the whole game map (its "CDN" text).
inline constexpr size_t kMaxGateAnswer = kMaxMapAnswer;
// A detached signature: the base64 text of 64 bytes.
inline constexpr size_t kMaxSignatureAnswer = size_t{64} << 10;
// Collectors answer a post with a short status; the reply is never used.
inline constexpr size_t kMaxPostReply = size_t{64} << 10;
// Error details that are shown, logged or sent are cut to this many bytes,
// so a server cannot fill the log, the error box or a telemetry record.
inline constexpr size_t kMaxErrorDetail = 1024;

// Time-outs in seconds.
inline constexpr long kFileConnectTimeout = 10;
inline constexpr long kFileTimeout = 240;
inline constexpr long kMemoryConnectTimeout = 10;
inline constexpr long kMemoryTimeout = 60;
inline constexpr long kKeepIdle = 120;
inline constexpr long kKeepInterval = 20;
inline constexpr long kPostTimeout = 6;

inline constexpr char kUserAgent[] = "libcurl-agent/1.0";
inline constexpr char kJsonContentType[] = "Content-Type:application/json; charset=UTF-8";

// Statistics records: tags and event names (action ids: telemetry_actions.h).
inline constexpr char kTagPause[] = "pause";
inline constexpr char kTagDone[] = "done";
inline constexpr char kEventPause[] = "click_launch_pause_game";
inline constexpr char kEventContinue[] = "click_launch_continue_download_game";

}  // namespace zrn::transfer
