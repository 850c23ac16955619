/*
 * Fills in the node settings through the page's own labels; choose_node ends by leaving the page,
 * so start_on_regtest adds only the way in and the final wait.
 */
#include "tests/src/window/node_choice.h"

#include <string>

namespace test {

void choose_node(Browser& browser, const TestNode& node) {
  browser.type("port", std::to_string(node.port()));
  browser.type("cookie", node.cookie_path().string());
  browser.click("Save and test");
  browser.wait_for_text("Connected to your node", ".message");
  browser.click("Back");
}

void start_on_regtest(Browser& browser, const TestNode& node) {
  browser.click("Node settings");
  browser.wait_until("!findButton('Save and test').disabled");
  browser.click("Regtest");
  // The port has to be filled before choose_node types over it.
  browser.wait_until("$('#port').value");
  choose_node(browser, node);
  browser.wait_for_page("welcome.html");
}

}  // namespace test
