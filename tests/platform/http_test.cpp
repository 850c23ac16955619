/*
 * Runs the HTTP client against small servers on the loopback address and checks size limits,
 * broken answers, redirects and certificates. A test sets up its server and any routes of its own,
 * then creates a Serving, which adds the shared routes, starts listening on a thread and supplies
 * the URLs. The requests go through get(), which builds a new client for each call. The server
 * must be declared before the Serving, because the Serving stops it and waits for its thread when
 * the scope ends.
 */
#include "platform/http.h"

#include <httplib.h>
#include <openssl/x509.h>

#include <thread>

#include "tests/support/results.h"
#include "tests/support/sandbox.h"

namespace platform::http {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

/// Serves "/ten" and "/moved" on a free port until the end of its scope.
class Serving {
 public:
  // Binding comes first, so the port is known before any thread runs. The thread starts after the
  // routes are in place, and the constructor returns only once the server is running, so that
  // stop() finds a server to stop.
  explicit Serving(httplib::Server& server) : server_(server), port_(server.bind_to_any_port("127.0.0.1")) {
    server.Get("/ten", [](const auto&, httplib::Response& response) { response.body = "0123456789"; });
    server.Get("/moved", [](const auto&, httplib::Response& response) { response.set_redirect("/ten"); });
    thread_ = std::jthread([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
  }
  // stop() makes listen_after_bind return. The thread is joined after this body, when the members
  // are destroyed, and without the stop that join would wait forever.
  ~Serving() { server_.stop(); }

  std::string url(const std::string& path, const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server& server_;
  int port_;
  std::jthread thread_;
};

// The default limit of 10 is exactly the length of the body of "/ten", so tests that do not set it
// get that body whole.
Result<Response, Failure> get(const std::string& url, std::size_t limit = 10,
                              Redirects redirects = Redirects::Never) {
  return Client({.timeout = 30s, .max_body_bytes = limit, .redirects = redirects}).get(url);
}

TEST(Http, ReadsUpToTheLimitAndIgnoresTheEnvironmentsProxy) {
  const test::ScopedEnv proxy("http_proxy", "http://127.0.0.1:1");
  const test::ScopedEnv exceptions("no_proxy", "nothing.invalid");
  httplib::Server server;
  const Serving serving(server);

  const Response whole = must(get(serving.url("/ten"), 10));
  EXPECT_EQ(whole.body, "0123456789");
  EXPECT_FALSE(whole.capped);
  // One byte less than the body: the answer is cut to nine bytes and marked as capped, but this
  // counts as a success and not as a read error. With the limit at exactly ten, nothing is marked.
  const Response cut = must(get(serving.url("/ten"), 9));
  EXPECT_EQ(cut.body, "012345678");
  EXPECT_TRUE(cut.capped);
  EXPECT_EQ(cut.read_error, std::nullopt);
}

TEST(Http, ReportsABodyThatBreaksOffOrIsFollowedByEndlessHeaders) {
  httplib::Server server;
  // The server announces nine bytes, sends four and gives up at the next call, where the offset is
  // 4.
  server.Get("/cut", [](const auto&, httplib::Response& response) {
    response.set_content_provider(9, "text/plain", [](std::size_t offset, std::size_t, auto& sink) {
      return offset == 0 && sink.write("0123", 4);
    });
  });
  server.Get("/trailers", [](const auto&, httplib::Response& response) {
    response.set_header("Transfer-Encoding", "chunked");
    response.set_content_provider("text/plain", [](std::size_t offset, auto& sink) {
      // The provider writes the chunk framing itself. "0\r\n" ends the body at once, and the lines
      // after it are trailers of 1005 bytes each. The bound on the offset ends the stream after
      // about ten thousand of them, even if the client went on reading.
      const std::string line = offset == 0 ? "0\r\n" : "x: " + std::string(1000, 'a') + "\r\n";
      return offset < 10'000'000 && sink.write(line.data(), line.size());
    });
  });
  const Serving serving(server);

  EXPECT_NE(must(get(serving.url("/cut"))).read_error, std::nullopt);
  EXPECT_EQ(must(get(serving.url("/trailers"))).read_error, "the answer has too many headers");
}

TEST(Http, FollowsNoRedirectToPlainHttp) {
  httplib::Server server;
  const Serving serving(server);
  // By default a redirect is not followed but returned as the answer, with its status.
  EXPECT_EQ(must(get(serving.url("/moved"))).status, 302);
  // The target "/ten" is relative and so keeps the scheme of the request, and the message names
  // that scheme.
  EXPECT_THAT(get(serving.url("/moved"), 10, Redirects::HttpsOnly), FailsWith(HasSubstr("\"http\"")));
}

TEST(Http, RefusesACertificateThatNoAuthoritySigned) {
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
  const std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                             -1, -1, 0);
  // Issuer and subject are the same name, which together with signing by its own key makes the
  // certificate self-signed.
  X509_set_issuer_name(certificate.get(), name);
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
  // The certificate is valid from now on for an hour, so its dates cannot be what the client
  // objects to.
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
  X509_set_pubkey(certificate.get(), key.get());
  // Ed25519 does its own hashing, so no digest may be named here.
  X509_sign(certificate.get(), key.get(), nullptr);
  httplib::SSLServer server(certificate.get(), key.get());
  const Serving serving(server);

  EXPECT_THAT(get(serving.url("/ten", "https")), FailsWith(HasSubstr("self-signed certificate")));
}

}  // namespace
}  // namespace platform::http
