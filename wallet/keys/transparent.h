// Keys and addresses of the transparent pool.
#pragma once

#include <string>
#include <string_view>

#include "platform/crypto/ecdsa.h"
#include "platform/crypto/hash.h"
#include "wallet/error.h"
#include "zcash/pools/keys.h"
#include "zcash/script.h"

namespace brimlet::keys {

using platform::Hash160;
using platform::hash160;
using platform::PublicKey;
using platform::SecretKey;
using zcash::Scope;
using zcash::TransparentAddress;

/// The key at m/44'/coin'/0'/scope/index.
Result<SecretKey> derive_secret(Network network, ByteView seed, Scope scope, std::uint32_t index);

inline PublicKey pubkey_of(const SecretKey& secret) { return secret.public_key(); }

std::string encode_transparent(Network network, const TransparentAddress& address);
std::string encode_p2pkh(Network network, const Hash160& key_hash);

/// The P2PKH address of the key's compressed public key.
std::string address_of(Network network, const SecretKey& secret);

/// Reads a transparent address as a user typed it. One of the coin's shielded addresses is refused with
/// `ShieldedNotSupported`.
Result<TransparentAddress> parse_destination(Network network, std::string_view text);

/// Reads a compressed private key in the wallet import format. No error repeats the text.
Result<SecretKey> parse_wif(Network network, std::string_view text);

}  // namespace brimlet::keys
