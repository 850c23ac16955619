#include "src/commands/lifecycle.h"

#include "platform/number.h"
#include "platform/text.h"
#include "src/commands/node_settings.h"
#include "src/onboarding/guards.h"
#include "src/worker/worker.h"

namespace brimlet::commands {
namespace {

/// Where a wallet is to be made, and with which node.
struct Site {
  Path path;
  Network network;
  rpc::RpcConfig node;
};

/// Reads the settings once, lest a switch of network put one network's wallet into another's file.
Outcome<Site> free_site(AppState& state) {
  const auto settings = state.settings.lock();
  const Path path = settings::wallet_file_path(state, settings->network);
  if (platform::path_exists(path)) return refuse("A wallet already exists for this network.");
  // A restored wallet is recorded as checked at once, and a new one is unusable until it has been checked.
  if (!settings::can_record_wallet(path)) return refuse(unrecordable_wallet_message(path));
  return Site{path, settings->network, settings::rpc_config_for_node(*settings)};
}

/// An earlier wallet at `path` may have been checked. That must be off the disk before a new one is on it,
/// and it stays in memory until it is, so that a second try saves again.
Outcome<void> forget_verified(AppState& state, const Path& path) {
  const auto settings = state.settings.lock();
  if (!settings::is_known_wallet(settings->verified, path)) return {};
  settings::Settings without = *settings;
  settings::set_known_wallet(without.verified, path, false);
  TRY(settings::save_settings(without, state.settings_dir));
  *settings = std::move(without);
  return {};
}

/// Tests the very words that the user will write down.
bool are_words_of(const Wallet& wallet, const std::vector<SecretString>& words) {
  SecretString phrase;
  for (const SecretString& word : words) {
    if (!phrase.empty()) phrase.push_back(' ');
    phrase.append(word.view());
  }
  return wallet.verify_seed(phrase.view());
}

}  // namespace

Outcome<void> onboard_new_blocking(AppState& state, const SecretString& passphrase,
                                   const SecretString& confirm) {
  TRY(onboarding::check_passphrase(passphrase, confirm));
  const Site site = TRY(free_site(state));
  TRY(forget_verified(state, site.path));
  auto [wallet, phrase] =
      TRY(explained(Wallet::create(site.path, passphrase, site.network, site.node, state.clock)));
  TRY(apply_settings(state, wallet));

  app::PendingSetup setup{.path = site.path, .words = phrase.words(), .new_wallet = true};
  if (!are_words_of(wallet, setup.words)) {
    std::ignore = platform::remove_file(site.path);
    return refuse("Internal error: the new wallet did not match its phrase. Nothing was kept.");
  }
  return worker::install_wallet(state, std::move(wallet), std::move(setup));
}

Outcome<void> restore_wallet_blocking(AppState& state, const SecretString& phrase,
                                      const SecretString& passphrase, const SecretString& confirm,
                                      const std::optional<std::string>& birthday) {
  TRY(explained(keys::SeedPhrase::parse(phrase.view())));
  TRY(onboarding::check_passphrase(passphrase, confirm));
  const auto height = TRY(parse_birthday(birthday));

  const Site site = TRY(free_site(state));
  Wallet wallet = TRY(explained(Wallet::restore_without_sync(site.path, passphrase, phrase.view(),
                                                             site.network, site.node, height, state.clock)));
  TRY(apply_settings(state, wallet));
  TRY(onboarding::record_backup_checked(state, site.path));
  return worker::install_wallet(state, std::move(wallet));
}

Outcome<void> restore_check_birthday(AppState& /*state*/, const std::optional<std::string>& birthday) {
  TRY(parse_birthday(birthday));
  return {};
}

Outcome<std::optional<std::uint32_t>> parse_birthday(const std::optional<std::string>& text) {
  std::string digits(platform::trim(text.value_or("")));
  if (digits.empty()) return std::nullopt;
  std::erase(digits, ',');
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
    return refuse("The birthday height must be a block number, like 12000.");
  const auto height = platform::parse_unsigned<std::uint32_t>(digits);
  if (!height) return refuse("That birthday height is too large.");
  if (height == 0U) return refuse("The birthday height starts at 1.");
  return height;
}

Outcome<bool> unlock_blocking(AppState& state, const SecretString& passphrase) {
  const Path path = settings::wallet_file_path(state);
  Wallet wallet = TRY(explained(Wallet::open(path, passphrase, state.clock)));
  TRY(apply_settings(state, wallet));

  const bool needs_backup = !settings::is_known_wallet(state.settings.lock()->verified, path);
  std::optional<app::PendingSetup> setup;
  if (needs_backup) {
    const keys::SeedPhrase phrase = TRY(explained(wallet.seed_phrase()));
    setup = app::PendingSetup{.path = path, .words = phrase.words()};
  }
  TRY(worker::install_wallet(state, std::move(wallet), std::move(setup)));
  return needs_backup;
}

Outcome<void> lock_wallet_blocking(AppState& state) {
  state.kept_previews.lock()->clear();
  return worker::install_wallet(state, std::nullopt);  // Which also removes the setup.
}

}  // namespace brimlet::commands
