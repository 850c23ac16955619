// command-host: the program's set-up and commands without a window. For each line {"cmd":"name","args":{...}}
// on standard input it writes one line, {"ok":RESULT} or {"err":"sentence"}.
//
// It uses no buffered stream, whose buffer would keep the phrases and keys that pass through.
#include <fmt/core.h>
#include <unistd.h>

#include <future>

#include "platform/json/json.h"
#include "src/app/panic_hook.h"
#include "src/app/setup.h"
#include "src/commands/dispatcher.h"

namespace {

namespace json = platform::json;
using brimlet::commands::Dispatcher;
using brimlet::commands::Reply;
using platform::SecretString;

struct Request {
  std::string cmd;
  json::Raw args{"{}"};
};

constexpr auto json_table(json::For<Request> /*tag*/) {
  return json::record("Request", json::member("cmd", &Request::cmd), json::defaulted("args", &Request::args));
}

/// Nothing at the end of the input. A last line needs no line break.
std::optional<SecretString> read_line() {
  SecretString line;
  char character = 0;
  while (::read(STDIN_FILENO, &character, 1) == 1) {
    if (character == '\n') return line;
    line.push_back(character);
  }
  if (line.empty()) return std::nullopt;
  return line;
}

bool write_line(const Reply& reply) {
  SecretString line(reply.ok ? R"({"ok":)" : R"({"err":)");
  line.append(reply.json.view());
  line.append("}\n");
  for (std::string_view left = line.view(); !left.empty();) {
    const ssize_t written = ::write(STDOUT_FILENO, left.data(), left.size());
    if (written <= 0) return false;
    left.remove_prefix(written);
  }
  return true;
}

Reply answer(Dispatcher& dispatcher, SecretString line) {
  const auto request = json::read<Request>(line.view());
  if (!request) return {false, json::write("Invalid request: " + request.error().fmt()).value()};

  const auto reply = std::make_shared<std::promise<Reply>>();
  std::future<Reply> answered = reply->get_future();
  dispatcher.invoke_handler(request->cmd, SecretString(request->args.text),
                            [reply](Reply given) { reply->set_value(std::move(given)); });
  return answered.get();
}

}  // namespace

int main() {
  brimlet::app::install_panic_hook();
  const auto state = brimlet::app::setup();
  if (!state) {
    fmt::print(stderr, "command-host: {}\n", state.error().message);
    return 1;
  }
  Dispatcher dispatcher(*state);
  while (auto line = read_line()) {
    const Reply reply = answer(dispatcher, std::move(*line));
    if (!write_line(reply)) break;
  }
  dispatcher.quit();
}
