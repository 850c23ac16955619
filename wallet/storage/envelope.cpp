#include "wallet/storage/envelope.h"

#include <cerrno>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <utility>

#include "platform/codec/base64.h"
#include "platform/crypto/aead.h"
#include "platform/crypto/kdf.h"
#include "platform/crypto/random.h"
#include "platform/json/json.h"
#include "platform/kept_threads.h"
#include "wallet/storage/disk.h"
#include "wallet/storage/json_names.h"

namespace brimlet::storage {

struct FileRepr : WalletFileHeader {
  std::string ciphertext;  ///< In Base64, with its tag.
};

/// A file as it is read: the ciphertext stays in the file's text.
struct FileView : WalletFileHeader {
  json::Raw ciphertext;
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

constexpr auto json_table(json::For<FileView> /*tag*/) {
  return json::derived_record<WalletFileHeader>("FileRepr",
                                                json::member("ciphertext", &FileView::ciphertext));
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

/// Of the ciphertext, encoded and written at a time: a multiple of 3, so that only the last piece is filled.
constexpr std::size_t BASE64_PIECE = 3 << 20;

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

Result<Bytes> read_whole_file(const Path& path) {
  platform::IoResult<Bytes> content = platform::read_file(path);
  if (!content && content.error().os_code == ENOENT)
    return fail(error::FileNotFound{platform::display_path(path)});
  if (!content) return fail(content.error());
  return std::move(*content);
}

/// The file's text before and after the Base64 of the ciphertext, which is written between the two in
/// pieces. The ciphertext is the last member.
std::pair<std::string, std::string> text_around_ciphertext(const WalletFileHeader& header) {
  const SecretString text = *json::write(FileRepr{header, ""}, json::Layout::Pretty);
  const std::size_t value = text.view().rfind(R"("")") + 1;
  return {std::string(text.view().substr(0, value)), std::string(text.view().substr(value))};
}

/// What `work` gives, worked out on a kept thread, or in `get` when the system gives no thread. Base64 takes
/// most of the time of a save and of an unlock, so two pieces are encoded or decoded at once; a thread for
/// each piece would come many times a save of a large wallet, each with a heap of its own. Waits for the work
/// when dropped, as what it reads is the caller's. The ciphertext is no secret.
template <class T>
class Beside {
 public:
  template <class Work>
  explicit Beside(Work work) : task_(std::make_shared<std::packaged_task<T()>>(std::move(work))) {
    result_ = task_->get_future();
    try {
      platform::run_on_kept_thread([task = task_] { (*task)(); }, [] {});
      task_.reset();
    } catch (const std::exception&) {
      // Worked out in `get`.
    }
  }
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;
  ~Beside() {
    if (!task_ && result_.valid()) result_.wait();
  }

  T get() {
    if (task_) std::exchange(task_, nullptr)->operator()();
    return result_.get();
  }

 private:
  std::shared_ptr<std::packaged_task<T()>> task_;  ///< Until it is worked out, when no thread does that.
  std::future<T> result_;
};

/// Writes the Base64 of `head` followed by `tail`, two pieces at a time, in order.
platform::IoResult<void> write_base64(const platform::File& file, ByteView head, ByteView tail) {
  const std::size_t whole = head.size() - head.size() % 3;
  const auto piece_at = [&](std::size_t at) { return head.subspan(at, std::min(BASE64_PIECE, whole - at)); };
  for (std::size_t at = 0; at < whole; at += 2 * BASE64_PIECE) {
    std::optional<Beside<std::string>> next;
    if (at + BASE64_PIECE < whole)
      next.emplace([piece = piece_at(at + BASE64_PIECE)] { return to_base64(piece); });
    TRY(file.write_all(bytes_of(to_base64(piece_at(at)))));
    if (next) TRY(file.write_all(bytes_of(next->get())));
    file.start_writeback();  // The disk works while the rest is encoded.
  }
  Bytes rest(head.begin() + static_cast<std::ptrdiff_t>(whole), head.end());
  rest.insert(rest.end(), tail.begin(), tail.end());
  return file.write_all(bytes_of(to_base64(rest)));
}

/// The file of `header` and the ciphertext `head` followed by `tail`, beside `path`.
Result<Path> write_file_beside(const Path& path, std::string_view tag, const WalletFileHeader& header,
                               ByteView head, ByteView tail) {
  const auto [before, after] = text_around_ciphertext(header);
  platform::IoResult<Path> written =
      platform::write_beside(path, tag, [&](const platform::File& file) -> platform::IoResult<void> {
        TRY(file.write_all(bytes_of(before)));
        TRY(write_base64(file, head, tail));
        return file.write_all(bytes_of(after));
      });
  if (!written) return fail(written.error());
  return std::move(*written);
}

WalletFileHeader fresh_header(Network network, KdfParams kdf, const AeadNonce& nonce) {
  return {FORMAT, WALLET_FILE_VERSION, network, std::move(kdf), to_base64(nonce)};
}

/// The Base64 text of the ciphertext as the file holds it: a view, unless it has escapes, which this program
/// never writes.
Result<std::string_view> ciphertext_text(std::string_view json_text, std::string& unescaped) {
  if (json_text.size() >= 2 && json_text.front() == '"' && json_text.back() == '"' &&
      json_text.find('\\') == std::string_view::npos)
    return json_text.substr(1, json_text.size() - 2);
  json::Read<std::string> text = json::read<std::string>(json_text);
  if (!text) return fail(CorruptWalletFile{text.error().fmt()});
  unescaped = std::move(*text);
  return std::string_view(unescaped);
}

/// Decodes two pieces at a time into one buffer, which then holds the plaintext too.
std::optional<SecretBytes> decode_base64(std::string_view text) {
  // Only the end may be filled, as a decoder of the whole text would insist.
  const std::size_t filled = text.find('=');
  if (text.size() % 4 != 0 || (filled != std::string_view::npos && filled + 2 < text.size()))
    return std::nullopt;
  SecretBytes bytes;
  bytes.reserve(text.size() / 4 * 3);
  const auto append = [&](const std::optional<Bytes>& piece) {
    if (piece) bytes.insert(bytes.end(), piece->begin(), piece->end());
    return piece.has_value();
  };
  constexpr std::size_t TEXT_PIECE = BASE64_PIECE / 3 * 4;
  for (std::size_t at = 0; at < text.size(); at += 2 * TEXT_PIECE) {
    std::optional<Beside<std::optional<Bytes>>> next;
    if (at + TEXT_PIECE < text.size())
      next.emplace([piece = text.substr(at + TEXT_PIECE, TEXT_PIECE)] { return from_base64(piece); });
    if (!append(from_base64(text.substr(at, TEXT_PIECE)))) return std::nullopt;
    if (next && !append(next->get())) return std::nullopt;
  }
  return bytes;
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
  const AeadNonce nonce = platform::random_bytes<sizeof(AeadNonce)>();
  const WalletFileHeader header = fresh_header(network, std::move(sealing.kdf), nonce);
  const Bytes ciphertext =
      TRY_OR(platform::aead_encrypt(sealing.key, nonce, body, bytes_of(header_aad(header))),
             error::Internal{"encryption failed"});
  const Path temporary = TRY(write_file_beside(path, "", header, ciphertext, {}));
  TRY(platform::put_in_place(temporary, path));
  return {};
}

Result<Path> write_sealed_beside(const Path& path, std::string_view tag, Network network, SealingKey sealing,
                                 std::span<std::uint8_t> body) {
  const AeadNonce nonce = platform::random_bytes<sizeof(AeadNonce)>();
  const WalletFileHeader header = fresh_header(network, std::move(sealing.kdf), nonce);
  const platform::AeadTag tag_of_body =
      TRY_OR(platform::aead_encrypt_in_place(sealing.key, nonce, body, bytes_of(header_aad(header))),
             error::Internal{"encryption failed"});
  return write_file_beside(path, tag, header, body, tag_of_body);
}

Result<DecryptedWallet> read_encrypted_versioned(const Path& path, const SecretString& passphrase) {
  Bytes content = TRY(read_whole_file(path));
  json::Read<FileView> read = json::read<FileView>(platform::text_of(content));
  if (!read) return fail(CorruptWalletFile{read.error().fmt()});
  const FileView& file = *read;
  if (file.format != FORMAT) return fail(CorruptWalletFile{"not a brimlet-wallet file"});
  if (file.version < OLDEST_VERSION || file.version > WALLET_FILE_VERSION)
    return fail(error::UnsupportedWalletVersion{file.version});
  const AeadNonce nonce = TRY_OR(decode_nonce(file.nonce), CorruptWalletFile{"bad nonce"});
  std::string unescaped;
  const std::string_view text = TRY(ciphertext_text(file.ciphertext.text, unescaped));
  SecretBytes body = TRY_OR(decode_base64(text), CorruptWalletFile{"bad ciphertext"});
  unescaped.clear();
  Bytes().swap(content);  // Only the decoded ciphertext is needed from here on.

  const AeadKey key = TRY(derive_wallet_key(passphrase, file.kdf));
  if (!platform::aead_decrypt_in_place(key, nonce, body, bytes_of(header_aad(file))))
    return fail(error::WrongPassphrase{});
  return DecryptedWallet{file.version, file.network, std::move(body)};
}

}  // namespace brimlet::storage
