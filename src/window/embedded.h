// What the build puts into the program; cmake/Embed.cmake writes the definitions.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace brimlet::window::embedded {

/// A file of ui/.
struct File {
  std::string_view path;           ///< Below ui/, with a leading "/".
  std::size_t size;                ///< Before compression.
  std::string_view script_digest;  ///< As a source of a content security policy; empty unless it is a script.
  std::string_view compressed;     ///< With Brotli.
};

extern const std::span<const File> FILES;

/// The text of bridge.js.
extern const std::string_view BRIDGE_SCRIPT;

/// The coin logo as a square of ICON_SIDE pixels: RGBA, 8 bits a channel, rows from the top.
extern const std::string_view ICON;
inline constexpr int ICON_SIDE = 32;

}  // namespace brimlet::window::embedded
