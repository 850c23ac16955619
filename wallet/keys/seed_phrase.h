#pragma once

#include <string_view>
#include <vector>

#include "wallet/error.h"

namespace brimlet::keys {

/// What every spending key of a wallet is derived from.
using Seed = SecretArray<64>;

/// A valid English recovery phrase (BIP 39), in lower case and with single spaces.
class SeedPhrase {
 public:
  /// 24 new words.
  static SeedPhrase generate();

  /// Takes 12, 15, 18, 21 or 24 words in any letter case and with any spacing.
  static Result<SeedPhrase> parse(std::string_view text);

  const SecretString& text() const { return text_; }
  std::vector<SecretString> words() const;

  /// The seed under the empty BIP 39 passphrase.
  Seed to_seed() const;

  friend bool operator==(const SeedPhrase&, const SeedPhrase&) = default;

 private:
  explicit SeedPhrase(SecretString text) : text_(std::move(text)) {}

  SecretString text_;
};

}  // namespace brimlet::keys
