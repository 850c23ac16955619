// The node settings that the window tests give the program, as a person would.
#pragma once

#include "tests/node/test_node.h"
#include "tests/src/window/browser.h"

namespace test {

/// On the settings page: tests `node` as the user's own, and goes back.
void choose_node(Browser& browser, const TestNode& node);

/// From the welcome page: Regtest with `node`, and back on the welcome page.
void start_on_regtest(Browser& browser, const TestNode& node);

}  // namespace test
