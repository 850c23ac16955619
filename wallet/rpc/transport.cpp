/*
 * Sends a request to the node, sorts what went wrong by `Cause` and decides whether to send it
 * again. `Transport::exchange` runs the loop: login, post, then `reply_in`, which passes the
 * response through `whole_answer` and hands error statuses to `reply_in_error`. A failed try
 * travels as a `FailedTry`, of which only the error leaves the loop. A readable JSON-RPC error is
 * returned like any other reply, except for a busy one with status 503. `fetch_health` shares
 * `whole_answer` but makes a single try.
 */
#include "wallet/rpc/transport.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/number.h"
#include "platform/text.h"
#include "wallet/text.h"

namespace brimlet::rpc {
namespace {

namespace http = platform::http;
using platform::json::parse_document;
using std::chrono::seconds;

constexpr std::string_view USER_AGENT = "brimlet-wallet/0.4.2";
constexpr std::size_t MAX_ANSWER_MIB = 256;
// Counts the tries after the first, so a request is sent at most five times, not counting the
// repeat with a fresh cookie.
constexpr unsigned MAX_RETRIES = 4;
constexpr std::uint64_t LONGEST_WAIT_SECS = 60;

enum Status : int {
  FIRST_ERROR = 400,
  UNAUTHORIZED = 401,
  CONTENT_TOO_LARGE = 413,
  TOO_MANY_REQUESTS = 429,
  FIRST_SERVER_ERROR = 500,
  BAD_GATEWAY = 502,
  UNAVAILABLE = 503,
  GATEWAY_TIMEOUT = 504,
  LAST_SERVER_ERROR = 599,
};

/// Why a try failed, which decides whether there is another.
enum class Cause {
  Lasting,      ///< Another try would end the same way.
  Busy,         ///< The node turned the request away.
  NotSent,      ///< It never reached the node.
  Interrupted,  ///< The node may have acted on it.
};

// The default cause ends the loop, so a failure that may be tried again has to say so.
struct FailedTry {
  WalletError error;
  Cause cause = Cause::Lasting;
  std::optional<std::uint64_t> retry_after;
};

// Connections are kept only for requests that may be repeated freely: a kept one may turn out to
// be closed just as a request goes out, which leaves open whether the node acted on it.
http::Options http_options(const RpcConfig& config, Repeat repeat) {
  // A timeout of 0 becomes 1 second, and the upper bound keeps the conversion to signed seconds
  // from overflowing.
  const auto timeout = std::clamp<std::uint64_t>(config.timeout_secs, 1, seconds::max().count());
  return {.timeout = seconds(timeout),
          .max_body_bytes = MAX_ANSWER_MIB << 20,
          .user_agent = std::string(USER_AGENT),
          // A redirect could lead the login or the wallet's addresses to a host that the URL rules refuse.
          .redirects = http::Redirects::Never,
          .keep_connections = repeat == Repeat::Freely && !config.url.starts_with("http://")};
}

error::NodeUnreachable unreachable(std::string_view label, std::string_view why) {
  return {fmt::format("{}: {}", label, why)};
}

error::NodeBusy rate_limited(std::string_view label) {
  return {fmt::format("{} is rate-limiting requests (HTTP 429)", label)};
}

/// The response, unless none came or it reports a success whose body did not come whole.
platform::Result<http::Response, FailedTry> whole_answer(
    std::string_view label, platform::Result<http::Response, http::Failure> answer) {
  if (!answer) {
    const Cause cause = answer.error().never_connected ? Cause::NotSent : Cause::Interrupted;
    return fail(FailedTry{unreachable(label, display_text(answer.error().message)), cause});
  }
  if (answer->status >= FIRST_ERROR) {
    // An error status tells enough by itself, so a body that is cut short is dropped and the
    // response still counts. For a success the body is the answer, so there the same fault fails
    // the try.
    if (answer->capped || answer->read_error) answer->body.clear();
  } else if (answer->capped) {
    // The cause stays `Lasting`, since the same request would bring the same oversized answer.
    return fail(FailedTry{unreachable(label, fmt::format("the answer exceeds {} MiB", MAX_ANSWER_MIB))});
  } else if (answer->read_error) {
    return fail(FailedTry{unreachable(label, display_text(*answer->read_error)), Cause::Interrupted});
  }
  return std::move(*answer);
}

FailedTry busy(error::NodeBusy error, const http::Response& response) {
  const std::string header = response.retry_after.value_or("");
  // A header that is not a plain number leaves `retry_after` empty, and `wait_after` then picks
  // the wait.
  return {std::move(error), Cause::Busy, platform::parse_unsigned<std::uint64_t>(platform::trim(header))};
}

bool says_busy(std::string body) {
  const auto reply = parse_document(std::move(body));
  return reply && as_text(member(*reply, "error", "message")).value_or("").starts_with("busy");
}

platform::Result<Json, FailedTry> reply_in_error(std::string_view label, http::Response response) {
  const int status = response.status;
  const std::string excerpt = body_excerpt(response.body);
  switch (status) {
    case UNAUTHORIZED: return fail(FailedTry{error::CookieUnreadable{"node rejected the cookie (401)"}});
    case CONTENT_TOO_LARGE:
      return fail(FailedTry{error::TooLarge{fmt::format("{}: HTTP 413: {}", label, excerpt)}});
    case TOO_MANY_REQUESTS: return fail(busy(rate_limited(label), response));
    case BAD_GATEWAY:
    case UNAVAILABLE:
    case GATEWAY_TIMEOUT: {
      const std::string text = fmt::format("{}: HTTP {} {}", label, status, excerpt);
      // A 503 is `Busy` only when its JSON error message starts with "busy"; otherwise the node
      // may have acted on the request. This matters for `Repeat::WhenBusy`, which repeats the
      // first and not the second. `text` and `excerpt` are made before the body is moved away.
      if (status == UNAVAILABLE && says_busy(std::move(response.body))) return fail(busy({text}, response));
      return fail(FailedTry{error::NodeUnreachable{text}, Cause::Interrupted});
    }
    default:
      // Nodes send JSON-RPC errors with an error status.
      return TRY_OR(parse_document(std::move(response.body)),
                    FailedTry{unreachable(label, fmt::format("HTTP {}: {}", status, excerpt))});
  }
}

/// `calls` is how many calls the request holds.
platform::Result<Json, FailedTry> reply_in(std::string_view label,
                                           platform::Result<http::Response, http::Failure> answer,
                                           HexResults hex, std::size_t calls) {
  http::Response response = TRY(whole_answer(label, std::move(answer)));
  if (response.status >= FIRST_ERROR) return reply_in_error(label, std::move(response));
  // The quick reader only views the body, so when it answers nothing the body is still there for
  // the full parse.
  if (hex == HexResults::AsBytes)
    if (auto replies = read_plain_replies(response.body, calls)) return std::move(*replies);
  return parse_document(std::move(response.body)).map_error([](const platform::Error& why) {
    return FailedTry{error::NodeUnreachable{"bad JSON from the node: " + why.message}};
  });
}

/// `last` is `NodeBusy` or `NodeUnreachable`.
WalletError gave_up(const WalletError& last, unsigned tries) {
  if (tries == 1) return last;
  const std::string suffix = fmt::format("; gave up after {} tries", tries);
  if (const auto* was_busy = last.as<error::NodeBusy>()) return error::NodeBusy{was_busy->text + suffix};
  // Only busy, unsent and interrupted tries get here, and they carry one of these two errors, so
  // the pointer is not null.
  return error::NodeUnreachable{last.as<error::NodeUnreachable>()->text + suffix};
}

/// What the node asked for, else 1, 2, 4 and 8 seconds.
seconds wait_after(const FailedTry& failed, unsigned retries) {
  // `retries` is at most 3 here, as the loop gives up at `MAX_RETRIES`. A node that asks for 120
  // seconds gets 60.
  return seconds(std::min(failed.retry_after.value_or(1U << retries), LONGEST_WAIT_SECS));
}

}  // namespace

// The clients and the login are built from `config_`, not from the moved parameter, so `config_`
// must be declared before them.
Transport::Transport(RpcConfig config, platform::Clock& clock)
    : config_(std::move(config)),
      clock_(clock),
      http_(http_options(config_, Repeat::Freely)),
      http_once_(http_options(config_, Repeat::WhenBusy)),
      login_(config_) {}

Result<Json> Transport::exchange(const Json& request, Repeat repeat, const std::stop_token& stop,
                                 HexResults hex) {
  const std::string body = request.dump();
  const bool own_node = config_.mode == NodeMode::OwnNode;
  const bool when_busy = repeat == Repeat::WhenBusy;
  bool reread_cookie = false;
  unsigned retries = 0;
  while (true) {
    // Asked for on each round, so that the round after a 401 sends the newly read cookie. That
    // repeat happens once and does not count in `retries`; a second 401 becomes an error.
    const SecretString login = TRY(login_.header(reread_cookie));
    auto answer = (when_busy ? http_once_ : http_).post_json(config_.url, body, login.view(), stop);
    // A node that has restarted has a new cookie.
    if (own_node && answer && answer->status == UNAUTHORIZED && !std::exchange(reread_cookie, true)) continue;

    auto reply =
        reply_in(config_.describe(), std::move(answer), hex, request.is_array() ? request.size() : 1);
    if (reply) return std::move(*reply);
    const FailedTry& failed = reply.error();
    // The user's own node gets no further try, whatever the cause.
    if (own_node || stop.stop_requested() || failed.cause == Cause::Lasting) return fail(failed.error);
    // The node may have acted on the request, so sending it again could carry it out twice.
    if (when_busy && failed.cause == Cause::Interrupted) return fail(failed.error);
    // With `WhenBusy` only a busy node is asked again. If the first try finds it busy and the
    // second never connects, `retries` is 1 and the error says 2 tries.
    if ((when_busy && failed.cause == Cause::NotSent) || retries == MAX_RETRIES)
      return fail(gave_up(failed.error, retries + 1));
    // A node that asks for 0 seconds is tried again at once. The stop token is not checked after
    // the sleep, but the next post gets it too.
    if (const seconds wait = wait_after(failed, retries++); wait > seconds(0)) clock_.sleep_for(wait, stop);
  }
}

Result<std::optional<Json>> Transport::fetch_health(const std::stop_token& stop) const {
  const std::string label = config_.describe();
  auto response = whole_answer(label, http_.get(tidy_url(config_.url) + "/health", stop));
  if (!response) return fail(response.error().error);

  const int status = response->status;
  if (status == TOO_MANY_REQUESTS) return fail(rate_limited(label));
  // A server error fails for a public node, while the user's own node is then treated as having no
  // health endpoint, as with a 404.
  if (status >= FIRST_SERVER_ERROR && status <= LAST_SERVER_ERROR && config_.mode == NodeMode::Public)
    return fail(unreachable(label, fmt::format("/health HTTP {}", status)));
  if (status >= FIRST_ERROR) return std::optional<Json>();

  auto report = parse_document(std::move(response->body));
  if (!report) return fail(error::NodeUnreachable{"bad /health answer: " + report.error().message});
  // `std::in_place` builds the document straight from the report; JSON values convert from so many
  // types that the plain form could be read in another way.
  return std::optional<Json>(std::in_place, std::move(*report));
}

}  // namespace brimlet::rpc
