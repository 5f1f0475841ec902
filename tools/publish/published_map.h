// A version map as the publishing tool writes and reads it: file entries
// (relative name -> MD5 and size) and the version string. Game maps are
// written without "list" (entries at the top level beside a "version" object
// whose "md5" is the version), so every reader of the launcher finds the
// version; launcher maps and patch lists use the "list" form with a string
// "version", as the launcher's own make_version writes it. Any thread; not shared.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace zrn::publish {

struct MapEntry {
  std::string md5;
  int64_t size = 0;
  bool operator==(const MapEntry&) const = default;
};

class PublishedMap {
 public:
  enum class Form { kTopLevel, kList };

  std::map<std::string, MapEntry>& entries() { return entries_; }
  const std::map<std::string, MapEntry>& entries() const { return entries_; }
  const std::string& version() const { return version_; }
  void set_version(const std::string& version) { version_ = version; }
  // What the document is, written with it as its role object ("zrn": kind,
  // product, version, and for a patch list the version it starts from), so a
  // launcher holding the publisher's key takes it only in that role.
  void set_role(std::string kind, std::string product, std::string from = {}) {
    role_kind_ = std::move(kind);
    role_product_ = std::move(product);
    role_from_ = std::move(from);
  }

  // The map as tab-indented JSON text in the given form.
  [[nodiscard]] std::string ToText(Form form) const;

  // Reads either form; the "version" pseudo-entry becomes the version and is
  // not a file entry. False with a reason for text that is not a version map
  // (not JSON, an entry that is not an object with a string "md5" and a
  // "size" from 0 to 2^53 - 1).
  [[nodiscard]] bool FromText(const std::string& text, std::string* error);

  // FromText of a file; the path is named in the error. `text`, when given,
  // receives the bytes read (what a signature of the file covers).
  [[nodiscard]] bool ReadFile(const std::string& path, std::string* error, std::string* text = nullptr);

 private:
  std::map<std::string, MapEntry> entries_;
  std::string version_;
  std::string role_kind_;
  std::string role_product_;
  std::string role_from_;
};

}  // namespace zrn::publish
