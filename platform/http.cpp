#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/json/document.h"
#include "platform/panic.h"
#include "platform/secret.h"

namespace platform::http {
namespace {

constexpr long MAX_REDIRECTS = 5;
constexpr long RECEIVE_BUFFER_BYTES = 256L * 1024;
constexpr std::size_t MAX_HEADER_BYTES = 256UL * 1024;
/// Well above a batch of full blocks.
constexpr std::size_t MOST_RESERVED_BYTES = std::size_t{16} << 20;
/// libcurl refuses a time-out whose milliseconds overflow an int.
constexpr std::chrono::seconds LONGEST_TIMEOUT = std::chrono::days(24);
/// libcurl wakes itself earlier for its own timers.
constexpr int POLL_MILLISECONDS = 1000;

/// The connections that libcurl keeps open between transfers. Serves one transfer at a time.
using Session = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;

/// One request and its answer.
class Transfer {
 public:
  Transfer(const std::string& url, const Options& options) : max_body_bytes_(options.max_body_bytes) {
    invariant(handle_ != nullptr, "libcurl cannot make a transfer");
    set(CURLOPT_ERRORBUFFER, error_text_);
    set(CURLOPT_WRITEFUNCTION, &Transfer::receive);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_HEADERFUNCTION, &Transfer::count_header);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_BUFFERSIZE, RECEIVE_BUFFER_BYTES);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_QUICK_EXIT, 1L);  // Else ending a transfer would wait for its name lookup.

    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
    set(CURLOPT_PROXY, "");  // Also overrides the environment's.
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_FOLLOWLOCATION, long{options.redirects == Redirects::HttpsOnly});
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_MAXREDIRS, MAX_REDIRECTS);

    set(CURLOPT_TIMEOUT, static_cast<long>(std::min(options.timeout, LONGEST_TIMEOUT).count()));
    set(CURLOPT_FORBID_REUSE, long{!options.keep_connections});
    if (!options.user_agent.empty()) set(CURLOPT_USERAGENT, options.user_agent.c_str());
    // A URL that libcurl does not take is left unset, which fails the transfer.
    curl_easy_setopt(handle_.get(), CURLOPT_URL, url.c_str());
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  /// `body` must outlive the transfer.
  void post_json(std::string_view body, std::string_view authorization) {
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    set(CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
    add_header("content-type: ", "application/json");
    add_header("expect:", "");  // Removes the header, which would cost a long request a round trip.
    if (!authorization.empty()) add_header("authorization: ", authorization);

    // Linked by hand because libcurl's own list would keep a copy of the login that nobody wipes.
    header_list_.resize(headers_.size());
    for (std::size_t i = 0; i < headers_.size(); ++i)
      header_list_[i] = {headers_[i].data(), i + 1 < headers_.size() ? &header_list_[i + 1] : nullptr};
    set(CURLOPT_HTTPHEADER, header_list_.data());
  }

  Result<Response, Failure> run(CURLM* session, const std::stop_token& stop) {
    const CURLcode code = drive(session, stop);
    response_.status = final_status();
    const bool broke_off = code != CURLE_OK && !response_.capped;
    if (response_.status == 0 || (broke_off && was_redirected())) {
      const bool never_connected = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT;
      return fail(Failure{describe(code), never_connected});
    }
    if (broke_off) response_.read_error = describe(code);
    response_.retry_after = header("retry-after");
    return std::move(response_);
  }

 private:
  template <class Value>
  void set(CURLoption option, Value value) {
    invariant(curl_easy_setopt(handle_.get(), option, value) == CURLE_OK, "libcurl lacks an option");
  }

  void add_header(std::string_view start, std::string_view value) {
    SecretString& line = headers_.emplace_back(start);
    line.append(value);
    line.push_back('\0');
  }

  /// Taking fewer bytes than were offered ends the transfer.
  static std::size_t receive(char* data, std::size_t /*one*/, std::size_t size, void* self) noexcept {
    auto& transfer = *static_cast<Transfer*>(self);
    Response& response = transfer.response_;
    const std::size_t taken = std::min(size, transfer.max_body_bytes_ - response.body.size());
    try {
      if (response.body.empty()) transfer.reserve_body();
      response.body.append(data, taken);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    response.capped = taken < size;
    return taken;
  }

  /// Room for the whole body that the headers announce, and for a parser's padding behind it, so that a long
  /// body is neither copied as it grows nor before it is parsed. The announcement is the sender's word, so
  /// it reserves no more than an ordinary answer takes; a longer body grows as it arrives.
  void reserve_body() {
    curl_off_t announced = -1;
    if (curl_easy_getinfo(handle_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK ||
        announced <= 0)
      return;
    const auto length = std::min({static_cast<std::uint64_t>(announced), std::uint64_t{max_body_bytes_},
                                  std::uint64_t{MOST_RESERVED_BYTES}});
    response_.body.reserve(length + json::PARSER_PADDING);
  }

  /// libcurl keeps every header, and has no bound of its own on those that follow a chunked body.
  static std::size_t count_header(char* /*line*/, std::size_t /*one*/, std::size_t size,
                                  void* self) noexcept {
    auto& transfer = *static_cast<Transfer*>(self);
    transfer.header_bytes_ += size;
    return transfer.header_bytes_ > MAX_HEADER_BYTES ? 0 : size;
  }

  CURLcode drive(CURLM* session, const std::stop_token& stop) {
    if (curl_multi_add_handle(session, handle_.get()) != CURLM_OK) return CURLE_FAILED_INIT;
    const std::stop_callback wake(stop, [session] { curl_multi_wakeup(session); });
    const CURLcode code = wait_for_end(session, stop);
    curl_multi_remove_handle(session, handle_.get());
    return code;
  }

  static CURLcode wait_for_end(CURLM* session, const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      int count = 0;
      if (curl_multi_perform(session, &count) != CURLM_OK) return CURLE_FAILED_INIT;
      if (const CURLMsg* end = curl_multi_info_read(session, &count)) return end->data.result;
      if (curl_multi_poll(session, nullptr, 0, POLL_MILLISECONDS, nullptr) != CURLM_OK)
        return CURLE_FAILED_INIT;
    }
    return CURLE_ABORTED_BY_CALLBACK;
  }

  /// 0 when none arrived, or only an interim one.
  int final_status() const {
    long status = 0;
    curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
    return status < 200 ? 0 : static_cast<int>(status);
  }

  /// When a redirect leads nowhere, its status is the last one that libcurl saw.
  bool was_redirected() const { return response_.status / 100 == 3; }

  std::optional<std::string> header(const char* name) const {
    constexpr int LAST_REQUEST = -1;
    curl_header* found = nullptr;
    if (curl_easy_header(handle_.get(), name, 0, CURLH_HEADER, LAST_REQUEST, &found) != CURLHE_OK) return {};
    return found->value;
  }

  std::string describe(CURLcode code) const {
    if (code == CURLE_ABORTED_BY_CALLBACK) return "the request was cancelled";
    if (header_bytes_ > MAX_HEADER_BYTES) return "the answer has too many headers";
    return error_text_[0] != '\0' ? error_text_ : curl_easy_strerror(code);
  }

  std::size_t max_body_bytes_;
  std::size_t header_bytes_ = 0;
  std::vector<SecretString> headers_;
  std::vector<curl_slist> header_list_;
  char error_text_[CURL_ERROR_SIZE] = {};
  Response response_;
  /// Last, so that it goes before what it points to.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle_{curl_easy_init(), &curl_easy_cleanup};
};

}  // namespace

