/*
 * Turns the node's cookie file into the value of a Basic authorization header and keeps it for
 * later requests. A cookie `a:b` becomes `Basic YTpi`.
 */
#include "wallet/rpc/cookie_login.h"

#include <fmt/core.h>

#include "platform/codec/base64.h"
#include "platform/files.h"
#include "platform/text.h"

namespace brimlet::rpc {
namespace {

Result<SecretString> read_header(const Path& cookie_path) {
  const auto unreadable = [&](std::string_view why) {
    return fail(error::CookieUnreadable{fmt::format("{}: {}", platform::display_path(cookie_path), why)});
  };
  const auto file = platform::read_secret_file(cookie_path);
  if (!file) return unreadable(file.error().message);
  const std::string_view cookie = platform::trim(platform::text_of(*file));
  if (!platform::is_utf8(cookie) || cookie.find(':') == std::string_view::npos)
    return unreadable("unexpected format");

  SecretString header("Basic ");
  header.append(platform::secret_to_base64(platform::bytes_of(cookie)).view());
  return header;
}

}  // namespace

CookieLogin::CookieLogin(const RpcConfig& config)
    : cookie_path_(config.mode == NodeMode::OwnNode ? config.cookie_path : std::nullopt) {}

Result<SecretString> CookieLogin::header(bool reread) {
  const std::scoped_lock lock(mutex_);
  // A header that was read begins with `Basic `, so an empty one means that nothing was read yet.
  // When reading fails, `TRY` returns before the assignment and the older header stays.
  if (cookie_path_ && (reread || header_.empty())) header_ = TRY(read_header(*cookie_path_));
  return header_;
}

}  // namespace brimlet::rpc
