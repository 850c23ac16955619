#pragma once

#include <cstdint>

namespace fuzz {

/// From now on every connection goes to this port of the loopback address, whatever host its URL names.
/// Until then they go to a closed one. Call it before any thread connects.
void connect_only_to(std::uint16_t port);

}  // namespace fuzz
