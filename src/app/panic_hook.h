// A panic is a broken invariant or any other exception that escapes the code that could have handled it.
#pragma once

#include <exception>

namespace brimlet::app {

/// Has every panic that ends the process logged first. Call it before anything else in `main`.
void install_panic_hook();

/// Logs a panic of this thread and reports it on standard error. For those who catch one and go on:
/// `catch (...) { panic_hook(std::current_exception()); }`
void panic_hook(const std::exception_ptr& panic) noexcept;

/// Names this thread for the log and for debuggers. `name` is a literal of at most 15 characters.
void name_this_thread(const char* name);

}  // namespace brimlet::app
