/*
 * Turns a wallet error into its stable code and its English message. The index of the variant
 * picks the row of the catalogue, so the rows and the variant's list of types must change
 * together. For a message, the payload is visited, its fields are put into the row's text in the
 * order of their declaration, and the result is made valid UTF-8.
 */
#include "wallet/error.h"

#include <fmt/core.h>

#include <iterator>

#include "platform/text.h"

namespace brimlet::error {
namespace {

struct Entry {
  std::string_view code;
  std::string_view message;
};

// Each message needs no more placeholders than its payload has fields. The texts are formatted at
// run time, so one too many throws only when that message is built.
constexpr Entry CATALOGUE[] = {
    {"WrongPassphrase", "wrong passphrase (or the wallet file was modified)"},
    {"FileExists", "wallet file already exists: {}"},
    {"WalletInUse", "wallet is open in another program (GUI or CLI): {}"},
    {"FileNotFound", "wallet file not found: {}"},
    {"CorruptWalletFile", "wallet file is corrupt: {}"},
    {"UnsupportedWalletVersion", "unsupported wallet file version {}"},
    {"InvalidSeedPhrase", "invalid seed phrase: {}"},
    {"InvalidKey", "invalid key: {}"},
    {"InvalidAddress", "invalid address: {}"},
    {"ShieldedNotSupported", "shielded addresses are not supported by this transparent-only wallet: {}"},
    {"WrongNetwork", "address is for {}, but this wallet is on {}"},
    {"MainnetNotSupported", "Mainnet is not supported yet: its SLIP-44 coin type is not decided"},
    {"InvalidAmount", "invalid amount: {}"},
    {"AmountBelowDust", "amount {} zats is below the dust threshold of {} zats"},
    {"InsufficientFunds", "insufficient funds: need {} zats, spendable {} zats"},
    {"FeeCapExceeded", "fee {} zats exceeds the safety cap of {} zats"},
    {"TooManyInputs", "too many inputs; at most {} per transaction (sweep again for the rest)"},
    {"PreviewStale", "preview is stale: {}; preview again"},
    {"NodeUnreachable", "node unreachable: {}"},
    {"NodeBusy", "node busy: {}"},
    {"TooLarge", "transaction too large for this node: {}"},
    {"InvalidNodeUrl", "node URL must use https (http only on 127.0.0.1/localhost/[::1]): {}"},
    {"NoPublicNode", "there is no public node for {} yet; use your own node"},
    {"NotSynced", "not ready to send: {}"},
    {"CookieUnreadable", "cannot read RPC cookie: {}"},
    {"NodeNetworkMismatch", "node is on chain '{}', wallet is {}"},
    {"NonLoopbackRpc", "RPC URL must be a loopback address (127.0.0.1/localhost/[::1]): {}"},
    {"Rpc", "node RPC error {}: {}"},
    {"ParamsDownload", "could not get the Sapling parameters: {}"},
    {"Io", "I/O error: {}"},
    {"Refused", "refused: {}"},
    {"ShieldedOnly", "{}"},
    {"OrchardOnly", "{}"},
    {"WatchOnly", "watch-only wallet: {}"},
    {"Internal", "internal error: {}"},
};
// Catches a missing or surplus row, but not two rows in the wrong order.
static_assert(std::size(CATALOGUE) == std::variant_size_v<WalletError::Variant>);

// Being no template, this overload wins for a Network, which is shown by name. Other fields go
// through the template below unchanged.
std::string_view shown(Network network) { return name_of(network); }

template <class Field>
Field shown(const Field& field) {
  return field;
}

/// Fills `message` with the payload's fields, of which there are at most two, in their order.
template <class Payload>
std::string fill(std::string_view message, const Payload& payload) {
  // Empty payloads come first because the bindings below need a field. The next test asks whether
  // the payload can be built from two initializers, which a struct with one field cannot.
  // WrongNetwork takes that branch, with found in the first placeholder and wallet in the second.
  // A third field would pass the test but fail to compile at the binding.
  if constexpr (std::is_empty_v<Payload>) {
    return std::string(message);
  } else if constexpr (requires { Payload{{}, {}}; }) {
    const auto& [first, second] = payload;
    return fmt::format(fmt::runtime(message), shown(first), shown(second));
  } else {
    const auto& [only] = payload;
    return fmt::format(fmt::runtime(message), shown(only));
  }
}

}  // namespace

// Only the message of the I/O failure is kept, as the text of Io.
WalletError::WalletError(platform::IoError failure) : variant_(Io{std::move(failure.message)}) {}
WalletError::WalletError(const WalletError& other) = default;
WalletError::WalletError(WalletError&& other) noexcept = default;
WalletError& WalletError::operator=(const WalletError& other) = default;
WalletError& WalletError::operator=(WalletError&& other) noexcept = default;
WalletError::~WalletError() = default;

std::string_view WalletError::code() const { return CATALOGUE[variant_.index()].code; }

std::string WalletError::fmt() const {
  const std::string_view message = CATALOGUE[variant_.index()].message;
  // A path need not be UTF-8, and the message must be.
  return platform::utf8_lossy(
      std::visit([&](const auto& payload) { return fill(message, payload); }, variant_));
}

}  // namespace brimlet::error
