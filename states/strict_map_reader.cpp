#include "states/strict_map_reader.h"

// White space (a tab-indented map is a fifth of it) is skipped 16 bytes at a
// time; the stream below reads no byte outside the text.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "files/json_util.h"
#include "states/state_names.h"

namespace zrn::states {

namespace {

// Maps nest four levels; anything deeper is left to the lenient reader,
// whose own nesting limit then decides.
constexpr size_t kMaxDepth = 64;

// What an open object or array stands for.
enum class Role { kRoot, kList, kTopEntry, kListEntry, kIgnored, kInTopArray };

// The member of an entry object the next value belongs to.
enum class EntryMember { kMd5, kSize, kOther };

// The "list" member as the last one seen left it.
enum class ListForm { kAbsent, kNull, kObject, kNotObject };

// RapidJSON's handler: every event places a value by the open container and
// the last key. Returning false stops the parse: the text is then left to
// the lenient reader.
class MapTextHandler {
 public:
  MapTextHandler(VersionMap* entries, std::string* version) : entries_(entries), version_(version) {}

  bool Null() { return Scalar(Kind::kNull); }
  bool Bool(bool) { return Scalar(Kind::kOther); }
  bool Int(int number) { return Integer(number); }
  bool Uint(unsigned number) { return Integer(number); }
  bool Int64(int64_t number) { return Integer(number); }
  bool Uint64(uint64_t number) {
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Scalar(Kind::kOther);
    return Integer(static_cast<int64_t>(number));
  }
  // A fraction or exponent: whether it is an exact integer depends on the
  // reader's rounding; the lenient reader decides.
  bool Double(double) { return Scalar(Kind::kFraction); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    text_ = std::string_view(text, length);
    return Scalar(Kind::kString);
  }
  bool StartObject() { return Open(true); }
  bool StartArray() { return Open(false); }
  bool Key(const char* text, rapidjson::SizeType length, bool);
  bool EndObject(rapidjson::SizeType);
  bool EndArray(rapidjson::SizeType) {
    roles_.pop_back();
    return true;
  }

  // After a complete parse: whether the results are final.
  [[nodiscard]] bool Finish();

 private:
  enum class Kind { kNull, kString, kInteger, kFraction, kOther, kObject, kArray };

  bool Scalar(Kind kind) { return Place(kind); }
  bool Integer(int64_t number) {
    number_ = number;
    return Place(Kind::kInteger);
  }
  bool Open(bool object) { return Place(object ? Kind::kObject : Kind::kArray); }
  bool Push(Role role) {
    if (roles_.size() >= kMaxDepth) return false;
    roles_.push_back(role);
    return true;
  }
  // Puts a value where the open container and its last key say.
  bool Place(Kind kind);
  bool PlaceTopMember(Kind kind);
  bool PlaceEntryMember(Kind kind);
  void StartEntry() {
    md5_.clear();
    md5IsString_ = false;
    md5Bad_ = false;
    size_ = 0;
    sizeBad_ = false;
  }
  bool EndEntry(Role role);

  VersionMap* entries_;  // null: only the version is read
  std::string* version_;
  std::vector<Role> roles_;
  std::string_view text_;  // the last string value
  int64_t number_ = 0;     // the last integer value

  std::string topKey_;   // last member name of the top level
  std::string listKey_;  // last member name of "list"
  EntryMember entryMember_ = EntryMember::kOther;
  bool rootIsObject_ = false;
  int lists_ = 0;
  ListForm list_ = ListForm::kAbsent;
  // Top-level members as entries of the form without "list".
  VersionMap top_;
  bool topInvalid_ = false;

