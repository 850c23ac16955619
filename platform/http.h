// An HTTP/1.1 client. It verifies certificates, uses no proxy and never reads an answer without a bound.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform::http {

enum class Redirects {
  Never,      ///< A redirect is an answer like any other.
  HttpsOnly,  ///< Followed to an https address; to any other the request fails.
};

struct Options {
  /// For each whole request: connecting, sending and receiving together.
  std::chrono::seconds timeout;
  std::size_t max_body_bytes;
  /// Empty for none.
  std::string user_agent;
  Redirects redirects = Redirects::Never;
  /// Whether a connection stays open for the next request. A request is sent once more when such a connection
  /// closes without an answer.
  bool keep_connections = false;
};

/// An answer of any status, 4xx and 5xx included.
struct Response {
  int status = 0;
  std::optional<std::string> retry_after;
  /// As much of the body as was read.
  std::string body;
  /// The body is longer than `Options::max_body_bytes`, of which it holds exactly that many.
  bool capped = false;
  /// Why the transfer broke off after the status had arrived.
  std::optional<std::string> read_error;
};

/// No answer arrived.
struct Failure {
  std::string message;
  /// The name lookup or the connection failed, so no server has seen the request.
  bool never_connected = false;
};

/// May be used by several threads at once. A request ends at once, unfinished, when its `stop` is requested.
class Client {
 public:
  explicit Client(Options options);
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client();

  Result<Response, Failure> get(const std::string& url, const std::stop_token& stop = {}) const;

  /// `authorization` is the value of the header of that name, or empty for none.
  Result<Response, Failure> post_json(const std::string& url, std::string_view body,
                                      std::string_view authorization, const std::stop_token& stop = {}) const;

 private:
  class Sessions;

  Options options_;
  std::unique_ptr<Sessions> sessions_;
};

}  // namespace platform::http
