// The memo field of a shielded output and what it means (ZIP 302).
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "wallet/protocol/prelude.h"
#include "zcash/pools/pools.h"

namespace brimlet::memo {

using zcash::MEMO_SIZE;

struct Memo;

/// The protocol's field, with the ways to fill it.
struct MemoBytes {
  zcash::MemoBytes bytes{};

  static MemoBytes from(const Memo& memo);
  /// `start` followed by zeros; nothing when it is longer than the field.
  static std::optional<MemoBytes> padded(ByteView start);

  friend bool operator==(const MemoBytes&, const MemoBytes&) = default;
};

struct Utf8Error {
  std::size_t valid_up_to;
};

struct Memo {
  struct Empty {};
  struct Text {
    std::string text;  ///< UTF-8, at most MEMO_SIZE bytes.
  };
  struct Reserved {
    MemoBytes field;
  };
  struct Opaque {
    ByteArray<MEMO_SIZE - 1> data;
  };

  std::variant<Empty, Text, Reserved, Opaque> form;

  /// Fails only for a text memo that is not UTF-8.
  static platform::Result<Memo, Utf8Error> try_from(const MemoBytes& field);
};

}  // namespace brimlet::memo
