// A panic is a fault of the program, never of its input: a broken invariant, thrown as an exception.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class Panic : public std::logic_error {
 public:
  Panic(std::string_view message, std::source_location where)
      : std::logic_error(std::string(message)), where_(where) {}

  const std::source_location& where() const { return where_; }

 private:
  std::source_location where_;
};

[[noreturn]] inline void panic(std::string_view message,
                               std::source_location where = std::source_location::current()) {
  throw Panic(message, where);
}

inline void invariant(bool holds, std::string_view message,
                      std::source_location where = std::source_location::current()) {
  if (!holds) panic(message, where);
}

}  // namespace platform
