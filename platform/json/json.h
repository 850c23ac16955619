// Values to JSON and back: booleans, integers, std::string, SecretString, paths, std::optional and Shared
// (which read and write alike), std::pair, lists, maps with text or number keys, Raw, and whatever has a
// table (see table.h). std::monostate and anything that converts to a std::string_view can be written too.
#pragma once

#include <concepts>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "platform/json/reader.h"
#include "platform/json/record_reader.h"
#include "platform/json/table.h"
#include "platform/json/writer.h"
#include "platform/shared.h"

namespace platform::json {

/// Any one value, as a view of its JSON text.
struct Raw {
  std::string_view text;
};

template <class T>
Read<void> read_value(Reader& reader, T& value);
template <class T>
void write_value(Writer& writer, const T& value);

namespace detail {

template <class T>
concept Tabled = requires { json_table(For<T>{}); };
template <class T>
concept Text =
    std::same_as<T, std::string> || std::same_as<T, SecretString> || std::same_as<T, std::filesystem::path>;
template <class T>
concept Optional = std::same_as<T, std::optional<typename T::value_type>>;
template <class T>
concept SharedValue = std::same_as<T, Shared<typename T::value_type>>;
template <class T>
concept Pair = std::same_as<T, std::pair<typename T::first_type, typename T::second_type>>;
template <class T>
concept Map = requires { typename T::mapped_type; };

template <Tabled T>
inline constexpr auto TABLE = json_table(For<T>{});

template <class Pointer>
struct Pointee;
template <class T, class Owner>
struct Pointee<T Owner::*> {
  using Value = T;
};

template <class T, class Owner>
constexpr std::string_view name_in_table(T Owner::* pointer) {
  std::string_view name;
  const auto consider = [&](const auto& member) {
    if constexpr (std::same_as<decltype(member.pointer), T Owner::*>) {
      if (member.pointer == pointer) name = member.name;
    }
  };
  std::apply([&](const auto&... members) { (consider(members), ...); }, TABLE<Owner>.members);
  return name;
}

template <class T>
Slot slot_for(T& value) {
  return {.needed_in_object = !Optional<T> && !SharedValue<T>,
          .needed_in_array = true,
          .target = &value,
          .read = [](Reader& reader, void* target) { return read_value(reader, *static_cast<T*>(target)); }};
}

template <class T, class Member>
Slot slot_for(T& record, const Member& member) {
  auto& value = record.*member.pointer;
  if constexpr (!std::same_as<decltype(member.fallback), std::monostate>) value = member.fallback;
  Slot slot = slot_for(value);
  slot.name = member.name;
  slot.alias = member.alias;
  slot.inherited = member.inherited;
  if (Member::PRESENCE != Presence::Required) slot.needed_in_object = slot.needed_in_array = false;
  return slot;
}

template <class T>
Read<void> read_record(Reader& reader, T& record) {
  auto slots = std::apply([&](const auto&... members) { return std::array{slot_for(record, members)...}; },
                          TABLE<T>.members);
  return read_slots(reader, TABLE<T>.name, slots);
}

template <class T>
Read<void> read_list(Reader& reader, T& list) {
  list.clear();
  TRY(reader.begin_array("a sequence"));
  while (TRY(reader.next_element())) TRY(read_value(reader, list.emplace_back()));
  return {};
}

/// A key that comes twice keeps its later value.
template <class T>
Read<void> read_map(Reader& reader, T& map) {
  using Key = typename T::key_type;
  map.clear();
  TRY(reader.begin_object("a map"));
  while (const auto name = TRY(reader.next_name())) {
    Key key{};
    if constexpr (std::unsigned_integral<Key>) {
      key = static_cast<Key>(TRY(reader.numeric_name(*name, std::numeric_limits<Key>::digits)));
    } else {
      key = *name;
    }
    TRY(reader.colon());
    TRY(read_value(reader, map[std::move(key)] = {}));
  }
  return {};
}

template <class T, class Member>
void write_member(Writer& writer, const T& record, const Member& member) {
  const auto& value = record.*member.pointer;
  if constexpr (Member::PRESENCE == Presence::Sparse) {
    if (value == std::remove_cvref_t<decltype(value)>{}) return;
  }
  writer.name(member.name);
  write_value(writer, value);
}

template <class T>
void write_map(Writer& writer, const T& map) {
  writer.begin_object();
  for (const auto& [key, value] : map) {
    if constexpr (std::unsigned_integral<typename T::key_type>) {
      writer.name(std::to_string(key));
    } else {
      writer.name(key);
    }
    write_value(writer, value);
  }
  writer.end_object();
}

}  // namespace detail

template <class T>
Read<void> read_value(Reader& reader, T& value) {
  if constexpr (std::same_as<T, bool>) {
    value = TRY(reader.boolean());
  } else if constexpr (std::same_as<T, Uint128>) {
    value = TRY(reader.wide_integer());
  } else if constexpr (std::same_as<T, std::int64_t>) {
    value = TRY(reader.signed_integer());
  } else if constexpr (std::unsigned_integral<T>) {
    value = static_cast<T>(TRY(reader.unsigned_integer(std::numeric_limits<T>::digits)));
  } else if constexpr (detail::Text<T>) {
    value = T(TRY(reader.string()));
  } else if constexpr (std::same_as<T, Raw>) {
    value.text = TRY(reader.skip());
  } else if constexpr (std::is_enum_v<T>) {
    value = static_cast<T>(TRY(reader.variant(detail::TABLE<T>)));
  } else if constexpr (detail::Tabled<T>) {
    return detail::read_record(reader, value);
  } else if constexpr (detail::Optional<T> || detail::SharedValue<T>) {
    value.reset();
    if (!TRY(reader.take_null())) return read_value(reader, value.emplace());
  } else if constexpr (detail::Pair<T>) {
    std::array slots{detail::slot_for(value.first), detail::slot_for(value.second)};
    return read_pair_slots(reader, slots);
  } else if constexpr (detail::Map<T>) {
    return detail::read_map(reader, value);
  } else {
    return detail::read_list(reader, value);
  }
  return {};
}

template <class T>
void write_value(Writer& writer, const T& value) {
  if constexpr (std::same_as<T, std::monostate>) {
    writer.null();
  } else if constexpr (std::same_as<T, bool>) {
    writer.boolean(value);
  } else if constexpr (std::unsigned_integral<T> || std::same_as<T, Uint128>) {
    writer.unsigned_integer(value);
  } else if constexpr (std::signed_integral<T>) {
    writer.signed_integer(value);
  } else if constexpr (std::convertible_to<const T&, std::string_view>) {
    writer.string(value);
  } else if constexpr (std::same_as<T, SecretString>) {
    writer.string(value.view());
  } else if constexpr (std::same_as<T, std::filesystem::path>) {
    writer.path(value.native());
  } else if constexpr (std::same_as<T, Raw>) {
    writer.raw(value.text);
  } else if constexpr (std::is_enum_v<T>) {
    writer.string(detail::TABLE<T>.at(static_cast<std::size_t>(value)));
  } else if constexpr (detail::Tabled<T>) {
    writer.begin_object();
    std::apply([&](const auto&... members) { (detail::write_member(writer, value, members), ...); },
               detail::TABLE<T>.members);
    writer.end_object();
  } else if constexpr (detail::Optional<T> || detail::SharedValue<T>) {
    value ? write_value(writer, *value) : writer.null();
  } else if constexpr (detail::Pair<T>) {
    writer.begin_array();
    write_value(writer, value.first);
    write_value(writer, value.second);
    writer.end_array();
  } else if constexpr (detail::Map<T>) {
    detail::write_map(writer, value);
  } else {
    writer.begin_array();
    for (const auto& element : value) write_value(writer, element);
    writer.end_array();
  }
}

/// The value that comes next.
template <class T>
Read<T> read_next(Reader& reader) {
  T value{};
  TRY(read_value(reader, value));
  return value;
}

/// Appends `value` to the open object, under the name that its record's table gives the member at `POINTER`.
template <auto POINTER>
void write_field(Writer& writer, const typename detail::Pointee<decltype(POINTER)>::Value& value) {
  constexpr std::string_view NAME = detail::name_in_table(POINTER);
  static_assert(!NAME.empty(), "the table has no such member");
  writer.name(NAME);
  write_value(writer, value);
}

/// The one value that `text` holds.
template <class T>
Read<T> read(std::string_view text, Dialect dialect = Dialect::File) {
  Reader reader(text, dialect);
  T value = TRY(read_next<T>(reader));
  TRY(reader.finish());
  return value;
}

/// The JSON text of one member of an object, to `read` as whatever it should be; the last if there are
/// several. Nothing when the member is absent or `object` is a value of another type.
Read<std::optional<std::string_view>> find_member(std::string_view object, std::string_view name);

/// Fails only for a path that is not UTF-8.
template <class T>
Result<SecretString> write(const T& value, Layout layout = Layout::Compact) {
  Writer writer(layout);
  write_value(writer, value);
  return std::move(writer).finish();
}

}  // namespace platform::json
