#include "src/worker/proving_key.h"

#include "tests/host/home.h"
#include "tests/host/in_process.h"
#include "zcash/pools/bundle.h"

namespace brimlet::worker {
namespace {

// Each test needs a process whose key nobody has built yet.
TEST(ProvingKeyAhead, IsBuiltOnceAfterAPassCatchesUpAndAPaymentMeanwhileWaitsForIt) {
  const test::Home home;
  test::TestNode node({.nu1 = 1});
  test::InProcess program;
  program.restore_on(node);
  program.synced_with(node);
  EXPECT_FALSE(proving_key_build()) << "a wallet without funds has no use for the key";

  const std::string address = program.address("receive_unified_address");
  node.fund(address, 100'000'000);
  program.synced_with(node);
  const auto build = proving_key_build();
  ASSERT_TRUE(build);

  const test::Json request{{"to", address}, {"amount", "0.5"}, {"max", false}, {"fromShielded", true}};
  EXPECT_THAT(program.confirm(program.ok("send_preview", {{"req", request}})), Succeeds());
  // Had the payment built a key of its own, the build ahead would have found one.
  EXPECT_TRUE(build->get());
  EXPECT_THAT(zcash::build_orchard_proving_key(node.next_branch_id()), testing::Optional(false));
}

}  // namespace
}  // namespace brimlet::worker
