/*
 * Converts between zats and decimal coin text in integer arithmetic alone, so that nothing is
 * rounded.
 */
#include "wallet/amount.h"

#include <fmt/core.h>

#include "platform/text.h"
#include "zcash/transaction.h"

namespace brimlet {
namespace {

constexpr std::size_t DECIMALS = 8;

std::optional<std::uint64_t> zats_of(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  // Either side of the point may be empty, as in "5." or ".5", but not both. The length check also
  // keeps the subtraction below from wrapping.
  if ((whole.empty() && fraction.empty()) || fraction.size() > DECIMALS) return std::nullopt;

  // Padding the fraction to 8 places lets both parts be read as one integer: "1.5" becomes
  // 150000000.
  const std::string digits = std::string(whole).append(fraction).append(DECIMALS - fraction.size(), '0');
  std::uint64_t zats = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    zats = zats * 10 + (digit - '0');
    if (zats > zcash::MAX_MONEY) return std::nullopt;  // At every digit, so nothing can overflow.
  }
  return zats;
}

}  // namespace

std::string format_blt(std::uint64_t zats) {
  return fmt::format("{}.{:0{}}", zats / ZATS_PER_BLT, zats % ZATS_PER_BLT, DECIMALS);
}

Result<std::uint64_t> parse_blt(std::string_view text) {
  text = platform::trim(text);
  return TRY_OR(zats_of(text), error::InvalidAmount{std::string(text)});
}

}  // namespace brimlet
