// The platform's everyday names, for the protocol layer.
#pragma once

#include "platform/bytes.h"
#include "platform/panic.h"
#include "platform/result.h"
#include "platform/secret.h"

namespace zcash {

using platform::ByteArray;
using platform::Bytes;
using platform::Bytes32;
using platform::ByteView;
using platform::Error;
using platform::fail;
using platform::invariant;
using platform::Result;
using platform::SecretArray;
using platform::SecretBytes;

}  // namespace zcash
