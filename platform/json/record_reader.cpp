#include "platform/json/record_reader.h"

#include <fmt/core.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform::json {
namespace {

/// An inherited member that has been passed over.
struct Postponed {
  Slot* slot;
  std::string_view value;
};

Slot* find_slot(std::span<Slot> slots, std::string_view name) {
  const auto found = std::find_if(slots.begin(), slots.end(), [&](const Slot& slot) {
    return slot.name == name || (!slot.alias.empty() && slot.alias == name);
  });
  return found == slots.end() ? nullptr : &*found;
}

Read<void> claim(const Reader& reader, Slot& slot) {
  if (slot.filled) return reader.refuse(fmt::format("duplicate field `{}`", slot.name));
  slot.filled = true;
  return {};
}

Read<void> check_present(const Reader& reader, std::span<const Slot> slots, bool inherited) {
  for (const Slot& slot : slots) {
    if (slot.inherited == inherited && slot.needed_in_object && !slot.filled)
      return reader.refuse(fmt::format("missing field `{}`", slot.name));
  }
  return {};
}

/// Unknown names are kept only where the dialect refuses them twice.
Read<void> claim_unknown(Reader& reader, std::vector<std::string>& seen, std::string_view name) {
  if (reader.dialect() != Dialect::Document) return {};
  if (std::ranges::find(seen, name) != seen.end())
    return reader.refuse(fmt::format("duplicate field `{}`", name));
  seen.emplace_back(name);
  return {};
}

Read<std::vector<Postponed>> read_own_members(Reader& reader, std::span<Slot> slots) {
  std::vector<Postponed> postponed;
  std::vector<std::string> unknown;
  while (const auto name = TRY(reader.next_name())) {
    Slot* slot = find_slot(slots, *name);
    const bool own = slot != nullptr && !slot->inherited;
    if (own) TRY(claim(reader, *slot));
    if (slot == nullptr) TRY(claim_unknown(reader, unknown, *name));
    TRY(reader.colon());
    if (own) {
      TRY(slot->read(reader, slot->target));
    } else {
      const std::string_view value = TRY(reader.skip());
      if (slot != nullptr) postponed.push_back({slot, value});
    }
  }
  return postponed;
}

Read<void> read_object_form(Reader& reader, std::span<Slot> slots) {
  const std::vector<Postponed> postponed = TRY(read_own_members(reader, slots));
  TRY(check_present(reader, slots, /*inherited=*/false));
  for (const auto [slot, value] : postponed) {
    TRY(claim(reader, *slot));
    Reader inner(value, reader.dialect());
    if (const auto read = slot->read(inner, slot->target); !read)
      return reader.refuse(read.error().description);
  }
  return check_present(reader, slots, /*inherited=*/true);
}

Read<void> refuse_length(const Reader& reader, std::size_t length, std::string_view expected) {
  return reader.refuse(fmt::format("invalid length {}, expected {}", length, expected));
}

Read<void> end_full_array(Reader& reader, std::size_t members, std::string_view expected) {
  if (reader.dialect() != Dialect::Call) return reader.end_array();
  std::size_t length = members;
  for (; TRY(reader.next_element()); ++length) TRY(reader.skip());
  if (length > members) return refuse_length(reader, length, expected);
  return {};
}

Read<void> read_array_form(Reader& reader, std::span<Slot> slots, std::string_view expected) {
  TRY(reader.begin_array(expected));
  std::size_t position = 0;
  for (; position < slots.size() && TRY(reader.next_element()); ++position)
    TRY(slots[position].read(reader, slots[position].target));
  if (position == slots.size()) return end_full_array(reader, position, expected);
  for (; position < slots.size(); ++position) {
    if (slots[position].needed_in_array) return refuse_length(reader, position, expected);
  }
  return {};
}

}  // namespace

Read<void> read_slots(Reader& reader, std::string_view record_name, std::span<Slot> slots) {
  const bool derived =
      std::any_of(slots.begin(), slots.end(), [](const Slot& slot) { return slot.inherited; });
  if (!derived && reader.dialect() != Dialect::Document && reader.at('['))
    return read_array_form(reader, slots,
                           fmt::format("struct {} with {} elements", record_name, slots.size()));
  TRY(reader.begin_object(fmt::format("struct {}", record_name)));
  return read_object_form(reader, slots);
}

Read<void> read_pair_slots(Reader& reader, std::span<Slot, 2> slots) {
  return read_array_form(reader, slots, "a tuple of size 2");
}

}  // namespace platform::json
