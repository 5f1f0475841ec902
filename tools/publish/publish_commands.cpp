/*
 * Runs the zrn-publish tool's subcommands. RunPublishCommand looks the first word up in the
 * Commands() table, parses the remaining words with that command's valued options and flags, and
 * passes the parsed CommandLine and the two output streams to the command's function. Each command
 * checks its positional arguments and required options, fills a request for the patch, key,
 * release, gate or verification code, and turns the outcome into an exit code. A malformed line
 * gives kExitUsage with the usage text, a failed operation gives kExitFailed with a one-line
 * reason, and success gives kExitOk.
 */
#include "tools/publish/publish_commands.h"

#include <cstdlib>
#include <functional>
#include <map>

#include "patch/apply_patch_file.h"
#include "patch/apply_patch_in_memory.h"
#include "files/file_io.h"
#include "tools/publish/command_line.h"
#include "tools/publish/gate_writer.h"
#include "tools/publish/patch_generator.h"
#include "tools/publish/release_publisher.h"
#include "tools/publish/release_verifier.h"
#include "tools/publish/signing_key.h"
#include "transfer/signature_verifier.h"

namespace zrn::publish {
namespace {

// Printed after every usage problem and for help; the option names shown for each command match
// the valued and flag sets that Commands() hands to the parser.
constexpr char kUsage[] =
    "usage:\n"
    "  zrn-publish diff OLD NEW PATCH\n"
    "  zrn-publish apply OLD PATCH NEW [--in-memory]\n"
    "  zrn-publish keygen --out DIR\n"
    "  zrn-publish release --root ROOT --kind game|launcher --version V --files DIR\n"
    "                      [--from OLD_VERSION]... [--from-all] [--replace] [--key PRIVATE_PEM]\n"
    "                      [--product NAME]\n"
    "  zrn-publish gate --root ROOT --base URL [--base URL]... --game V [--launcher V]\n"
    "                   [--next V] [--cdn] [--patch-option N] [--web-extra-param]\n"
    "                   [--pre-dlc-check] [--activity URL] [--force-update-launcher TEXT]\n"
    "                   [--trans-to-game JSON_FILE] [--out FILE] [--key PRIVATE_PEM]\n"
    "                   [--product NAME] [--qa] [--gate-key KEY]\n"
    "  zrn-publish verify --root ROOT --kind game|launcher --version V [--key PUBLIC_PEM]\n";

// Holds references only, so an Io must not outlive the streams given to RunPublishCommand.
struct Io {
  std::ostream& out;
  std::ostream& err;
};

int Usage(const Io& io, const std::string& problem) {
  io.err << "zrn-publish: " << problem << "\n" << kUsage;
  return kExitUsage;
}

int Failed(const Io& io, const std::string& problem) {
  io.err << "zrn-publish: " << problem << "\n";
  return kExitFailed;
}

// Checks names in list order and stops at the first absent one, so only one problem is reported:
// with {"root", "base", "game"} and only --game given, the message is "--root is required".
bool Require(const CommandLine& line, const std::vector<std::string>& names, std::string* missing) {
  for (const std::string& name : names) {
    if (!line.Has(name)) {
      *missing = "--" + name + " is required";
      return false;
    }
  }
  return true;
}

int Diff(const CommandLine& line, const Io& io) {
  const auto& args = line.positional();
  // The three positional words go to CreatePatchFile in the order they appear, so PATCH is written
  // from OLD and NEW.
  if (args.size() != 3) return Usage(io, "diff takes OLD NEW PATCH");
  std::string error;
  if (!CreatePatchFile(args[0], args[1], args[2], &error)) return Failed(io, error);
  return kExitOk;
}

int Apply(const CommandLine& line, const Io& io) {
  const auto& args = line.positional();
  if (args.size() != 3) return Usage(io, "apply takes OLD PATCH NEW");
  // The command line orders the words OLD PATCH NEW, but both appliers take old, new, then patch,
  // hence the args[0], args[2], args[1] order below.
  if (line.Has("in-memory")) {
    // Pending output is flushed before the in-memory applier runs, and its failure message starts
    // on a new line.
    io.out.flush();
    if (ApplyPatchInMemory(args[0], args[2], args[1]) != 0) {
      return Failed(io, "\n" + args[1] + ": the in-memory applier failed");
    }
    return kExitOk;
  }
  int32_t detail = 0;
  // Both the result and the detail code go into the failure message; only a non-zero result counts
  // as failure.
  const int32_t result = ApplyPatchFile(args[0], args[2], args[1], &detail);
  if (result != 0) {
    return Failed(io, args[1] + ": applying failed with result " + std::to_string(result) + ", detail " +
                          std::to_string(detail));
  }
  return kExitOk;
}

// The key named by --key, when given; false (with the problem) when it cannot be loaded.
bool LoadKey(const CommandLine& line, SigningKey* key, std::string* problem) {
  // Without --key this succeeds and leaves the key unloaded, so callers check key.loaded() before
  // pointing a request at it.
  return !line.Has("key") || key->Load(line.Value("key"), problem);
}

int Keygen(const CommandLine& line, const Io& io) {
  std::string problem;
  if (!line.positional().empty()) return Usage(io, "keygen takes no positional arguments");
  if (!Require(line, {"out"}, &problem)) return Usage(io, problem);
  const std::string folder = line.Value("out");
  std::string publicKey;
  if (!SigningKey::Generate(folder, &publicKey, &problem)) return Failed(io, problem);
  io.out << "key pair written to " << folder << "/" << kPrivateKeyName << " (keep it secret) and " << folder << "/"
         << kPublicKeyName << "\n"
         << "public key for \"PublisherKeys\" or ZRN_PUBLISHER_KEYS: " << publicKey << "\n";
  return kExitOk;
}

int Release(const CommandLine& line, const Io& io) {
  std::string problem;
  if (!line.positional().empty()) return Usage(io, "release takes no positional arguments");
  if (!Require(line, {"root", "kind", "version", "files"}, &problem)) return Usage(io, problem);
  ReleaseRequest request;
  if (!ParseReleaseKind(line.Value("kind"), &request.kind)) return Usage(io, "--kind is game or launcher");
  request.root = line.Value("root");
  request.version = line.Value("version");
  request.files = line.Value("files");
  request.patch_from = line.Values("from");
  request.patch_from_all = line.Has("from-all");
  request.product = line.Value("product", kDefaultProduct);
  request.replace = line.Has("replace");
  SigningKey key;
  if (!LoadKey(line, &key, &problem)) return Failed(io, problem);
  // request.key points at this local key, which lives until Publish has returned.
  if (key.loaded()) request.key = &key;
  std::vector<std::string> log;
  ReleasePublisher publisher(&log);
  ReleaseSummary summary;
  const bool published = publisher.Publish(request, &summary, &problem);
  // The publisher's log is printed even when publishing fails, ahead of the failure reason.
  for (const std::string& entry : log) io.out << entry << "\n";
  if (!published) return Failed(io, problem);
  io.out << "published " << KindFolder(request.kind) << " " << request.version << " at "
         << ReleaseFolder(request.root, request.kind, request.version) << ": " << summary.files << " files, "
         << summary.patches << " patches, " << summary.patches_skipped
         << " patches left out (not smaller than their file, or of 2 GiB or more)\n";
  return kExitOk;
}

int Gate(const CommandLine& line, const Io& io) {
  std::string problem;
  if (!line.positional().empty()) return Usage(io, "gate takes no positional arguments");
  if (!Require(line, {"root", "base", "game"}, &problem)) return Usage(io, problem);
  GateRequest request;
  request.root = line.Value("root");
  request.bases = line.Values("base");
  request.game_version = line.Value("game");
  request.launcher_version = line.Value("launcher");
  request.next_version = line.Value("next");
  request.product = line.Value("product", kDefaultProduct);
  request.qa = line.Has("qa");
  request.gate_key = line.Value("gate-key");
  request.include_map = line.Has("cdn");
  request.use_web_extra_param = line.Has("web-extra-param");
  request.pre_download_check = line.Has("pre-dlc-check");
  request.activity_address = line.Value("activity");
  request.force_update_launcher = line.Value("force-update-launcher");
  request.output = line.Value("out");
  SigningKey key;
  if (!LoadKey(line, &key, &problem)) return Failed(io, problem);
  // The request borrows the local key; GateWriter::Write runs before it goes out of scope.
  if (key.loaded()) request.key = &key;
  // The default is "2". The end check rejects empty text and trailing characters ("3x"), and the
  // bounds reject anything outside ±2147483647. For example, "-5" gives -5, and -2147483648 counts
  // as a usage error.
  const std::string option = line.Value("patch-option", "2");
  char* end = nullptr;
  const long value = std::strtol(option.c_str(), &end, 10);
  if (option.empty() || *end != '\0' || value < -2147483647L || value > 2147483647L) {
    return Usage(io, "--patch-option takes an integer");
  }
  request.patch_option = static_cast<int>(value);
  // The file is taken as raw text here; checking that it is JSON is left to GateWriter::Build.
  if (line.Has("trans-to-game") && !ReadWholeFile(line.Value("trans-to-game"), &request.trans_to_game)) {
    return Failed(io, line.Value("trans-to-game") + ": cannot be read");
  }
  std::string path;
  if (!GateWriter::Write(request, &path, &problem)) return Failed(io, problem);
  io.out << "gate answer written to " << path << "\n";
  return kExitOk;
}

// The public key named by --key, as a launcher holding it checks signatures;
// false (with the problem) when it cannot be read or is no public key.
bool LoadPublicKey(const CommandLine& line, SignatureVerifier* verifier, std::string* problem) {
  // Only reached when --key is present, so the value is never the empty default.
  const std::string file = line.Value("key");
  std::string text;
  if (!ReadWholeFile(file, &text)) {
    *problem = file + ": cannot be read";
    return false;
  }
  // The verifier's reason is prefixed with the key file's name, e.g. "pub.pem: " followed by what
  // AddKey reported.
  if (!verifier->AddKey(text, problem)) {
    *problem = file + ": " + *problem;
    return false;
  }
  return true;
}

int Verify(const CommandLine& line, const Io& io) {
  std::string problem;
  if (!line.positional().empty()) return Usage(io, "verify takes no positional arguments");
  if (!Require(line, {"root", "kind", "version"}, &problem)) return Usage(io, problem);
  ReleaseKind kind;
  if (!ParseReleaseKind(line.Value("kind"), &kind)) return Usage(io, "--kind is game or launcher");
  SignatureVerifier verifier;
  if (line.Has("key") && !LoadPublicKey(line, &verifier, &problem)) return Failed(io, problem);
  // A null pointer tells ReleaseVerifier there is no key; the summary line then leaves out the
  // signature count.
  const SignatureVerifier* signatures = line.Has("key") ? &verifier : nullptr;
  VerifyReport report;
  if (!ReleaseVerifier::Verify(line.Value("root"), kind, line.Value("version"), signatures, &report, &problem)) {
    return Failed(io, problem);
  }
  for (const std::string& entry : report.problems) io.err << entry << "\n";
  for (const std::string& entry : report.warnings) io.err << "warning: " << entry << "\n";
  // Punctuation depends on the key: "checked 5 files, 3 patches and 8 signatures" with one,
  // "checked 5 files and 3 patches" without.
  io.out << "checked " << report.files << " files" << (signatures != nullptr ? ", " : " and ") << report.patches
         << " patches";
  if (signatures != nullptr) io.out << " and " << report.signatures << " signatures";
  io.out << ": " << (report.problems.empty() ? "all sound" : std::to_string(report.problems.size()) + " problems")
         << "\n";
  // Any reported problem fails the command even though verification itself ran; warnings do not
  // affect the exit code.
  return report.problems.empty() ? kExitOk : kExitFailed;
}

// Options in valued take a value and those in flags take none; the sets are handed to
// CommandLine::Parse for this command.
struct Command {
  std::set<std::string> valued;
  std::set<std::string> flags;
  std::function<int(const CommandLine&, const Io&)> run;
};

const std::map<std::string, Command>& Commands() {
  // Built once on the first call as a function-local static and shared by every later call.
  static const std::map<std::string, Command> commands = {
      {"diff", {{}, {}, Diff}},
      {"apply", {{}, {"in-memory"}, Apply}},
      {"keygen", {{"out"}, {}, Keygen}},
      {"release", {{"root", "kind", "version", "files", "from", "key", "product"}, {"from-all", "replace"}, Release}},
      {"gate",
       {{"root", "base", "game", "launcher", "next", "patch-option", "activity", "force-update-launcher",
         "trans-to-game", "out", "key", "product", "gate-key"},
        {"cdn", "web-extra-param", "pre-dlc-check", "qa"},
        Gate}},
      {"verify", {{"root", "kind", "version", "key"}, {}, Verify}},
  };
  return commands;
}

}  // namespace

int RunPublishCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  const Io io{out, err};
  if (words.empty()) return Usage(io, "no command given");
  // Help is recognised only as the first word; "release --help" goes to the release command's
  // parser instead.
  if (words[0] == "--help" || words[0] == "help") {
    out << kUsage;
    return kExitOk;
  }
  const auto found = Commands().find(words[0]);
  if (found == Commands().end()) return Usage(io, "unknown command " + words[0]);
  CommandLine line;
  std::string problem;
  // The command name itself is left out of the words that are parsed.
  if (!line.Parse({words.begin() + 1, words.end()}, found->second.valued, found->second.flags, &problem)) {
    return Usage(io, problem);
  }
  return found->second.run(line, io);
}

}  // namespace zrn::publish
