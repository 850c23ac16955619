// The wallet file: a readable JSON header around the body, which is encrypted under the passphrase.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "wallet/error.h"
#include "wallet/folders.h"

namespace brimlet::storage {

/// The version that is written. Version 1 has the same envelope and is still read.
inline constexpr std::uint32_t WALLET_FILE_VERSION = 2;

struct KdfParams {
  std::string alg;
  std::uint32_t m_cost_kib = 0;
  std::uint32_t t_cost = 0;
  std::uint32_t p_cost = 0;
  std::string salt;  ///< In Base64.
};

struct WalletFileHeader {
  std::string format;
  std::uint32_t version = 0;
  Network network = Network::Testnet;
  KdfParams kdf;
  std::string nonce;  ///< In Base64.
};

struct DecryptedWallet {
  std::uint32_t version;
  Network network;
  SecretBytes body;
};

/// The key of one write, under the costs that are written and a salt of its own.
struct SealingKey {
  KdfParams kdf;
  SecretArray<32> key;
};

/// Seconds of work, which a caller may do ahead of the write that takes it.
Result<SealingKey> fresh_sealing_key(const SecretString& passphrase);

/// Replaces the file crash-safely, with a fresh salt and nonce.
Result<void> write_encrypted(const Path& path, Network network, const SecretString& passphrase,
                             ByteView body);
/// The same under a key made for this write alone, which it uses up.
Result<void> write_encrypted(const Path& path, Network network, SealingKey sealing, ByteView body);
/// Encrypts `body` where it stands, leaving the ciphertext there, and writes the file beside `path`, for
/// `platform::put_in_place`; answers that file. Makes no copy of the whole body, in any form.
Result<Path> write_sealed_beside(const Path& path, std::string_view tag, Network network, SealingKey sealing,
                                 std::span<std::uint8_t> body);

/// An edited header or ciphertext cannot be told from a wrong passphrase: each is WrongPassphrase.
Result<DecryptedWallet> read_encrypted_versioned(const Path& path, const SecretString& passphrase);

/// Refuses costs that are too weak or too high before it takes any memory.
Result<SecretArray<32>> derive_wallet_key(const SecretString& passphrase, const KdfParams& kdf);

/// The associated data that binds the header to the ciphertext. It is made from the values, so the layout of
/// the file's text does not matter.
std::string header_aad(const WalletFileHeader& header);

}  // namespace brimlet::storage
