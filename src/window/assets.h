// The pages, scripts, styles, fonts and logos, as any web view is to serve them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace brimlet::window {

struct Asset {
  std::string_view media_type;
  platform::Bytes content;
};

/// The asset at `path`, such as "/index.html", decompressed.
std::optional<Asset> find_asset(std::string_view path);

/// The policy to send with the assets: a page loads nothing but assets, runs nothing inline and opens no
/// connection.
const std::string& content_security_policy();

}  // namespace brimlet::window