/// Lends each transfer a session of its own, so that threads share no connection.
class Client::Sessions {
 public:
  Result<Response, Failure> run(Transfer& transfer, const std::stop_token& stop) {
    Session session = take();
    auto answer = transfer.run(session.get(), stop);
    const std::scoped_lock lock(mutex_);
    idle_.push_back(std::move(session));
    return answer;
  }

 private:
  Session take() {
    const std::scoped_lock lock(mutex_);
    if (idle_.empty()) idle_.emplace_back(curl_multi_init(), &curl_multi_cleanup);
    Session session = std::move(idle_.back());
    idle_.pop_back();
    invariant(session != nullptr, "libcurl cannot make a session");
    return session;
  }

  std::mutex mutex_;
  std::vector<Session> idle_;
};

Client::Client(Options options) : options_(std::move(options)), sessions_(std::make_unique<Sessions>()) {
  static const CURLcode STARTED = curl_global_init(CURL_GLOBAL_DEFAULT);
  invariant(STARTED == CURLE_OK, "libcurl cannot start");
}

Client::~Client() = default;

Result<Response, Failure> Client::get(const std::string& url, const std::stop_token& stop) const {
  Transfer transfer(url, options_);
  return sessions_->run(transfer, stop);
}

Result<Response, Failure> Client::post_json(const std::string& url, std::string_view body,
                                            std::string_view authorization,
                                            const std::stop_token& stop) const {
  Transfer transfer(url, options_);
  transfer.post_json(body, authorization);
  return sessions_->run(transfer, stop);
}

}  // namespace platform::http
