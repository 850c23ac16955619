#pragma once

#include "platform/bytes.h"

namespace test {

/// Whether `signature` is ECDSA in strict DER with a low S, made by that key over `digest`.
bool verify_signature(platform::ByteView public_key, const platform::Bytes32& digest,
                      platform::ByteView signature);

}  // namespace test
