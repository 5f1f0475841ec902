// The one way a file name from a map or a server becomes part of a request:
// every "/"-separated segment percent-encoded as RFC 3986 asks (UTF-8 bytes,
// everything outside the unreserved set), by libcurl's own escaping. Names
// stay raw everywhere else (maps, resume files, apply and step lists); only
// the request line carries the encoded form. Stateless; any thread.
#pragma once

#include <string>

namespace zrn {

// `name` with each segment percent-encoded and "/" kept as the separator:
// "voice pack/résumé #1.txt" gives "voice%20pack/r%C3%A9sum%C3%A9%20%231.txt".
// Throws std::bad_alloc when libcurl cannot allocate.
[[nodiscard]] std::string EncodeNamePath(const std::string& name);

// JoinAddress of `base` and the encoded `name`: the address a server serves
// the file `name` under.
[[nodiscard]] std::string NameAddress(const std::string& base, const std::string& name);

}  // namespace zrn
