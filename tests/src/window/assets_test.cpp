/*
 * Compares the embedded interface files, and the policy text built around their scripts, with what
 * the source tree holds. Both tests read the tree through source_of, so an embedded copy or a
 * digest that no longer matches its source makes them fail.
 */
#include "src/window/assets.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "platform/codec/base64.h"
#include "platform/crypto/hash.h"
#include "src/window/embedded.h"
#include "tests/support/sandbox.h"

namespace brimlet::window {
namespace {

std::string source_of(const embedded::File& file) {
  return test::read_text(fmt::format("{}/ui{}", SOURCE_DIR, file.path));
}

TEST(Assets, AreTheFilesOfTheTreeByteForByte) {
  EXPECT_EQ(embedded::FILES.size(), 34U);
  for (const embedded::File& file : embedded::FILES) {
    EXPECT_TRUE(platform::text_of(find_asset(file.path).value().content) == source_of(file)) << file.path;
  }
  // Lookup wants the exact path: a missing leading slash, a directory, a path that would resolve
  // to a real file, and another letter case each find nothing.
  for (const char* path : {"", "/", "index.html", "/js", "/js/../index.html", "/INDEX.HTML"}) {
    EXPECT_FALSE(find_asset(path)) << path;
  }
}

TEST(Assets, ThePolicyHoldsTheDigestOfEachScriptAndAllowsNothingForeign) {
  std::string digests;
  for (const embedded::File& file : embedded::FILES) {
    if (!file.path.starts_with("/js/")) continue;
    const std::string script = source_of(file);
    // Each digest brings its own leading space, and their order is that of FILES.
    digests += fmt::format(" 'sha256-{}'", platform::to_base64(platform::sha256(platform::bytes_of(script))));
  }
  EXPECT_EQ(content_security_policy(),
            "default-src 'none'; script-src 'self'" + digests +
                "; style-src 'self'; font-src 'self'; img-src 'self'; connect-src 'none'; base-uri 'none'; "
                "form-action 'none'; frame-src 'none'; object-src 'none'");
}

}  // namespace
}  // namespace brimlet::window
