/*
 * Hands commands straight to the dispatcher and turns its callbacks into futures, so that several
 * can be under way at once.
 */
#include "tests/host/in_process.h"

#include "src/app/setup.h"
#include "tests/host/home.h"

namespace test {

// log_file_ is declared before state_, so the log folder is settled before setup runs.
InProcess::InProcess(platform::Clock& clock)
    : log_file_(fresh_own_log()), state_(must(brimlet::app::setup(clock))) {}

std::future<Answer> InProcess::start(const std::string& command, const std::string& arguments) {
  // Shared with the handler, which may outlive this call.
  const auto answer = std::make_shared<std::promise<Answer>>();
  std::future<Answer> answered = answer->get_future();
  dispatcher_.invoke_handler(command, platform::SecretString(arguments), [answer](const auto& reply) {
    const Json value = Json::parse(reply.json.view());
    answer->set_value(reply.ok ? Answer(tl::in_place, value) : Answer(tl::unexpect, platform::Error{value}));
  });
  return answered;
}

std::string InProcess::log() const { return read_text(log_file_); }

}  // namespace test
