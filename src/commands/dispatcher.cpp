#include "src/commands/dispatcher.h"

#include <fmt/core.h>

#include <cstdlib>

#include "platform/json/json.h"
#include "src/app/panic_hook.h"
#include "src/commands/lifecycle.h"
#include "src/commands/table.h"
#include "src/commands/thread_pool.h"

namespace brimlet::commands {
namespace {

constexpr std::size_t INLINE_THREADS = 4;
/// Far more than the pages ever have waiting, so that no body queues behind another.
constexpr std::size_t POOL_THREADS = 64;
/// Lets a payment be proved, broadcast and recorded. Cutting a body short later still harms no file.
constexpr std::chrono::seconds QUIT_GRACE{60};

Reply failure(std::string_view sentence) { return {false, platform::json::write(sentence).value()}; }

Reply run(const Command& command, AppState& state, const SecretString& arguments) {
  try {
    auto result = command.call(state, arguments.view());
    return result ? Reply{true, std::move(*result)} : failure(result.error().message);
  } catch (...) {
    app::panic_hook(std::current_exception());
    return failure(INTERNAL_ERROR);
  }
}

}  // namespace

struct Dispatcher::Runtime {
  std::shared_ptr<AppState> state;
  ThreadPool inline_pool{"command", INLINE_THREADS};
  ThreadPool blocking_pool{"command-body", POOL_THREADS};

  void wind_down() {
    state->worker.stop();  // Releases the bodies that wait for a pass.
    blocking_pool.wait_until_idle(QUIT_GRACE);
    inline_pool.wait_until_idle(QUIT_GRACE);
    std::ignore = lock_wallet_blocking(*state);
  }
};

Dispatcher::Dispatcher(std::shared_ptr<AppState> state) : runtime_(new Runtime{std::move(state)}) {}

Dispatcher::~Dispatcher() { runtime_->wind_down(); }

void Dispatcher::invoke_handler(std::string_view name, SecretString arguments, const Respond& respond) {
  const Command* command = find_command(name);
  if (command == nullptr) return respond(failure(fmt::format("Command {} not found", name)));

  auto task = [command, &state = *runtime_->state, arguments = std::move(arguments), respond]() mutable {
    Reply reply = run(*command, state, arguments);
    reply.secret = command->answers_secret;
    arguments.clear();  // Whoever has the answer may rely on the secrets being gone.
    respond(std::move(reply));
  };
  ThreadPool& pool = command->runs == Runs::Inline ? runtime_->inline_pool : runtime_->blocking_pool;
  if (!pool.submit(std::move(task))) respond(failure(INTERNAL_ERROR));
}

void Dispatcher::quit() {
  runtime_->wind_down();
  std::fflush(nullptr);
  std::_Exit(EXIT_SUCCESS);
}

}  // namespace brimlet::commands
