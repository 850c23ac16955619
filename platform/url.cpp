/*
 * Lets libcurl parse a URL and reduces the result to a scheme and a few flags. `parse_url` owns
 * the handle while `part_of` copies single parts out of it, and a text that libcurl refuses gives
 * nothing.
 */
#include "platform/url.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>

#include "platform/panic.h"
#include "platform/text.h"

namespace platform {
namespace {

/// Empty when the URL lacks that part.
std::string part_of(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return {};
  // libcurl allocated the text, so it is freed with `curl_free`, after the returned string has
  // copied it.
  const std::unique_ptr<char, decltype(&curl_free)> owner(text, &curl_free);
  return text;
}

/// libcurl has already rewritten the short, octal and hex forms of an IPv4 address.
bool is_loopback(const std::string& host) {
  if (host.starts_with('[')) {
    in6_addr address{};
    // Drops the brackets: "[::1]" becomes "::1".
    const std::string inside = host.substr(1, host.size() - 2);
    return inet_pton(AF_INET6, inside.c_str(), &address) == 1 && IN6_IS_ADDR_LOOPBACK(&address);
  }
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) == 1) return ntohl(address.s_addr) >> 24 == IN_LOOPBACKNET;
  return ascii_lower_case(host) == "localhost";
}

}  // namespace

std::optional<Url> parse_url(std::string_view text) {
  // `c_str()` would end at the NUL, and libcurl would judge a shorter text than the caller passed.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  invariant(parsed != nullptr, "libcurl cannot make a URL");
  if (curl_url_set(parsed.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK)
    return std::nullopt;

  const auto part = [&](CURLUPart which) { return part_of(parsed.get(), which); };
  const std::string host = part(CURLUPART_HOST);
  if (host.empty() || !part(CURLUPART_ZONEID).empty()) return std::nullopt;
  // A "?" after "#" belongs to the fragment. A missing mark is `npos`, so with neither the
  // comparison is false.
  return Url{.scheme = ascii_lower_case(part(CURLUPART_SCHEME)),
             .has_credentials = !part(CURLUPART_USER).empty() || !part(CURLUPART_PASSWORD).empty(),
             // Whether libcurl reports an empty query depends on its version.
             .has_query = text.find('?') < text.find('#'),
             .is_loopback = is_loopback(host)};
}

}  // namespace platform
