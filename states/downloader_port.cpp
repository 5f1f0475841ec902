/*
 * Adapts the Downloader to the states' transfer port. Choosing mirrors swaps the downloader's
 * mirror list and records whether that list lost plain-HTTP addresses. DownloadMemory reads the
 * answer straight into the caller's document. When signatures are required, it checks the detached
 * signature and then the role before delivering, emptying body and document on refusal.
 * DownloadFile refuses unhashed files of a signed map and routes completion and speed samples to
 * the StateMachine.
 */
#include "states/downloader_port.h"

#include "transfer/transfer_names.h"

namespace zrn::states {

void DownloaderPort::UseGateMirrors() {
  downloader_.SetMirrors(downloader_.gateAddresses());
  mirrorsLostPlainHttp_ = downloader_.gateLostPlainHttp();
}

void DownloaderPort::UseDownloadMirrors() {
  downloader_.SetMirrors(downloader_.downloadAddresses());
  mirrorsLostPlainHttp_ = downloader_.downloadLostPlainHttp();
}

void DownloaderPort::SetDownloadAddresses(const std::vector<std::string>& addresses) {
  downloader_.SetDownloadAddresses(addresses);
}

std::vector<std::string> DownloaderPort::downloadAddresses() const { return downloader_.downloadAddresses(); }

void DownloaderPort::DownloadMemory(const std::string& path, int32_t tag, AnswerDocument& answer,
                                    const DocumentRole& expected) {
  // answered stays false if the downloader never calls back, and the early return below then
  // treats the request as stopped.
  bool answered = false;
  int32_t code = transfer::kCodeFailed;
  std::string label, body, message;
  // The answer arrives into `body` and is read there, once.
  const MemoryAnswer reading{answer.limit(), [&answer](const std::string& text) { return answer.Read(text); }, &body};
  downloader_.DownloadMemory(
      path, "",
      [&](int32_t, int32_t result, const std::string& address, const char*, size_t, const std::string& text) {
        answered = true;
        code = result;
        label = address;
        message = text;
      },
      tag, reading);
  if (!answered) return;  // stopped: no callback
  // The signature is checked before the role, so a role is read only from a document whose
  // signature holds. Either refusal turns success into kCodeStartFailed.
  if (code == transfer::kCodeOk && verifier_.RequiresSignatures() &&
      (!SignatureAccepts(path, body, &message) || !RoleAccepts(path, body, expected, &message))) {
    code = transfer::kCodeStartFailed;
    // Nothing of a refused document may be used.
    body.clear();
    answer.Clear();
  }
  // Every answered request is delivered under the caller's tag, refused or not.
  machine_.DeliverRequestDone(tag, code, label, body, message);
}

namespace {

// A document's address without its query: the gate's carries the device id.
std::string WithoutQuery(const std::string& path) { return path.substr(0, path.find('?')); }

}  // namespace

bool DownloaderPort::SignatureAccepts(const std::string& path, const std::string& body, std::string* message) {
  const std::string address = SignatureVerifier::SignatureAddress(path);
  bool fetched = false;
  std::string signature, fetchProblem;
  downloader_.DownloadMemory(
      address, "",
      [&](int32_t, int32_t result, const std::string&, const char* bytes, size_t length, const std::string& text) {
        // A non-OK result leaves the signature empty for Verify to judge. The text is kept so the
        // refusal message can name the fetch problem.
        fetched = result == transfer::kCodeOk;
        if (fetched) signature.assign(bytes, length);
        fetchProblem = text;
      },
      0, MemoryAnswer::Text(transfer::kMaxSignatureAnswer));
  const SignatureVerifier::Check check = verifier_.Verify(body, signature);
  if (check == SignatureVerifier::Check::kValid) return true;
  *message = WithoutQuery(path) + ": refused, " + SignatureVerifier::Describe(check);
  // The signature address's problem is appended only when the fetch failed and gave a reason.
  if (!fetched && !fetchProblem.empty()) *message += " (" + WithoutQuery(address) + ": " + fetchProblem + ")";
  downloader_.WriteTrace(*message);
  return false;
}

bool DownloaderPort::RoleAccepts(const std::string& path, const std::string& body, const DocumentRole& expected,
                                 std::string* message) {
  const std::string refusal = RoleRefusal(body, expected);
  if (refusal.empty()) return true;
  *message = WithoutQuery(path) + ": refused, " + refusal;
  downloader_.WriteTrace(*message);
  return false;
}

std::string DownloaderPort::RoleRefusal(std::string_view text, const DocumentRole& expected) const {
  // Without required signatures no role is checked, so every document passes.
  if (!verifier_.RequiresSignatures()) return {};
  const std::string mismatch = RoleMismatch(text, expected);
  return mismatch.empty() ? std::string() : "wrong role: " + mismatch;
}

void DownloaderPort::DownloadFile(const std::string& path, const DownloadTarget& target, const std::string& md5,
                                  int64_t size, int32_t tag) {
  // Only files with a non-zero size need an MD5 under a signed map; an empty file without one
  // still downloads. The refusal is delivered at once with kCodeMd5Failed, as if the download had
  // ended that way.
  if (verifier_.RequiresSignatures() && md5.empty() && size != 0) {
    // The signed map binds a file only through its MD5.
    const std::string message = path + ": " + transfer::kMsgNoMd5InSignedMap;
    downloader_.WriteTrace(message);
    machine_.DeliverFileDone(tag, transfer::kCodeMd5Failed, path, message);
    return;
  }
  StateMachine* machine = &machine_;
  Downloader* downloader = &downloader_;
  downloader_.DownloadFile(
      path, target, md5, size,
      [machine](int32_t id, int32_t code, const std::string& address, const std::string& message) {
        machine->DeliverFileDone(id, code, address, message);
      },
      [machine, downloader](int32_t id, double bytesPerSecond) {
        // A speed sample enters the downloader's statistics only when the machine accepts it for
        // that tag.
        if (machine->DeliverSpeedSample(id, bytesPerSecond)) downloader->AddSpeedSample(bytesPerSecond);
      },
      tag);
}

}  // namespace zrn::states
