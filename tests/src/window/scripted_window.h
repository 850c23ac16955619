// The window with answers that the test dictates, for what the real commands cannot be made to do at will.
#pragma once

#include <gmock/gmock.h>

#include <map>
#include <nlohmann/json.hpp>

#include "tests/src/window/browser.h"
#include "tests/src/window/desktop.h"
#include "tests/support/sandbox.h"

namespace test {

/// Starts on the welcome page.
class ScriptedWindow : public testing::Test {
 protected:
  using json = nlohmann::json;

  struct Call {
    json arguments;
    brimlet::commands::Respond respond;

    void resolve(const json& result) const { respond({true, platform::SecretString(result.dump())}); }
    void reject(const json& sentence) const { respond({false, platform::SecretString(sentence.dump())}); }
  };

  void SetUp() override { browser.wait_for_page("welcome.html"); }

  /// Waits for a call of a command that is not in `answers`.
  Call next_call(const std::string& command) {
    if (!eventually([&] { return unanswered.contains(command); })) throw std::runtime_error("no " + command);
    return std::move(unanswered.extract(unanswered.lower_bound(command)).mapped());
  }

  TempDir home;
  ScopedEnv home_variable{"HOME", home.path().string()};
  std::map<std::string, json> answers = {{"app_state", {{"hasWallet", false}, {"network", "Mainnet"}}}};
  std::multimap<std::string, Call> unanswered;
  Browser browser{[this](std::string_view name, platform::SecretString arguments, auto respond) {
    const std::string command(name);
    const Call call{json::parse(arguments.view()), std::move(respond)};
    if (answers.contains(command)) return call.resolve(answers[command]);
    unanswered.emplace(command, call);
  }};
};

}  // namespace test
