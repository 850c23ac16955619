// The platform's everyday names, for the wallet library and the program above it.
#pragma once

#include "platform/bytes.h"
#include "platform/panic.h"
#include "platform/result.h"
#include "platform/secret.h"

namespace brimlet {

using platform::ByteArray;
using platform::Bytes;
using platform::Bytes32;
using platform::ByteView;
using platform::fail;
using platform::invariant;
using platform::SecretArray;
using platform::SecretBytes;
using platform::SecretString;

}  // namespace brimlet
