/*
 * Percent-encodes a slash-separated name one segment at a time with libcurl's escaping, then joins
 * the result to a mirror base.
 */
#include "transfer/name_address.h"

#include <curl/curl.h>

#include <memory>
#include <new>

#include "transfer/service_addresses.h"

namespace zrn {

namespace {

std::string EscapeSegment(const std::string& segment) {
  // An empty segment stays empty, so "a//b" keeps both slashes and a trailing slash survives.
  if (segment.empty()) return {};
  // The handle argument is unused by libcurl's escaping.
  std::unique_ptr<char, decltype(&curl_free)> escaped(
      curl_easy_escape(nullptr, segment.data(), static_cast<int>(segment.size())), &curl_free);
  if (!escaped) throw std::bad_alloc();
  return escaped.get();
}

}  // namespace

std::string EncodeNamePath(const std::string& name) {
  std::string encoded;
  encoded.reserve(name.size());
  size_t start = 0;
  while (true) {
    const size_t end = name.find('/', start);
    encoded += EscapeSegment(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return encoded;
    encoded += '/';
    start = end + 1;
  }
}

std::string NameAddress(const std::string& base, const std::string& name) {
  return JoinAddress(base, EncodeNamePath(name));
}

}  // namespace zrn
