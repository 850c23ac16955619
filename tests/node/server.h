// The HTTP side of the test node: the port, the login, JSON-RPC framing, the faults and the log of requests.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "tests/node/methods.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace test::node {

/// The path under which no login is asked for.
constexpr const char* PUBLIC_PATH = "/public";

class Server {
 public:
  using Methods = std::function<Answer(const std::string& method, const nlohmann::json& params)>;

  /// Takes the port, or with 0 a free one, and starts.
  Server(std::uint16_t port, std::filesystem::path cookie_path, Methods methods);
  ~Server();

  std::uint16_t port() const { return port_; }
  const std::filesystem::path& cookie_path() const { return cookie_path_; }

  void start();
  void stop();
  void renew_cookie();

  struct Rule {
    Fault fault;
    std::size_t times;
    std::size_t skip;
  };
  void add_rule(const std::string& method, Rule rule);
  void clear_rules();

  std::vector<Request> requests() const;
  void clear_requests();

 private:
  enum class Level : std::uint8_t { Request, Call };

  void serve(const httplib::Request& request, httplib::Response& response);
  std::vector<std::string> record(const httplib::Request& request, const nlohmann::json& body);
  bool is_logged_in(const httplib::Request& request) const;
  std::optional<Fault> next_fault(Level level, const std::vector<std::string>& keys);
  bool misbehave(const Fault& fault, const nlohmann::json& body, httplib::Response& response);
  std::string reply_to(const nlohmann::json& body);
  Answer answer(const nlohmann::json& call);

  /// Bound but never listening, so that no other process is given the port while the server is stopped.
  int reservation_;
  std::uint16_t port_;
  const std::filesystem::path cookie_path_;
  const Methods methods_;

  std::mutex lifecycle_mutex_;
  std::unique_ptr<httplib::Server> http_;
  std::thread listener_;

  mutable std::mutex mutex_;  ///< For all below.
  std::string login_;
  std::map<std::string, std::deque<Rule>> rules_;
  std::vector<Request> requests_;
  bool stopped_ = true;
  std::size_t times_cleared_ = 0;
  std::condition_variable silence_;
};

}  // namespace test::node
