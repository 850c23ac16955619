/*
 * Words failures and notices for the user. `user_message` takes the sentence that `text_for`
 * chooses by the kind of failure and capitalises it, unless it opens with something that looks
 * like an identifier. The other messages are built directly, with block heights grouped by
 * `group_thousands`.
 */
#include "src/app/sentences.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/text.h"
#include "wallet/amount.h"

namespace brimlet::commands {
namespace {

// The kinds are tested in turn and the first match answers. `as` is used where the sentence needs
// the failure's figures or text, `is` where the kind is enough. A kind with no sentence here falls
// through to its own `fmt()` text.
std::string text_for(const WalletError& failure) {
  if (failure.is<error::WalletInUse>())
    return "This wallet is open in another program (another Brimlet Wallet window or the brimlet-wallet "
           "command line). Close it there, then try again.";
  if (failure.is<error::InvalidSeedPhrase>())
    return "That is not a valid recovery phrase. Check the words and their order.";
  if (const auto* dust = failure.as<error::AmountBelowDust>())
    return fmt::format("Amount is too small to send; the minimum is {} BLT.", format_blt(dust->threshold));
  if (const auto* funds = failure.as<error::InsufficientFunds>())
    return fmt::format(
        "Not enough spendable funds: this needs {} BLT including the fee, {} BLT is spendable.",
        format_blt(funds->needed), format_blt(funds->spendable));
  if (const auto* excess = failure.as<error::FeeCapExceeded>())
    return fmt::format("The fee would be {} BLT, above the {} BLT safety cap. Nothing was sent.",
                       format_blt(excess->fee), format_blt(excess->cap));
  if (failure.is<error::NodeUnreachable>()) return "Could not reach the node. " + failure.fmt();
  if (failure.is<error::NodeBusy>())
    return "The public node is busy right now (it limits how often one computer may ask). The wallet retries "
           "by itself; try again in a minute.";
  if (const auto* reason = failure.as<error::NotSynced>())
    return fmt::format(
        "Not ready to send yet: {}. Sending opens once the wallet has caught up with the node; the status at "
        "the bottom left shows how far it is.",
        reason->text);
  if (failure.is<error::ParamsDownload>())
    return "Could not download the Sapling parameters (about 50 MB, needed once to sign shielded "
           "transactions). Check the internet connection and try again. Nothing was sent.";
  if (const auto* reason = failure.as<error::Refused>()) return reason->text;
  return failure.fmt();
}

/// An address, a key or a transaction id.
bool starts_with_identifier(std::string_view text) {
  // Measures the run of letters and digits at the start. When the whole text is such a run the
  // search gives `npos`, and the minimum turns that into the text's length; "abc: bad" measures 3.
  return std::min(text.find_first_not_of(LETTERS_AND_DIGITS), text.size()) >= SHORTEST_IDENTIFIER;
}

}  // namespace

std::string user_message(const WalletError& failure) {
  // The choice below matters for texts that come from the failure itself: the sentences written
  // out in `text_for` already start with a capital.
  std::string text = text_for(failure);
  // What the user typed is quoted as it stands: a capital would make another address of it.
  return starts_with_identifier(text) ? text : platform::upper_case_first(text);
}

std::string unrecordable_wallet_message(const platform::Path& wallet) {
  // `wallet` is the path of the file; the message names the folder that holds it.
  return fmt::format(
      "The wallet folder {} has a name that is not UTF-8 text, and the settings cannot record that a wallet "
      "there has been checked. Nothing was written. Use a wallet folder whose whole path is UTF-8 text.",
      platform::display_path(wallet.parent_path()));
}

std::string group_thousands(std::uint64_t number) {
  std::string text = std::to_string(number);
  // Works from the right, so an inserted comma does not shift the places still to come. 1234567
  // becomes "1234,567" with `end` at 4, then "1,234,567" with `end` at 1. Stopping at 3 keeps 123
  // free of a leading comma.
  for (std::size_t end = text.size(); end > 3; end -= 3) text.insert(end - 3, 1, ',');
  return text;
}

std::string unchained_block_message(std::uint32_t height) {
  return fmt::format(
      "Block {} from the node does not continue the chain that the wallet has scanned. The node may be "
      "faulty or still switching chains; the wallet tries again by itself.",
      group_thousands(height));
}

}  // namespace brimlet::commands
