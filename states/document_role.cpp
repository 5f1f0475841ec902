/*
 * Finds and checks the role object a fetched document carries. A small scanner walks the JSON text
 * by position only, so RoleCarriers can pick out the role and "version" members without parsing a
 * whole map. FindRoleText looks at the top level first, then inside the version value.
 * RoleMismatch parses only the found role text and compares kind, product, version, patch origin
 * and gate channel and key with what the requester expects. It returns the first reason for
 * refusal.
 */
#include "states/document_role.h"

#include <json/json.h>

#include "files/json_util.h"

namespace zrn::states {

namespace {

// Walks JSON text without building it: where values begin and end.
class JsonScanner {
 public:
  explicit JsonScanner(std::string_view text) : text_(text) {}

  // Whitespace before `c` is consumed even when `c` does not match.
  bool Take(char c) {
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // A string's raw content (escapes kept); false when there is none here.
  bool String(std::string* raw) {
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    const size_t start = at_;
    if (!SkipString()) return false;
    // at_ now stands past the closing quote. For the text "ab" starting at 0, at_ is 4, so the
    // content is 2 characters from position 1.
    raw->assign(text_.substr(start + 1, at_ - start - 2));
    return true;
  }
  // Skips one value and gives its text.
  bool Value(std::string* value) {
    SkipSpace();
    const size_t start = at_;
    int depth = 0;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '"') {
        if (!SkipString()) return false;
      } else if (c == '{' || c == '[') {
        ++depth;
        ++at_;
      } else if (c == '}' || c == ']') {
        // A closer at depth zero belongs to the enclosing object, so it ends the value without
        // being taken.
        if (depth == 0) break;
        --depth;
        ++at_;
      } else if (depth == 0 && (c == ',' || IsSpace(c))) {
        break;
      } else {
        ++at_;
      }
      // A string, or a closer that returns depth to zero, ends the value right after its last
      // character.
      if (depth == 0 && (c == '"' || c == '}' || c == ']')) break;
    }
    value->assign(text_.substr(start, at_ - start));
    // An empty value, or one whose brackets never close, is refused.
    return at_ > start && depth == 0;
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }
  bool SkipString() {
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
    if (at_ >= text_.size()) return false;
    ++at_;
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
};

// The texts of the members "zrn" and "version" of the object `text`.
void RoleCarriers(std::string_view text, std::string* role, std::string* version) {
  JsonScanner scanner(text);
  if (!scanner.Take('{')) return;
  std::string key, value;
  // Members are read until the text stops fitting the key-colon-value pattern. A repeated key
  // overwrites the earlier value.
  while (scanner.String(&key) && scanner.Take(':') && scanner.Value(&value)) {
    if (key == kRoleMember) *role = value;
    if (key == "version") *version = value;
    if (!scanner.Take(',')) break;
  }
}

}  // namespace

std::string FindRoleText(std::string_view text) {
  std::string role, version;
  RoleCarriers(text, &role, &version);
  // A top-level role wins. Only when there is none and a version value exists is the role looked
  // for inside it; a version that is not an object yields nothing, since Take('{') fails.
  if (!role.empty() || version.empty()) return role;
  std::string unused;
  RoleCarriers(version, &role, &unused);
  return role;
}

std::string RoleMismatch(std::string_view text, const DocumentRole& expected) {
  Json::Value role;
  const std::string found = FindRoleText(text);
  if (found.empty() || !ParseJson(found, &role) || !role.isObject()) return "no role object";
  const auto member = [&role](const char* name) {
    const Json::Value& value = role[name];
    return value.isString() ? value.asString() : std::string();
  };
  // A missing or non-string member reads as empty, so a role without a kind never matches an
  // expected kind.
  if (member("kind") != expected.kind) return "a " + member("kind") + " document, not a " + expected.kind;
  if (member("product") != kProductName) return "for the product \"" + member("product") + "\"";
  if (!expected.version.empty() && member("version") != expected.version) {
    return "of version " + member("version") + ", not " + expected.version;
  }
  if (expected.kind == kRoleGamePatches || expected.kind == kRoleLauncherPatches) {
    if (member("from") != expected.from) return "patches from " + member("from") + ", not " + expected.from;
  }
  if (expected.kind == kRoleGate) {
    // A missing or non-boolean qa matches only a request for the non-qa channel.
    if (role["qa"].isBool() ? role["qa"].asBool() != expected.qa : expected.qa) return "for another channel";
    // The key is compared only when the role names one; a non-string key reads as empty.
    if (role.isMember("key") && member("key") != expected.key) return "for another key";
  }
  return {};
}

}  // namespace zrn::states
