// A version map or patch list answer, read once as it arrives: its entries
// (or only its version) and its version text. Worker thread.
#pragma once

#include <cstddef>
#include <utility>

#include "states/answer_document.h"
#include "states/version_map.h"

namespace zrn::states {

class MapDocument : public AnswerDocument {
 public:
  enum class Reading { kEntries, kVersionOnly };

  // Answers of at most `limit` bytes, read as `reading` says.
  explicit MapDocument(size_t limit, Reading reading = Reading::kEntries) : limit_(limit), reading_(reading) {}

  [[nodiscard]] size_t limit() const override { return limit_; }
  bool Read(std::string_view text) override;
  void Clear() override;

  // Whether the entries could be read, why not, and the version.
  [[nodiscard]] const MapReading& result() const { return result_; }
  // The entries read (empty when they could not be); the document keeps none.
  [[nodiscard]] VersionMap TakeEntries() { return std::exchange(entries_, {}); }

 private:
  size_t limit_;
  Reading reading_;
  VersionMap entries_;
  MapReading result_;
};

}  // namespace zrn::states
