#pragma once

#include <future>

#include "src/app/state.h"
#include "src/commands/dispatcher.h"
#include "tests/host/client.h"

namespace test {

/// The program inside the test: for calls that overlap, a clock of the test's own and a look at the state.
/// May be called from several threads. It logs to `fresh_own_log`.
class InProcess final : public Client {
 public:
  explicit InProcess(platform::Clock& clock = platform::system_clock());

  /// Starts a call and does not wait for it.
  std::future<Answer> start(const std::string& command, const std::string& arguments = "{}");
  Answer exchange(const std::string& command, const std::string& arguments) override {
    return start(command, arguments).get();
  }

  brimlet::app::AppState& state() { return *state_; }
  std::string log() const;

 private:
  std::filesystem::path log_file_;
  std::shared_ptr<brimlet::app::AppState> state_;
  brimlet::commands::Dispatcher dispatcher_{state_};
};

}  // namespace test
