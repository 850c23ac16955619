// The one error type of the wallet library: `return fail(error::PreviewStale{"it expired"});`
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "wallet/protocol/network.h"
#include "wallet/protocol/prelude.h"

namespace brimlet::error {

// clang-format off
struct WrongPassphrase {};
struct FileExists { std::string path; };
struct WalletInUse { std::string path; };
struct FileNotFound { std::string path; };
struct CorruptWalletFile { std::string text; };
struct UnsupportedWalletVersion { std::uint32_t version; };
struct InvalidSeedPhrase { std::string text; };
struct InvalidKey { std::string text; };
struct InvalidAddress { std::string text; };
struct ShieldedNotSupported { std::string text; };
struct WrongNetwork { std::string found; Network wallet; };
struct MainnetNotSupported {};
struct InvalidAmount { std::string text; };
struct AmountBelowDust { std::uint64_t amount; std::uint64_t threshold; };
struct InsufficientFunds { std::uint64_t needed; std::uint64_t spendable; };
struct FeeCapExceeded { std::uint64_t fee; std::uint64_t cap; };
struct TooManyInputs { std::uint64_t most; };
struct PreviewStale { std::string text; };
struct NodeUnreachable { std::string text; };
struct NodeBusy { std::string text; };
struct TooLarge { std::string text; };
struct InvalidNodeUrl { std::string text; };
struct NoPublicNode { Network network; };
struct NotSynced { std::string text; };
struct CookieUnreadable { std::string text; };
struct NodeNetworkMismatch { std::string chain; Network wallet; };
struct NonLoopbackRpc { std::string text; };
struct Rpc { std::int64_t code; std::string message; };
struct ParamsDownload { std::string text; };
struct Io { std::string text; };
struct Refused { std::string text; };
struct ShieldedOnly { std::string text; };
struct OrchardOnly { std::string text; };
struct WatchOnly { std::string text; };
struct Internal { std::string text; };
// clang-format on

class WalletError {
 public:
  /// In the order of the catalogue in error.cpp.
  using Variant =
      std::variant<WrongPassphrase, FileExists, WalletInUse, FileNotFound, CorruptWalletFile,
                   UnsupportedWalletVersion, InvalidSeedPhrase, InvalidKey, InvalidAddress,
                   ShieldedNotSupported, WrongNetwork, MainnetNotSupported, InvalidAmount, AmountBelowDust,
                   InsufficientFunds, FeeCapExceeded, TooManyInputs, PreviewStale, NodeUnreachable, NodeBusy,
                   TooLarge, InvalidNodeUrl, NoPublicNode, NotSynced, CookieUnreadable, NodeNetworkMismatch,
                   NonLoopbackRpc, Rpc, ParamsDownload, Io, Refused, ShieldedOnly, OrchardOnly, WatchOnly,
                   Internal>;

  template <class Payload>
    requires std::is_aggregate_v<Payload> && std::is_constructible_v<Variant, Payload>
  WalletError(Payload payload) : variant_(std::move(payload)) {}
  /// Every I/O error that its caller has no better variant for is `Io`.
  WalletError(platform::IoError failure);

  // Out of line: inlined, 35 cases each would be compiled into every function that returns a result.
  WalletError(const WalletError& other);
  WalletError(WalletError&& other) noexcept;
  WalletError& operator=(const WalletError& other);
  WalletError& operator=(WalletError&& other) noexcept;
  ~WalletError();

  template <class Payload>
  bool is() const {
    return std::holds_alternative<Payload>(variant_);
  }

  /// The payload when the error is of that variant, else null.
  template <class Payload>
  const Payload* as() const {
    return std::get_if<Payload>(&variant_);
  }

  /// The variant's name: the stable code that stands in the log.
  std::string_view code() const;
  /// The English message.
  std::string fmt() const;

 private:
  Variant variant_;
};

}  // namespace brimlet::error

namespace brimlet {

using error::WalletError;

template <class T>
using Result = platform::Result<T, WalletError>;

}  // namespace brimlet
