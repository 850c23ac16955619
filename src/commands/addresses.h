// The addresses that the wallet shows to payers, and the import of another.
#pragma once

#include "src/commands/frame.h"
#include "src/qr.h"

namespace brimlet::commands {

// From the snapshot, so they answer while the wallet is busy.
Outcome<qr::QrPayload> receive_address(AppState& state);
Outcome<qr::QrPayload> receive_shielded_address(AppState& state);
Outcome<qr::QrPayload> receive_unified_address(AppState& state);

// The two shielded kinds move on together.
Outcome<qr::QrPayload> receive_new_address(AppState& state);
Outcome<qr::QrPayload> receive_new_shielded_address(AppState& state);
Outcome<qr::QrPayload> receive_new_unified_address(AppState& state);

/// Answers the key's transparent address.
Outcome<std::string> import_key_blocking(AppState& state, const SecretString& wif);

}  // namespace brimlet::commands
