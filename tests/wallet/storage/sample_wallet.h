// A wallet body with something in every part that the scan and the history keep: notes of both pools, spent
// and unspent, the tip and older checkpoints, and transactions. `witness_bytes` makes it as long as needed.
#pragma once

#include <fmt/core.h>

#include "wallet/storage/wallet_data.h"

namespace test {

// Builds the same wallet on each call, apart from the witness length. The values are for storing
// and comparing only: recipients such as "sapling recipient" are not hex, so note() on these
// records would report damage. Numbers are spread over separate ranges (nullifiers from 50 and 80,
// rho from 70, transaction ids from 0, 99, 100, 200 and 300) so that a mix-up shows.
inline brimlet::wallet::WalletData sample_wallet(std::size_t witness_bytes = 40) {
  using namespace brimlet;
  wallet::WalletData data{.seed_phrase = SecretString("a seed phrase"),
                          .network = Network::Regtest,
                          .rpc = rpc::RpcConfig::default_for(Network::Regtest),
                          .next_external = 3,
                          .next_internal = 1,
                          .labels = {{"t-label", "a label"}}};
  sapling::SaplingState& scan = data.sapling.emplace();
  scan.birthday = 5;
  scan.next_diversifier = 4;
  scan.current_diversifier = 3;
  // Pads the number in hex to the 64 digits of a real id; 99 ends in 63.
  const auto txid = [](std::uint32_t number) { return fmt::format("{:064x}", number); };
  for (std::uint32_t height = 10; height <= 13; ++height) {
    sapling::ScanPoint point{.height = height,
                             .block_hash = fmt::format("{:064x}", 1000 + height),
                             .tree = fmt::format("01{:02x}", height),
                             .orchard_tree = fmt::format("02{:02x}", height)};
    // Note n arrives at height 10 + n, so a point holds the notes found up to its own height: one
    // at 10, four at 13. Later points repeat the earlier notes, as checkpoints of a growing wallet
    // do.
    for (std::uint32_t note = 0; note < height - 9; ++note) {
      // Two hex digits for each byte, all one letter from a to f. The letter moves on with the
      // height, so the same note has another witness in each point: note 0 has e at height 10 and
      // f at 11. Over the four points there are 20 witnesses, ten for each pool, so one more
      // witness byte adds 40 characters to the body.
      const std::string witness(2 * witness_bytes, static_cast<char>('a' + (height + note) % 6));
      point.notes.push_back({.txid = txid(note),
                             .output_index = note,
                             .height = 10 + note,
                             .value = 1000 * (note + 1),
                             .internal = note % 2 == 1,
                             .recipient = "sapling recipient",
                             .rseed = "02" + std::string(64, '5'),
                             .nullifier = fmt::format("{:064x}", 50 + note),
                             .memo = "f6",
                             .witness = witness,
                             .spent_in = note == 0 && height == 13 ? std::optional(txid(99)) : std::nullopt,
                             .spent_height = note == 0 && height == 13 ? std::optional(13U) : std::nullopt});
      point.orchard_notes.push_back({.txid = txid(100 + note),
                                     .action_index = note,
                                     .height = 10 + note,
                                     .value = 7 * (note + 1),
                                     .recipient = "orchard recipient",
                                     .rho = fmt::format("{:064x}", 70 + note),
                                     .rseed = std::string(64, '6'),
                                     .nullifier = fmt::format("{:064x}", 80 + note),
                                     .memo = "f6",
                                     .witness = witness});
    }
    // Only the highest point becomes the tip; 10, 11 and 12 go to the history in rising order.
    // Note 0 is marked spent in the tip alone, so the older points still show it unspent.
    if (height == 13) {
      scan.tip = std::move(point);
    } else {
      scan.history.push_back(std::move(point));
    }
  }
  for (std::uint32_t note = 0; note < 4; ++note) {
    scan.txs[txid(100 + note)] = {.txid = txid(100 + note),
                                  .height = 10 + note,
                                  .time = 1'700'000'000 + note,
                                  .orchard_actions = 2,
                                  .orchard_value_balance = -7};
    // Matches the block_hash of the point at the same height: 1010 + note is 1000 + height.
    scan.note_blocks[10 + note] = fmt::format("{:064x}", 1010 + note);
  }
  // The transaction that spends Sapling note 0, under the id that the note's spent_in names.
  scan.txs[txid(99)] = {.txid = txid(99), .height = 13, .sapling_spends = 1, .sent_to = {{"a payee", 500}}};
  data.transparent = {
      .height = 13,
      .utxos = {{{"t-address", txid(200), 1, "76a9", 12'345, 11}, false}},
      .txs = {{txid(200), {.txid = txid(200), .height = 11, .outputs = {{12'345, "t-address"}}}}}};
  data.pending.push_back({.txid = txid(300), .to = "a payee", .amount = 5, .fee = 1, .expiry_height = 60});
  return data;
}

}  // namespace test
