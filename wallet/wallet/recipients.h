// From what a user typed to the receiver that is paid.
#pragma once

#include <string>
#include <string_view>

#include "wallet/shield/recipient.h"
#include "wallet/wallet/era.h"

namespace brimlet::wallet {

/// Recognises a Sapling, unified or transparent address, and refuses the kinds that the era has closed. An
/// empty memo is none.
Result<Recipient> resolve_recipient(const Era& era, std::string_view typed, std::string_view memo);

/// Until Orchard opens, a unified address is paid at its Sapling receiver. This is a step of its own because
/// it has to wait until the wallet knows the node's height.
Result<Recipient> choose_receiver(const Era& era, Recipient recipient);

/// Whether the text is a Sapling address, or a unified one with a shielded receiver.
bool is_shielded_address(Network network, std::string_view typed);

/// The whole memo field in hex.
Result<std::string> memo_hex(std::string_view memo);

}  // namespace brimlet::wallet
