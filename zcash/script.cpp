/*
 * Builds the two standard transparent output scripts and the input script that spends the first,
 * and recognizes an output script by building it again. Recognition and construction share the
 * same writers, so the two cannot disagree on a template.
 */
#include "zcash/script.h"

#include "zcash/byte_io.h"
#include "zcash/digest.h"

namespace zcash {
namespace {

constexpr std::uint8_t PUSH_HASH = sizeof(Hash160);
constexpr std::uint8_t MAX_DIRECT_PUSH = 0x4B;  ///< Up to here the opcode of a push is its length.
constexpr std::uint8_t OP_DUP = 0x76;
constexpr std::uint8_t OP_EQUAL = 0x87;
constexpr std::uint8_t OP_EQUALVERIFY = 0x88;
constexpr std::uint8_t OP_HASH160 = 0xA9;
constexpr std::uint8_t OP_CHECKSIG = 0xAC;

}  // namespace

std::optional<TransparentAddress> TransparentAddress::from_script(ByteView script) {
  // The hash is cut from where the kind would have it, after 3 bytes or 2. The script rebuilt
  // around it must match whole, so extra bytes at the end are refused.
  for (const auto& [kind, hash_offset] : {std::pair{Kind::PublicKeyHash, 3U}, {Kind::ScriptHash, 2U}}) {
    if (script.size() < hash_offset + sizeof(Hash160)) continue;
    TransparentAddress address{.kind = kind};
    std::copy_n(script.begin() + hash_offset, sizeof(Hash160), address.hash.begin());
    if (std::ranges::equal(address.script(), script)) return address;
  }
  return std::nullopt;
}

Bytes TransparentAddress::script() const {
  if (kind == Kind::PublicKeyHash) return p2pkh_script(hash);
  return ByteWriter().write(OP_HASH160, PUSH_HASH, hash, OP_EQUAL).finish();
}

Bytes p2pkh_script(const Hash160& public_key_hash) {
  return ByteWriter()
      .write(OP_DUP, OP_HASH160, PUSH_HASH, public_key_hash, OP_EQUALVERIFY, OP_CHECKSIG)
      .finish();
}

Bytes p2pkh_input_script(ByteView der_signature, ByteView public_key) {
  const Bytes signature = ByteWriter().write(der_signature, SIGHASH_ALL).finish();
  // `blob` puts the length before the bytes, and that byte works as a push opcode only up to 75.
  invariant(std::max(signature.size(), public_key.size()) <= MAX_DIRECT_PUSH,
            "a signature or key is too long");
  return ByteWriter().blob(signature).blob(public_key).finish();
}

}  // namespace zcash
