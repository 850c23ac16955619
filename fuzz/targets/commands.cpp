// Calls through the dispatcher, a line "NAME ARGUMENTS" for each, to a program that has just started and has
// a wallet on Regtest. No input can know a preview's id, so none pays.
#include <fmt/core.h>

#include "fuzz/scene.h"
#include "fuzz/target.h"
#include "platform/text.h"
#include "tests/host/home.h"
#include "tests/host/in_process.h"

namespace fuzz {
namespace {

using namespace brimlet;
using namespace std::chrono_literals;

// Puts the home folder back to one wallet file and fresh settings. It must run before the program
// is made, which starts from these files. The wallet's text is made once and reused, so inputs
// begin with the same bytes.
void reset(const test::Home& home) {
  Scene& scene = Scene::get();
  static const std::string WALLET = test::read_text(scene.computer.write(scene.used));
  scene.node.clear_requests();
  std::filesystem::remove_all(home.wallet_dir());
  test::write_text(home.wallet_file(), WALLET);

  settings::Settings settings{.verified = {home.wallet_file()}};
  settings.network = Network::Regtest;
  must(settings::save_settings(settings, home.config_dir()));
}

/// The program survives a panic, in a command or in the worker, and only its log tells.
void check_no_panic(std::string_view log) {
  while (!log.empty()) {
    std::string_view line = take_until(log, '\n');
    take_until(line, ' ');  // The time stamp.
    // Only the start of the message counts, so a line that quotes these words further on does not
    // trip the check. The failed invariant leaves run as an exception and so becomes a finding.
    invariant(!line.starts_with("ERROR panic in"), line);
  }
}

void run(std::string_view input) {
  static const test::Home HOME;
  reset(HOME);
  test::FakeClock clock;
  test::InProcess program(clock);
  while (!input.empty()) {
    std::string_view line = take_until(input, '\n');
    // Only the name is repaired to valid UTF-8. The arguments go on as they came, so that broken
    // bytes reach the program's own reader.
    const std::string name = platform::utf8_lossy(take_until(line, ' '));
    const bool done = program.exchange(name, std::string(line)).has_value();
    // After an unlock that succeeds, the commands that follow should find a synced wallet rather
    // than race the worker, which would make a finding hard to repeat. A refused command has no
    // value and is not a finding.
    if (done && name == "unlock") program.state().worker.await_fresh_pass(1min);
  }
  check_no_panic(program.log());
}

Seeds seeds() {
  const Scene& scene = Scene::get();
  const std::string unlock = fmt::format(R"(unlock {{"passphrase":"{}"}})", scene.computer.passphrase.view());
  // The wallet in the home folder is on Regtest, so the sequences that restore or create one
  // switch the network first.
  const std::string elsewhere = R"(settings_set {"settings":{"network":"Testnet","nodeMode":"Custom",)"
                                R"("rpcPort":1,"cookiePath":"","customUrl":"http://127.0.0.1:1/public"}})";
  const std::string passphrases = R"("passphrase":"a long enough one","confirm":"a long enough one")";
  const std::string from = fmt::format(R"({{"from":"{}"}})", scene.transparent_address);
  const auto send = [](const std::string& to, std::string_view rest) {
    // Doubled braces come out as single ones. The amount is 20,000 zats, well below the 100,000
    // that the scene pays to each address.
    return fmt::format(R"(send_preview {{"req":{{"to":"{}","amount":"0.0002",{}}}}})", to, rest);
  };

  // The commands of a sequence share one program, so their order matters: unlock stands before
  // those that need the open wallet.
  Seeds seeds;
  for (const std::vector<std::string>& lines : std::vector<std::vector<std::string>>{
           {R"(restore_check_birthday {"birthday":" 12,000"})", R"(settings_get {"network":"Mainnet"})"},
           {elsewhere, "node_test {}", "app_state {}"},
           {elsewhere, fmt::format(R"(restore_wallet {{"phrase":"{}",{},"birthday":"2"}})", test::BOB_PHRASE,
                                   passphrases)},
           {elsewhere, "onboard_new {" + passphrases + "}", "onboard_reveal {}", "onboard_challenge {}",
            R"(onboard_verify {"answers":[{"n":1,"w":"zoo"},{"n":2,"w":"zoo"},{"n":3,"w":"zoo"}]})",
            "onboard_discard {}"},
           {unlock, send(scene.unified_address, R"("max":false,"memo":"hi","fromShielded":true)"),
            send(scene.sapling_address, R"("max":true)"), send(scene.transparent_address, R"("max":false)"),
            R"(send_cancel {"id":"1"})", R"(send_confirm {"id":"1"})"},
           {unlock, fmt::format(R"(import_key {{"wif":"{}"}})", test::FOREIGN_WIF),
            "import_sweep_preview " + from, "import_shield_preview " + from},
           {unlock, "wallet_overview {}", "wallet_history {}", "receive_new_unified_address {}",
            "shield_preview {}", "move_to_orchard_preview {}", "wallet_rescan {}", "lock_wallet {}"},
           {unlock,
            R"(settings_set {"settings":{"network":"Regtest","nodeMode":"OwnNode","rpcPort":1,)"
            R"("cookiePath":"cookie","allowUnshieldedCoinbase":true}})",
            "settings_get {}"}}) {
    std::string& seed = seeds.emplace_back();
    // The line break after each command is where run splits the seed again.
    for (const std::string& line : lines) seed += line + '\n';
  }
  return seeds;
}

// With this form most mutations change a value in the JSON arguments and keep the command's name,
// so they get past the dispatcher. One seed in four still leads to plain byte mutation.
const Target TARGET(Target::Form::JsonLines, seeds, run);

}  // namespace
}  // namespace fuzz
