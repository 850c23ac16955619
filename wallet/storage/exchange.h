// Records that other programs keep in a wallet file. This one only carries them from one save to the next.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brimlet::exchange {

// The underlying type is fixed at one byte; Sapling is the zero value and the default of an entry.
enum class BookEntryKind : std::uint8_t { Sapling, Unified };

struct BookEntry {
  std::uint64_t index = 0;
  BookEntryKind kind = BookEntryKind::Sapling;
  std::string address;
  // No label and an empty label are different values, and compare as unequal.
  std::optional<std::string> label;
  std::uint64_t created = 0;
  std::uint32_t created_height = 0;

  bool operator==(const BookEntry&) const = default;
};

struct Payment {
  std::string to;
  std::uint64_t amount = 0;
  std::optional<std::string> memo;

  // Compares every member, so one added later counts without a change here.
  bool operator==(const Payment&) const = default;
};

struct SendRecord {
  std::string request_id;
  std::string txid;
  // Order is part of equality: the same payments in another sequence make a different record.
  std::vector<Payment> payments;
  bool shield = false;
  std::uint64_t fee = 0;
  std::uint32_t expiry_height = 0;
  std::uint64_t created = 0;
  std::string raw_hex;
  std::optional<std::string> rejected;

  bool operator==(const SendRecord&) const = default;
};

struct ExchangeData {
  std::vector<BookEntry> addresses;
  // Iterates in key order, whatever the order of insertion.
  std::map<std::string, SendRecord> sends;

  bool operator==(const ExchangeData&) const = default;
};

}  // namespace brimlet::exchange
