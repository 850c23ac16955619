// URLs, taken apart by the parser that the HTTP client connects with, so that the two cannot disagree.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Url {
  std::string scheme;            ///< In lower case.
  bool has_credentials = false;  ///< A user name or a password that is not empty.
  bool has_query = false;        ///< A bare "?" counts.
  bool is_loopback = false;      ///< The host is "localhost", in 127.0.0.0/8 or ::1. No name is looked up.
};

/// Nothing unless `text` is an absolute URL with a host.
std::optional<Url> parse_url(std::string_view text);

}  // namespace platform
