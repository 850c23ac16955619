// The rules for reading a record, apart from the types of its members so that they are compiled once.
#pragma once

#include <span>
#include <string_view>

#include "platform/json/reader.h"

namespace platform::json {

/// One row of a table, bound to the place in a record that it fills.
struct Slot {
  std::string_view name;
  std::string_view alias;
  bool needed_in_object;
  bool needed_in_array;
  bool inherited;
  void* target;
  Read<void> (*read)(Reader& reader, void* target);
  bool filled = false;
};

Read<void> read_slots(Reader& reader, std::string_view record_name, std::span<Slot> slots);

/// A pair is an array of exactly its two values.
Read<void> read_pair_slots(Reader& reader, std::span<Slot, 2> slots);

}  // namespace platform::json
