// Above the wallet library a failure is a finished English sentence, which the pages show as it is.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"
#include "wallet/error.h"

namespace brimlet {

/// A value, or the sentence that says why there is none.
template <class T>
using Outcome = platform::Result<T>;

inline auto refuse(std::string_view sentence) { return fail(platform::Error{std::string(sentence)}); }

}  // namespace brimlet

namespace brimlet::commands {

/// The wallet page compares an answer with this very text, and leaves for the start page.
inline constexpr std::string_view WALLET_LOCKED = "The wallet is locked.";
/// What the user is told of a panic.
inline constexpr std::string_view INTERNAL_ERROR = "Internal error.";

/// Addresses, keys and transaction ids are runs of these, at least this long; no English word is.
inline constexpr std::string_view LETTERS_AND_DIGITS =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::size_t SHORTEST_IDENTIFIER = 25;

std::string user_message(const WalletError& failure);

/// Why no wallet is made, restored or checked at `wallet`, whose path is not UTF-8.
std::string unrecordable_wallet_message(const platform::Path& wallet);

/// "1,234,567"
std::string group_thousands(std::uint64_t number);

/// Why the scan stands still: the node keeps offering, after the scanned chain, a block of another one.
std::string unchained_block_message(std::uint32_t height);

/// `result` with its failure put into the user's words.
template <class T>
Outcome<T> explained(Result<T> result) {
  return std::move(result).map_error(
      [](const WalletError& failure) { return platform::Error{user_message(failure)}; });
}

}  // namespace brimlet::commands
