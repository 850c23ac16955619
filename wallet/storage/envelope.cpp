#include "wallet/storage/envelope.h"

#include <cerrno>

#include "platform/codec/base64.h"
#include "platform/crypto/aead.h"
#include "platform/crypto/kdf.h"
#include "platform/crypto/random.h"
#include "platform/json/json.h"
#include "wallet/storage/disk.h"
#include "wallet/storage/json_names.h"

namespace brimlet::storage {

struct FileRepr : WalletFileHeader {
  std::string ciphertext;  ///< In Base64, with its tag.
};

// clang-format off
constexpr auto json_table(json::For<KdfParams> /*tag*/) {
  using R = KdfParams;
  return json::record("KdfParams",
                      json::member("alg", &R::alg),
                      json::member("m_cost_kib", &R::m_cost_kib),
                      json::member("t_cost", &R::t_cost),
                      json::member("p_cost", &R::p_cost),
                      json::member("salt", &R::salt));
}

constexpr auto json_table(json::For<WalletFileHeader> /*tag*/) {
  using R = WalletFileHeader;
  return json::record("WalletFileHeader",
                      json::member("format", &R::format),
                      json::member("version", &R::version),
                      json::member("network", &R::network),
                      json::member("kdf", &R::kdf),
                      json::member("nonce", &R::nonce));
}
// clang-format on

constexpr auto json_table(json::For<FileRepr> /*tag*/) {
  return json::derived_record<WalletFileHeader>("FileRepr",
                                                json::member("ciphertext", &FileRepr::ciphertext));
}

namespace {

using error::CorruptWalletFile;
using platform::AeadKey;
using platform::AeadNonce;
using platform::Argon2Costs;
using platform::bytes_of;
using platform::from_base64;
using platform::to_base64;

constexpr const char* FORMAT = "brimlet-wallet";
constexpr std::uint32_t OLDEST_VERSION = 1;

constexpr const char* KDF_NAME = "argon2id";
constexpr std::size_t SALT_BYTES = 16;
constexpr Argon2Costs WRITTEN_COSTS{.memory_kib = 64 * 1024, .passes = 3, .lanes = 1};
constexpr std::uint32_t LEAST_MEMORY_KIB = 8 * 1024;
/// The costs are used before anything can vouch for them, so a hostile file could ask for terabytes or years.
constexpr Argon2Costs HIGHEST_COSTS{.memory_kib = 1024 * 1024, .passes = 64, .lanes = 64};

constexpr std::uint64_t ARGON2_LEAST_KIB_A_LANE = 8;
constexpr std::uint32_t ARGON2_MOST_LANES = 0xFF'FFFF;

Result<void> check_costs(const Argon2Costs& costs) {
  if (costs.memory_kib < ARGON2_LEAST_KIB_A_LANE * costs.lanes)
    return fail(CorruptWalletFile{"memory cost is too small"});
  if (costs.lanes == 0) return fail(CorruptWalletFile{"not enough threads"});
  if (costs.lanes > ARGON2_MOST_LANES) return fail(CorruptWalletFile{"too many threads"});
  if (costs.memory_kib > HIGHEST_COSTS.memory_kib || costs.passes > HIGHEST_COSTS.passes ||
      costs.lanes > HIGHEST_COSTS.lanes)
    return fail(CorruptWalletFile{"kdf parameters too costly"});
  return {};
}

KdfParams fresh_kdf_params() {
  return {.alg = KDF_NAME,
          .m_cost_kib = WRITTEN_COSTS.memory_kib,
          .t_cost = WRITTEN_COSTS.passes,
          .p_cost = WRITTEN_COSTS.lanes,
          .salt = to_base64(platform::random_bytes<SALT_BYTES>())};
}

Result<FileRepr> read_envelope(const Path& path) {
  const platform::IoResult<Bytes> content = platform::read_file(path);
  if (!content && content.error().os_code == ENOENT)
    return fail(error::FileNotFound{platform::display_path(path)});
  if (!content) return fail(content.error());
  json::Read<FileRepr> file = json::read<FileRepr>(platform::text_of(*content));
  if (!file) return fail(CorruptWalletFile{file.error().fmt()});
  return std::move(*file);
}

std::optional<AeadNonce> decode_nonce(std::string_view text) {
  const std::optional<Bytes> bytes = from_base64(text);
  return bytes ? platform::to_array<sizeof(AeadNonce)>(*bytes) : std::nullopt;
}

}  // namespace

Result<AeadKey> derive_wallet_key(const SecretString& passphrase, const KdfParams& kdf) {
  const Argon2Costs costs{.memory_kib = kdf.m_cost_kib, .passes = kdf.t_cost, .lanes = kdf.p_cost};
  if (kdf.alg != KDF_NAME) return fail(CorruptWalletFile{"unknown kdf " + kdf.alg});
  if (costs.memory_kib < LEAST_MEMORY_KIB || costs.passes == 0)
    return fail(CorruptWalletFile{"kdf parameters too weak"});
  const Bytes salt = TRY_OR(from_base64(kdf.salt), CorruptWalletFile{"bad salt"});
  TRY(check_costs(costs));
  const platform::Result<AeadKey> key = platform::argon2id(passphrase.bytes(), salt, costs);
  if (!key) return fail(error::Internal{key.error().message});
  return *key;
}

std::string header_aad(const WalletFileHeader& header) { return std::string(json::write(header)->view()); }

Result<SealingKey> fresh_sealing_key(const SecretString& passphrase) {
  SealingKey sealing{.kdf = fresh_kdf_params()};
  sealing.key = TRY(derive_wallet_key(passphrase, sealing.kdf));
  return sealing;
}

Result<void> write_encrypted(const Path& path, Network network, const SecretString& passphrase,
                             ByteView body) {
  return write_encrypted(path, network, TRY(fresh_sealing_key(passphrase)), body);
}

Result<void> write_encrypted(const Path& path, Network network, SealingKey sealing, ByteView body) {
  return atomic_write(path, TRY(seal(network, std::move(sealing), body)).bytes());
}

Result<SecretString> seal(Network network, SealingKey sealing, ByteView body) {
  const AeadNonce nonce = platform::random_bytes<sizeof(AeadNonce)>();
  const WalletFileHeader header{FORMAT, WALLET_FILE_VERSION, network, std::move(sealing.kdf),
                                to_base64(nonce)};
  const Bytes ciphertext =
      TRY_OR(platform::aead_encrypt(sealing.key, nonce, body, bytes_of(header_aad(header))),
             error::Internal{"encryption failed"});
  const FileRepr file{header, to_base64(ciphertext)};
  return std::move(*json::write(file, json::Layout::Pretty));
}

Result<DecryptedWallet> read_encrypted_versioned(const Path& path, const SecretString& passphrase) {
  const FileRepr file = TRY(read_envelope(path));
  if (file.format != FORMAT) return fail(CorruptWalletFile{"not a brimlet-wallet file"});
  if (file.version < OLDEST_VERSION || file.version > WALLET_FILE_VERSION)
    return fail(error::UnsupportedWalletVersion{file.version});
  const AeadNonce nonce = TRY_OR(decode_nonce(file.nonce), CorruptWalletFile{"bad nonce"});
  const Bytes ciphertext = TRY_OR(from_base64(file.ciphertext), CorruptWalletFile{"bad ciphertext"});
  const AeadKey key = TRY(derive_wallet_key(passphrase, file.kdf));
  SecretBytes body = TRY_OR(platform::aead_decrypt(key, nonce, ciphertext, bytes_of(header_aad(file))),
                            error::WrongPassphrase{});
  return DecryptedWallet{file.version, file.network, std::move(body)};
}

}  // namespace brimlet::storage
