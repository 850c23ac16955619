/*
 * Encodes a text with libqrencode and copies the result into a larger square of '0' and '1'
 * characters that includes the light border.
 */
#include "src/qr.h"

#include <qrencode.h>

#include <cerrno>
#include <memory>

namespace brimlet::qr {
namespace {

constexpr std::size_t QUIET_ZONE = 4;
// Zero lets the library pick the smallest version that fits.
constexpr int SMALLEST_VERSION = 0;
constexpr int KEEP_CASE = 1;
// The colour is the lowest bit of a module's byte; the other bits tell what the module is for.
constexpr unsigned DARK = 1;

}  // namespace

platform::Result<QrPayload> qr_payload(std::string text) {
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString(text.c_str(), SMALLEST_VERSION, QR_ECLEVEL_M, QR_MODE_8, KEEP_CASE), QRcode_free);
  if (!code) {
    const std::string reason = errno == ERANGE ? "data too long" : platform::IoError::last().message;
    return platform::fail(platform::Error{"QR encoding failed: " + reason});
  }

  const auto width = static_cast<std::size_t>(code->width);
  const std::size_t size = width + 2 * QUIET_ZONE;
  // All light at first, so the border needs no writing. A code 21 wide gives a size of 29 and 841
  // characters, and its first module lands at 4 * 29 + 4 = 120.
  std::string modules(size * size, '0');
  for (std::size_t row = 0; row < width; ++row)
    for (std::size_t column = 0; column < width; ++column)
      if ((code->data[row * width + column] & DARK) != 0)
        modules[(row + QUIET_ZONE) * size + column + QUIET_ZONE] = '1';
  return QrPayload{std::move(text), size, std::move(modules)};
}

}  // namespace brimlet::qr
