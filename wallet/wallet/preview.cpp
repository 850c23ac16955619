/*
 * Gives preview kinds and the wallet's own pools their lower-case names.
 */
#include "wallet/wallet/preview.h"

namespace brimlet::wallet {

std::string_view name_of(PreviewKind kind) {
  switch (kind) {
    case PreviewKind::Transparent: return "transparent";
    case PreviewKind::Shielded: return "shielded";
    case PreviewKind::Shield: return "shield";
    case PreviewKind::Move: return "move";
  }
  // Reached just for a value outside the enumeration, which gets an empty name.
  return {};
}

std::string_view name_of(std::optional<OwnPool> pool) {
  if (!pool) return {};
  return pool == OwnPool::Orchard ? "orchard" : "sapling";
}

}  // namespace brimlet::wallet
