// A record's JSON form is declared once, in a table that drives both reading and writing (see json.h). The
// table is a function in the record's own namespace, after the tables of the records inside it:
//
//   constexpr auto json_table(json::For<Node> /*tag*/) {
//     return json::record("Node", json::member("url", &Node::url), json::defaulted("port", &Node::port));
//   }
//   constexpr auto json_table(json::For<Mode> /*tag*/) { return json::variants("Public", "Custom"); }
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <variant>

namespace platform::json {

template <class T>
struct For {};

enum class Presence : std::uint8_t {
  Required,   ///< Always written. An object may lack it only when it is a std::optional; an array may not.
  Defaulted,  ///< Always written. When it is missing it keeps its default.
  Sparse,     ///< The same, but left out while it is empty, none or false.
};

template <Presence P, class Pointer, class Fallback = std::monostate>
struct Member {
  static constexpr Presence PRESENCE = P;

  std::string_view name;
  Pointer pointer;
  Fallback fallback{};
  std::string_view alias{};
  bool inherited = false;

  /// The member is also read under an earlier name.
  constexpr Member formerly(std::string_view earlier_name) const {
    return {name, pointer, fallback, earlier_name};
  }
  constexpr Member as_inherited() const { return {name, pointer, fallback, alias, true}; }
};

template <class Pointer>
constexpr auto member(std::string_view name, Pointer pointer) {
  return Member<Presence::Required, Pointer>{name, pointer};
}

/// A missing member keeps the value that the record's declaration gives it.
template <class Pointer>
constexpr auto defaulted(std::string_view name, Pointer pointer) {
  return Member<Presence::Defaulted, Pointer>{name, pointer};
}

/// A missing member reads as `fallback`.
template <class Pointer, class Fallback>
constexpr auto defaulted(std::string_view name, Pointer pointer, Fallback fallback) {
  return Member<Presence::Defaulted, Pointer, Fallback>{name, pointer, fallback};
}

template <class Pointer>
constexpr auto sparse(std::string_view name, Pointer pointer) {
  return Member<Presence::Sparse, Pointer>{name, pointer};
}

template <class... Members>
struct Record {
  std::string_view name;
  std::tuple<Members...> members;  ///< In the order of writing.
};

/// Written as an object. Read from an object, where unknown members are skipped and repeated ones refused,
/// or from an array of the values in the table's order.
template <class... Members>
constexpr Record<Members...> record(std::string_view name, Members... members) {
  return {name, {members...}};
}

/// A record derived from `Base`, as one flat object: the base's members, then its own. It has no array form,
/// and the base's members are judged last, once the object is closed.
template <class Base, class... Members>
constexpr auto derived_record(std::string_view name, Members... own) {
  return std::apply([&](auto... base) { return record(name, base.as_inherited()..., own...); },
                    json_table(For<Base>{}).members);
}

/// The names of an enumeration's values 0, 1, 2 and so on.
template <class... Names>
constexpr auto variants(Names... names) {
  return std::array{std::string_view(names)...};
}

}  // namespace platform::json
