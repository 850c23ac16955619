/*
 * Finds embedded files by their exact path and unpacks them in memory, anew at each request. The
 * media type follows from the path's ending. The security policy is put together separately, from
 * the script digests stored beside the files.
 */
#include "src/window/assets.h"

#include <brotli/decode.h>
#include <fmt/core.h>

#include <algorithm>
#include <utility>

#include "platform/panic.h"
#include "src/window/embedded.h"

namespace brimlet::window {
namespace {

std::string_view media_type_of(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> TYPES[] = {
      {".html", "text/html"},    {".js", "text/javascript"}, {".css", "text/css"},
      {".svg", "image/svg+xml"}, {".woff2", "font/woff2"},
  };
  for (const auto& [extension, type] : TYPES) {
    if (path.ends_with(extension)) return type;
  }
  // Any other ending, or one in capitals, is served as plain text.
  return "text/plain";
}

platform::Bytes decompress(const embedded::File& file) {
  const platform::ByteView compressed = platform::bytes_of(file.compressed);
  platform::Bytes content(file.size);
  // Goes in as the room in the buffer and comes out as the bytes written, so content shorter or
  // longer than the recorded size fails the check below.
  std::size_t size = content.size();
  const auto result = BrotliDecoderDecompress(compressed.size(), compressed.data(), &size, content.data());
  platform::invariant(result == BROTLI_DECODER_RESULT_SUCCESS && size == file.size, "an asset is damaged");
  return content;
}

std::string script_sources() {
  std::string sources = "'self'";
  for (const embedded::File& file : embedded::FILES) {
    // Files without a digest add nothing to the list.
    if (!file.script_digest.empty()) sources += fmt::format(" {}", file.script_digest);
  }
  return sources;
}

}  // namespace

std::optional<Asset> find_asset(std::string_view path) {
  const auto file = std::ranges::find(embedded::FILES, path, &embedded::File::path);
  if (file == embedded::FILES.end()) return std::nullopt;
  // The media type points to a string literal, so it stays valid after the asset is gone.
  return Asset{media_type_of(path), decompress(*file)};
}

const std::string& content_security_policy() {
  // Commands travel as script messages, so connect-src has no endpoint to allow.
  static const std::string policy = fmt::format(
      "default-src 'none'; script-src {}; style-src 'self'; font-src 'self'; img-src 'self'; "
      "connect-src 'none'; base-uri 'none'; form-action 'none'; frame-src 'none'; object-src 'none'",
      script_sources());
  return policy;
}

}  // namespace brimlet::window
