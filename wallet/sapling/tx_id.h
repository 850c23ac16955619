// A scanned transaction's id, as the wallet's records hold it.
#pragma once

#include <optional>
#include <string>

#include "zcash/transaction.h"

namespace brimlet::sapling {

/// Works out the id of a transaction. The scan takes it as an argument, so that a test can count the times.
using IdOf = zcash::TxId (*)(const zcash::Transaction&);

/// Hashes the transaction the first time that a record asks for its id, and gives every later record of it
/// the same text. A transaction that concerns the wallet in no way is never hashed.
class LazyTxId {
 public:
  explicit LazyTxId(const zcash::Transaction& tx, IdOf id_of = zcash::id_of) : tx_(tx), id_of_(id_of) {}

  const std::string& text() {
    if (!text_) text_ = id_of_(tx_).fmt();
    return *text_;
  }

 private:
  const zcash::Transaction& tx_;
  IdOf id_of_;
  std::optional<std::string> text_;
};

}  // namespace brimlet::sapling
