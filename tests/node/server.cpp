/*
 * Answers JSON-RPC over HTTP on a loopback port and misbehaves on demand. A request is logged
 * first, then meets at most one request-level fault, then the login check; after that each of its
 * calls gets a call-level fault or goes to the `methods_` callback. Rules, log, login and the
 * state that wakes silenced requests are shared by the worker threads and the owner under
 * `mutex_`, while `lifecycle_mutex_` keeps starts and stops apart. The socket bound in the
 * constructor holds the port across a stop and a start.
 */
#include "tests/node/server.h"

#include <fmt/core.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "platform/codec/base64.h"
#include "platform/codec/hex.h"
#include "platform/crypto/random.h"
#include "tests/support/sandbox.h"

namespace test::node {
namespace {

using nlohmann::json;
using platform::invariant;

constexpr const char* JSON_TYPE = "application/json";
/// A silenced request holds its thread, so there are some to spare.
constexpr std::size_t WORKER_THREADS = 32;

/// In place of the library's default, which would let two nodes listen on one port.
void reuse_address(int socket) {
  const int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// With port 0 the kernel picks a free one and `getsockname` reads it back, so the result is the
// real port either way. A failed `socket` call, which gives -1, ends in the same invariant because
// `bind` then fails.
std::uint16_t bind_to_loopback(int socket, std::uint16_t port) {
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  socklen_t size = sizeof address;
  reuse_address(socket);
  invariant(bind(socket, generic, size) == 0 && getsockname(socket, generic, &size) == 0,
            fmt::format("the test node cannot have port {}", port));
  return ntohs(address.sin_port);
}

bool is_health_page(const httplib::Request& request) { return request.method == "GET"; }

// Promises a body of one byte and then fails to deliver it, so the connection closes and the
// client is left without a whole answer.
void cut_off(httplib::Response& response) {
  response.set_content_provider(1, JSON_TYPE,
                                [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
}

// The provider never says that it is done, so 1 MiB pieces of blanks follow one another until a
// write fails, for instance because the client has gone.
void never_end(httplib::Response& response) {
  response.set_chunked_content_provider(JSON_TYPE, [](std::size_t, httplib::DataSink& sink) {
    static const std::string BLANKS(1 << 20, ' ');
    return sink.write(BLANKS.data(), BLANKS.size());
  });
}

}  // namespace

Server::Server(std::uint16_t port, std::filesystem::path cookie_path, Methods methods)
    : reservation_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
      port_(bind_to_loopback(reservation_, port)),
      cookie_path_(std::move(cookie_path)),
      methods_(std::move(methods)) {
  renew_cookie();
  start();
}

Server::~Server() {
  stop();
  close(reservation_);
}

void Server::start() {
  const std::scoped_lock lifecycle(lifecycle_mutex_);
  if (http_) return;
  auto http = std::make_unique<httplib::Server>();
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    serve(request, response);
  };
  // Calls may come to `/`, `/public` or `/public/`, the page to `/health` or `/public/health`.
  http->Post(fmt::format("({})?/?", PUBLIC_PATH), handler)
      .Get(fmt::format("({})?/health", PUBLIC_PATH), handler);
  // With one request per connection, no idle connection keeps a worker thread.
  http->set_socket_options(reuse_address).set_tcp_nodelay(true).set_keep_alive_max_count(1);
  http->new_task_queue = [] { return new httplib::ThreadPool(WORKER_THREADS); };
  invariant(http->bind_to_port("127.0.0.1", port_), "the test node cannot listen");

  // `stopped_` has to be false before the listener runs, or a silenced request would be released
  // at once.
  const std::scoped_lock lock(mutex_);
  stopped_ = false;
  http_ = std::move(http);
  listener_ = std::thread([this] { http_->listen_after_bind(); });
  while (!http_->is_running()) std::this_thread::yield();  // An earlier stop would go unnoticed.
}

// Workers blocked in a silence must be woken before the join, because the listener thread ends
// only after its workers do. `mutex_` is released by then, since a waking worker has to take it
// again. For the same reason this must not be called from a request's own thread, such as from the
// action of a `Before` fault.
void Server::stop() {
  const std::scoped_lock lifecycle(lifecycle_mutex_);
  if (!http_) return;
  http_->stop();
  {
    const std::scoped_lock lock(mutex_);
    stopped_ = true;
  }
  silence_.notify_all();
  listener_.join();
  http_.reset();
}

void Server::renew_cookie() {
  const std::string cookie = "__cookie__:" + platform::to_hex(platform::random_bytes<32>());
  // File and `login_` change under one lock, so two renewals at once cannot leave them with
  // different cookies. The cookie already has the "user:password" form that Basic authentication
  // encodes.
  const std::scoped_lock lock(mutex_);
  write_text(cookie_path_, cookie);
  login_ = "Basic " + platform::to_base64(platform::bytes_of(cookie));
}

void Server::add_rule(const std::string& method, Rule rule) {
  const std::scoped_lock lock(mutex_);
  // A rule with `times` 0 is dropped here because `next_fault` decrements before it compares with
  // 0, and the count would wrap around.
  if (rule.times > 0) rules_[method].push_back(std::move(rule));
}

void Server::clear_rules() {
  const std::scoped_lock lock(mutex_);
  rules_.clear();
  // A counter rather than a flag: each silenced request waits for a change from the value it saw,
  // so an earlier clearing does not release a later silence.
  ++times_cleared_;
  silence_.notify_all();
}

std::vector<Request> Server::requests() const {
  const std::scoped_lock lock(mutex_);
  return requests_;
}

void Server::clear_requests() {
  const std::scoped_lock lock(mutex_);
  requests_.clear();
}

void Server::serve(const httplib::Request& request, httplib::Response& response) {
  const json body = is_health_page(request) ? json{{"method", "/health"}} : json::parse(request.body);
  const std::vector<std::string> keys = record(request, body);
  // Faults come before the login check, so a request that would get a 401 still uses up rules, and
  // it is in the log too. A `Before` fault only runs its action and lets the request go on.
  if (const auto fault = next_fault(Level::Request, keys); fault && misbehave(*fault, body, response)) return;
  if (!is_logged_in(request)) {
    response.status = 401;
    return;
  }
  response.body = is_health_page(request) ? answer(body).value() : reply_to(body);
  response.set_header("Content-Type", JSON_TYPE);
}

/// Returns the keys of the rules that apply to the request.
std::vector<std::string> Server::record(const httplib::Request& request, const json& body) {
  Request entry{.body = request.body};
  std::vector<std::string> keys;
  for (const json& call : body.is_array() ? body : json::array({body})) {
    entry.calls.push_back({call.at("method"), call.value("params", json::array()).dump()});
    // Each method gives one key per request, so a batch with three "getblock" calls counts once
    // for a request-level rule. With a "getblockhash" call added, the keys are "getblock",
    // "getblockhash", "[]", "*": the specific ones get their chance first.
    if (std::ranges::count(keys, entry.calls.back().method) == 0) keys.push_back(entry.calls.back().method);
  }
  if (body.is_array()) keys.emplace_back(TestNode::BATCH);
  keys.emplace_back(TestNode::ANY);

  for (const auto& [name, value] : request.headers) {
    std::string lower = name;
    for (char& letter : lower) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    entry.headers[lower] = value;
  }
  const std::scoped_lock lock(mutex_);
  requests_.push_back(std::move(entry));
  return keys;
}

bool Server::is_logged_in(const httplib::Request& request) const {
  const std::scoped_lock lock(mutex_);
  return is_health_page(request) || request.path.starts_with(PUBLIC_PATH) ||
         request.get_header_value("Authorization") == login_;
}

std::optional<Fault> Server::next_fault(Level level, const std::vector<std::string>& keys) {
  const std::scoped_lock lock(mutex_);
  for (const std::string& key : keys) {
    // Only the front rule of a queue is looked at. If it belongs to the other level it stays
    // untouched, and the rules behind it wait until it is used up.
    std::deque<Rule>& queue = rules_[key];
    if (queue.empty()) continue;
    Rule& rule = queue.front();
    const bool of_a_call = std::holds_alternative<fault::RpcError>(rule.fault) ||
                           std::holds_alternative<fault::RpcResult>(rule.fault);
    if (of_a_call != (level == Level::Call)) continue;
    // A skipped use still lets the later keys supply a fault. With `skip` 1 and `times` 2, the
    // first use passes, the second and third meet the fault, and the rule is gone.
    if (rule.skip > 0) {
      --rule.skip;
      continue;
    }
    // Copied because `pop_front` destroys the rule.
    Fault fault = rule.fault;
    if (--rule.times == 0) queue.pop_front();
    return fault;
  }
  return std::nullopt;
}

/// Whether the fault has taken the place of the answer.
bool Server::misbehave(const Fault& fault, const json& body, httplib::Response& response) {
  if (const auto* before = std::get_if<fault::Before>(&fault)) {
    // No lock is held here, so the action may itself change the rules or the chain.
    before->action();
    return false;
  }
  if (const auto* http = std::get_if<fault::Http>(&fault)) {
    response.status = http->status;
    response.body = http->body;
    response.headers.insert(http->headers.begin(), http->headers.end());
  } else if (const auto* hang_up = std::get_if<fault::HangUp>(&fault)) {
    // The calls are carried out and use up their call-level rules, but the reply is thrown away.
    if (hang_up->after_acting) reply_to(body);
    cut_off(response);
  } else if (std::holds_alternative<fault::Silence>(fault)) {
    std::unique_lock lock(mutex_);
    // The wait gives up `mutex_`, so other requests are served meanwhile. Even when released, the
    // request is cut off, not answered.
    silence_.wait(lock, [this, cleared = times_cleared_] { return stopped_ || times_cleared_ != cleared; });
    cut_off(response);
  } else {
    never_end(response);
  }
  return true;
}

std::string Server::reply_to(const json& body) {
  if (body.is_array()) {
    std::string replies = "[";
    for (const json& call : body) replies.append(replies.size() > 1 ? "," : "").append(reply_to(call));
    return std::move(replies) + "]";
  }
  const Answer result = answer(body);
  const json& id = body.at("id");
  // The result is already JSON text and goes in unparsed: id 1 and result 5 give
  // {"jsonrpc":"2.0","id":1,"result":5}.
  if (result) return fmt::format(R"({{"jsonrpc":"2.0","id":{},"result":{}}})", id.dump(), *result);
  const json error = {{"code", result.error().code}, {"message", result.error().message}};
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", error}}.dump();
}

Answer Server::answer(const json& call) {
  const std::string method = call.at("method");
  const auto fault = next_fault(Level::Call, {method, TestNode::ANY});
  if (!fault) return methods_(method, call.value("params", json::array()));
  if (const auto* result = std::get_if<fault::RpcResult>(&*fault)) return result->json;
  // At this level `next_fault` gives only the two RPC kinds, so what is not a result is an error.
  return platform::fail(std::get<fault::RpcError>(*fault));
}

}  // namespace test::node
