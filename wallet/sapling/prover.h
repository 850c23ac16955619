// Finds or downloads the two files of Sapling's proving parameters. No copy is used unless it has the
// published digest.
#pragma once

#include <optional>
#include <vector>

#include "wallet/error.h"
#include "wallet/folders.h"
#include "zcash/pools/bundle.h"

namespace brimlet::sapling {

struct ParamsFile {
  std::string_view name;
  std::string_view digest;  ///< BLAKE2b-512, in hex.
};

inline constexpr ParamsFile SPEND_PARAMS{"sapling-spend.params",
                                         "8270785a1a0d0bc77196f000ee6d221c9c9894f55307bd9357c3f0105d31ca63"
                                         "991ab91324160d8f53e2bbd3c2633a6eb8bdf5205d822e7f3f73edac51b2b70c"};
inline constexpr ParamsFile OUTPUT_PARAMS{"sapling-output.params",
                                          "657e3d38dbb5cb5e7dd2970e8b03d69b4787dd907285b5a7f0790dcc8072f60b"
                                          "f593b32cc2d1c030e00ff5ae64bf84c5c3beb84ddc841d48264b4a171744d028"};

/// Reads both files anew, after downloading any that no folder holds. That can block for many minutes.
Result<zcash::SaplingParameters> load_prover();

/// The folders that are searched, in order.
std::vector<Path> params_dirs();

/// The first good copy. A damaged one is passed over and left as it is.
std::optional<Bytes> find_params(const ParamsFile& file);

/// Downloads the file from the built-in host into the wallet's own parameter folder.
Result<Bytes> fetch_params(const ParamsFile& file);
Result<Bytes> download_to(std::string_view base_url, const ParamsFile& file, const Path& folder);

std::string blake2b_hex(ByteView bytes);

}  // namespace brimlet::sapling
