#pragma once

#include <cstddef>
#include <string>

#include "platform/json/table.h"
#include "platform/result.h"

namespace brimlet::qr {

/// A text with its QR code, which a page only has to draw as squares.
struct QrPayload {
  std::string addr;
  std::size_t size = 0;  ///< Modules a side, the quiet zone included.
  std::string qr;        ///< Row by row from the top: '1' for a dark module, '0' for a light one.
};

constexpr auto json_table(platform::json::For<QrPayload> /*tag*/) {
  using platform::json::member;
  return platform::json::record("QrPayload", member("addr", &QrPayload::addr),
                                member("size", &QrPayload::size), member("qr", &QrPayload::qr));
}

/// The smallest code that holds `text` at error correction level M.
platform::Result<QrPayload> qr_payload(std::string text);

}  // namespace brimlet::qr