  // The entry being read.
  std::string md5_;
  bool md5IsString_ = false;
  bool md5Bad_ = false;
  int64_t size_ = 0;
  bool sizeBad_ = false;
};

bool MapTextHandler::Place(Kind kind) {
  if (roles_.empty()) {
    // The root: only an object has members.
    if (kind == Kind::kObject) {
      rootIsObject_ = true;
      return Push(Role::kRoot);
    }
    return kind != Kind::kArray || Push(Role::kIgnored);
  }
  switch (roles_.back()) {
    case Role::kRoot: return PlaceTopMember(kind);
    case Role::kList:
      // Every member of "list" is an entry object.
      if (kind != Kind::kObject) return entries_ == nullptr && (kind != Kind::kArray || Push(Role::kIgnored));
      StartEntry();
      return Push(Role::kListEntry);
    case Role::kTopEntry:
    case Role::kListEntry: return PlaceEntryMember(kind);
    case Role::kIgnored:
    case Role::kInTopArray:
      if (kind == Kind::kObject || kind == Kind::kArray) return Push(roles_.back());
      return true;
  }
  return false;
}

bool MapTextHandler::PlaceTopMember(Kind kind) {
  if (topKey_ == kListMember) {
    // A second "list" would replace the first one's entries.
    if (++lists_ > 1 && entries_ != nullptr) return false;
    list_ = kind == Kind::kNull ? ListForm::kNull : kind == Kind::kObject ? ListForm::kObject : ListForm::kNotObject;
    if (kind == Kind::kObject) return Push(Role::kList);
    return kind != Kind::kArray || Push(Role::kInTopArray);
  }
  const bool version = topKey_ == kVersionEntry;
  if (kind == Kind::kObject) {
    StartEntry();
    return Push(Role::kTopEntry);
  }
  if (version) {
    // Set by its "md5" when it is an object; no entry when it is a string.
    *version_ = kind == Kind::kString ? std::string(text_) : std::string();
    if (kind == Kind::kString) {
      top_.erase(topKey_);
    } else {
      topInvalid_ = true;
    }
  } else {
    topInvalid_ = true;
  }
  // The member search looks into arrays for "version".
  return kind != Kind::kArray || Push(Role::kInTopArray);
}

bool MapTextHandler::PlaceEntryMember(Kind kind) {
  if (entryMember_ == EntryMember::kMd5) {
    md5IsString_ = kind == Kind::kString;
    md5Bad_ = kind != Kind::kString && kind != Kind::kNull;
    if (md5IsString_) {
      md5_.assign(text_);
    } else {
      md5_.clear();
    }
  } else if (entryMember_ == EntryMember::kSize) {
    if (kind == Kind::kFraction) return entries_ == nullptr;
    sizeBad_ = !(kind == Kind::kNull || (kind == Kind::kInteger && number_ >= 0 && number_ <= kMaxMapFileSize));
    size_ = kind == Kind::kInteger ? number_ : 0;
  }
  return kind == Kind::kObject || kind == Kind::kArray ? Push(Role::kIgnored) : true;
}

bool MapTextHandler::Key(const char* text, rapidjson::SizeType length, bool) {
  const std::string_view key(text, length);
  switch (roles_.back()) {
    case Role::kRoot: topKey_.assign(key); break;
    case Role::kList:
      if (entries_ != nullptr) listKey_.assign(key);
      break;
    case Role::kTopEntry:
    case Role::kListEntry:
      entryMember_ = key == "md5" ? EntryMember::kMd5 : key == "size" ? EntryMember::kSize : EntryMember::kOther;
      break;
    case Role::kInTopArray:
      // The member search would find this one: the lenient reader decides.
      if (key == kVersionEntry) return false;
      break;
    case Role::kIgnored: break;
  }
  return true;
}

bool MapTextHandler::EndObject(rapidjson::SizeType) {
  const Role role = roles_.back();
  roles_.pop_back();
  return role == Role::kTopEntry || role == Role::kListEntry ? EndEntry(role) : true;
}

bool MapTextHandler::EndEntry(Role role) {
  const bool valid = !md5Bad_ && !sizeBad_;
  if (role == Role::kListEntry) {
    if (entries_ == nullptr) return true;
    if (!valid) return false;
    // Servers list names in order: the hint makes each insertion constant.
    entries_->insert_or_assign(entries_->end(), std::move(listKey_), VersionEntry{std::move(md5_), size_});
    return true;
  }
  if (topKey_ == kVersionEntry) *version_ = md5IsString_ ? md5_ : std::string();
  if (!valid) {
    topInvalid_ = true;
  } else if (entries_ != nullptr) {
    top_.insert_or_assign(top_.end(), topKey_, VersionEntry{std::move(md5_), size_});
  }
  return true;
}

bool MapTextHandler::Finish() {
  if (entries_ == nullptr || !rootIsObject_) return true;
  if (list_ == ListForm::kObject) return true;
  if (list_ == ListForm::kNotObject || topInvalid_) return false;
  *entries_ = std::move(top_);
  return true;
}

}  // namespace

bool ReadStrictMapText(std::string_view text, VersionMap* entries, std::string* version) {
  if (entries != nullptr) entries->clear();
  version->clear();
  // The stream drops any of the three bytes of a UTF-8 byte order mark from
  // the front, even alone; the lenient reader skips only the whole mark.
  const auto first = text.empty() ? 0u : static_cast<unsigned char>(text.front());
  if (first == 0xEF || first == 0xBB || first == 0xBF) return false;
  MapTextHandler handler(entries, version);
  rapidjson::MemoryStream bytes(text.data(), text.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
  rapidjson::Reader reader;
  return !reader.Parse<rapidjson::kParseNoFlags>(stream, handler).IsError() && handler.Finish();
}

}  // namespace zrn::states
