/*
 * Turns the wallet's data into compact JSON text and back, reporting a failed write as Internal
 * and a failed read as CorruptWalletFile.
 */
#include "wallet/storage/wallet_data.h"

#include <algorithm>

#include "wallet/storage/record_tables.h"

namespace brimlet::wallet {

Result<SecretString> serialize_wallet_data(const WalletData& data, std::size_t expected_size) {
  json::Writer writer(json::Layout::Compact);
  // With a little more, for a body that has grown since.
  writer.reserve(expected_size + expected_size / 16);
  json::write_value(writer, data);
  platform::Result<SecretString> body = std::move(writer).finish();
  if (!body) return fail(error::Internal{body.error().message});
  return std::move(*body);
}

Result<WalletData> deserialize_wallet_data(ByteView body) {
  json::Read<WalletData> data = json::read<WalletData>(platform::text_of(body));
  if (!data) return fail(error::CorruptWalletFile{data.error().fmt()});
  // A null tip passes this check, as it stands for a state that has scanned nothing. A null in the
  // history breaks the rule that no checkpoint there is empty, so it rejects the whole body.
  if (data->sapling && std::ranges::any_of(data->sapling->history, [](const auto& point) { return !point; }))
    return fail(error::CorruptWalletFile{"a checkpoint of the scan is null"});
  return std::move(*data);
}

}  // namespace brimlet::wallet
