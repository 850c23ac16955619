/*
 * Supplies Sapling's proving parameters. `load_prover` takes each file from the first folder with
 * a copy of the right digest, or else downloads it, checks it and saves it where later searches
 * look. On both ways the bytes that are hashed are the ones returned, with no second read in
 * between.
 */
#include "wallet/sapling/prover.h"

#include <fmt/core.h>

#include "build_settings.h"
#include "platform/codec/hex.h"
#include "platform/crypto/hash.h"
#include "platform/http.h"
#include "wallet/storage/disk.h"

namespace brimlet::sapling {
namespace {

constexpr std::chrono::seconds DOWNLOAD_TIMEOUT{900};
// 200 MiB, or 209,715,200 bytes, which still fits a 32-bit `int` before the conversion.
constexpr std::size_t MAX_DOWNLOAD_BYTES = 200 * 1024 * 1024;
// A lower status passes even if it is not 200; the digest check in `download_to` then decides.
constexpr int FIRST_ERROR_STATUS = 400;

template <class... Args>
auto download_failure(fmt::format_string<Args...> text, Args&&... args) {
  return fail(error::ParamsDownload{fmt::format(text, std::forward<Args>(args)...)});
}

Result<Bytes> download(const std::string& url) {
  const platform::http::Client client({.timeout = DOWNLOAD_TIMEOUT,
                                       .max_body_bytes = MAX_DOWNLOAD_BYTES,
                                       .redirects = platform::http::Redirects::HttpsOnly});
  const auto response = client.get(url);
  if (!response) return download_failure("downloading {}: {}", url, response.error().message);
  if (response->status >= FIRST_ERROR_STATUS)
    return download_failure("downloading {}: HTTP status {}", url, response->status);
  // A body can break off after a good status has arrived, hence a check of its own.
  if (response->read_error) return download_failure("reading {}: {}", url, *response->read_error);
  return Bytes(response->body.begin(), response->body.end());
}

Result<Bytes> find_or_fetch(const ParamsFile& file) {
  if (std::optional<Bytes> found = find_params(file)) return std::move(*found);
  return fetch_params(file);
}

}  // namespace

Result<zcash::SaplingParameters> load_prover() {
  const Bytes spend = TRY(find_or_fetch(SPEND_PARAMS));
  // If this one fails, a spend file that was just downloaded is already saved, and the next
  // attempt finds it.
  const Bytes output = TRY(find_or_fetch(OUTPUT_PARAMS));
  auto parameters = zcash::SaplingParameters::parse(spend, output);
  if (!parameters) return fail(error::ParamsDownload{parameters.error().message});
  return std::move(*parameters);
}

std::vector<Path> params_dirs() {
  std::vector<Path> dirs;
  if (const auto shared = folders::shared_params()) dirs.push_back(*shared);
  // `fetch_params` saves into this folder; without it in the list, each load would download the
  // files again.
  if (const auto downloaded = folders::downloaded_params()) dirs.push_back(*downloaded);
  if (const auto program = platform::program_folder())
    dirs.insert(dirs.end(), {*program, *program / "params"});
  return dirs;
}

std::optional<Bytes> find_params(const ParamsFile& file) {
  for (const Path& dir : params_dirs()) {
    auto bytes = platform::read_file(dir / file.name);
    // A missing, unreadable or altered copy only moves the search on to the next folder.
    if (bytes && blake2b_hex(*bytes) == file.digest) return std::move(*bytes);
  }
  return std::nullopt;
}

Result<Bytes> fetch_params(const ParamsFile& file) {
  // Settled before the download, so that no large transfer is made with nowhere to store it.
  const Path folder = TRY_OR(folders::downloaded_params(),
                             error::ParamsDownload{"no data directory to store the parameters in"});
  return download_to(build_settings::PARAMS_URL, file, folder);
}

Result<Bytes> download_to(std::string_view base_url, const ParamsFile& file, const Path& folder) {
  const std::string url = fmt::format("{}/{}", base_url, file.name);
  Bytes body = TRY(download(url));
  // Checked before the write, so a body with the wrong digest never reaches the folder.
  if (blake2b_hex(body) != file.digest)
    return download_failure("{} from {} failed its BLAKE2b check ({} bytes); not used", file.name, url,
                            body.size());
  // A failed save fails the call, even though the bytes in hand are good.
  if (const auto saved = storage::atomic_write(folder / file.name, body); !saved)
    return download_failure("saving {}: {}", file.name, saved.error().fmt());
  return body;
}

std::string blake2b_hex(ByteView bytes) {
  // 64 bytes give 128 hex digits, the length of the digests in `ParamsFile`. They are compared as
  // text, so those must use the same letter case as `to_hex`.
  constexpr std::size_t SIZE = platform::Blake2b::MAX_DIGEST_SIZE;
  return platform::to_hex(platform::Blake2b(SIZE).update(bytes).finish<SIZE>());
}

}  // namespace brimlet::sapling
