/*
 * Walks from a seed down a path of child indexes to one secret key by HMAC-SHA512. Each step
 * yields a key and a chain code and the next step needs both, so the steps run strictly in path
 * order. The first step that fails ends the walk, an empty path gives the master key, and the last
 * chain code is dropped.
 */
#include "wallet/keys/bip32.h"

#include "platform/crypto/hash.h"

namespace brimlet::keys::bip32 {
namespace {

using platform::SecretKey;

constexpr std::string_view MASTER_TAG = "Bitcoin seed";
constexpr std::size_t HALF = 32;

struct ExtendedKey {
  SecretKey key;
  SecretArray<HALF> chain_code;
};

/// The right half of the HMAC that gave `key` is its chain code.
platform::Result<ExtendedKey> extend(const std::optional<SecretKey>& key, const SecretArray<2 * HALF>& hmac) {
  if (!key) return fail(platform::Error{"cryptographic error"});
  return ExtendedKey{*key, SecretArray<HALF>(hmac.view().last<HALF>())};
}

platform::Result<ExtendedKey> master_of(ByteView seed) {
  if (seed.size() != 16 && seed.size() != 32 && seed.size() != 64)
    return fail(platform::Error{"seed length invalid"});
  const auto hmac = platform::hmac_sha512(platform::bytes_of(MASTER_TAG), seed);
  return extend(SecretKey::from_bytes(hmac.view().first<HALF>()), hmac);
}

platform::Result<ExtendedKey> child_of(const ExtendedKey& parent, std::uint32_t index) {
  SecretBytes message;
  // Both forms end in the four index bytes, big-endian: 0x8000002C is hardened and adds 80 00 00
  // 2C. The zero byte pads the 32-byte secret to the length of a compressed public key.
  if (index >= HARDENED) {
    message.push_back(0);
    platform::append(message, parent.key.bytes());
  } else {
    platform::append(message, parent.key.public_key());
  }
  for (const int shift : {24, 16, 8, 0}) message.push_back(static_cast<std::uint8_t>(index >> shift));

  const auto hmac = platform::hmac_sha512(parent.chain_code, message);
  return extend(parent.key.tweak_add(hmac.view().first<HALF>()), hmac);
}

}  // namespace

platform::Result<SecretKey> derive(ByteView seed, std::initializer_list<std::uint32_t> path) {
  ExtendedKey node = TRY(master_of(seed));
  for (const std::uint32_t index : path) node = TRY(child_of(node, index));
  return node.key;
}

}  // namespace brimlet::keys::bip32
