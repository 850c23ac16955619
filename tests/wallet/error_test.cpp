/*
 * Checks that each listed error reports its variant's name as code and its filled-in template as
 * message. The table holds one error per row, and a single loop compares both texts.
 */
#include "wallet/error.h"

#include "tests/support/results.h"

namespace brimlet::error {
namespace {

TEST(WalletError, FillsItsTemplateAndNamesItsVariant) {
  // The braces in "bad {}" must survive, so an argument is not treated as a template itself. The
  // byte FF is not valid UTF-8 and comes out as the replacement character U+FFFD. An empty
  // argument still leaves the template's own text.
  const struct {
    WalletError error;
    const char* code;
    const char* message;
  } cases[] = {
      {WrongPassphrase{}, "WrongPassphrase", "wrong passphrase (or the wallet file was modified)"},
      {WrongNetwork{"Mainnet", Network::Regtest}, "WrongNetwork",
       "address is for Mainnet, but this wallet is on Regtest"},
      {InsufficientFunds{20000, 5}, "InsufficientFunds",
       "insufficient funds: need 20000 zats, spendable 5 zats"},
      {NoPublicNode{Network::Regtest}, "NoPublicNode",
       "there is no public node for Regtest yet; use your own node"},
      {Rpc{-26, "bad {}"}, "Rpc", "node RPC error -26: bad {}"},
      {FileNotFound{"/a\xFF"}, "FileNotFound", "wallet file not found: /a\uFFFD"},
      {platform::IoError{""}, "Io", "I/O error: "},
      {OrchardOnly{"as it is"}, "OrchardOnly", "as it is"},
      {Internal{"x"}, "Internal", "internal error: x"},
  };
  for (const auto& [error, code, message] : cases) {
    EXPECT_EQ(error.code(), code);
    EXPECT_EQ(error.fmt(), message);
  }
}

}  // namespace
}  // namespace brimlet::error
