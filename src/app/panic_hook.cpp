/*
 * Turns an exception into one line for the log and standard error. `install_panic_hook` puts this
 * in front of the terminate handler that was set before, which still runs afterwards; code that
 * catches an exception and goes on calls `panic_hook` directly.
 */
#include "src/app/panic_hook.h"

#include <fmt/core.h>
#include <pthread.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/panic.h"
#include "platform/text.h"
#include "src/app/log.h"

namespace brimlet::app {
namespace {

constexpr std::size_t MAX_MESSAGE_CHARACTERS = 2000;

// Set while the program's globals are initialised, which happens on the main thread.
const std::thread::id main_thread = std::this_thread::get_id();
thread_local const char* given_thread_name = nullptr;
std::terminate_handler previous_handler = nullptr;

const char* thread_name() {
  if (given_thread_name != nullptr) return given_thread_name;
  return std::this_thread::get_id() == main_thread ? "main" : "unnamed";
}

struct Report {
  std::string message = "(non-string panic payload)";
  std::string place = "unknown:0";  ///< Only a broken invariant knows where it was thrown.
};

// Rethrowing is how the type behind the pointer is found. A null pointer, as when the process
// terminates without an exception, gives the default report.
Report report_of(const std::exception_ptr& panic) {
  if (!panic) return {};
  try {
    std::rethrow_exception(panic);
  } catch (const platform::Panic& broken) {
    return {broken.what(), fmt::format("{}:{}", broken.where().file_name(), broken.where().line())};
  } catch (const std::exception& exception) {
    return {exception.what()};
  } catch (...) {
    return {};
  }
}

std::string line_of(const std::exception_ptr& panic) {
  const Report report = report_of(panic);
  // Cuts between characters, so a UTF-8 sequence is not split.
  const std::string_view kept = platform::first_characters(report.message, MAX_MESSAGE_CHARACTERS);
  return fmt::format("panic in thread '{}' at {}: {}{}", thread_name(), report.place, kept,
                     kept.size() < report.message.size() ? "…" : "");
}

}  // namespace

void install_panic_hook() {
  // Call this once: a second call would store this handler as its own predecessor, and it would
  // call itself without end.
  previous_handler = std::set_terminate([] {
    panic_hook(std::current_exception());
    previous_handler();
  });
}

void panic_hook(const std::exception_ptr& panic) noexcept {
  try {
    const std::string line = line_of(panic);
    log_line(Level::Error, line);
    std::fprintf(stderr, "%s\n", line.c_str());
  } catch (const std::bad_alloc&) {
    // A literal needs no allocation.
    std::fputs("panic, and no memory left to describe it\n", stderr);
  }
}

void name_this_thread(const char* name) {
  // The pointer is kept, not the text, so the text must outlive the thread's use of it.
  given_thread_name = name;
#ifdef __APPLE__
  pthread_setname_np(name);
#else
  pthread_setname_np(pthread_self(), name);
#endif
}

}  // namespace brimlet::app
