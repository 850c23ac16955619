// The trace that previews and confirmations leave in the log. Each line opens with the action's name.
#pragma once

#include "src/commands/frame.h"

namespace brimlet::commands {

/// Cuts addresses, ids and keys to their first characters, and drops a recovery phrase pasted by mistake.
std::string redact_log_text(std::string_view text);

class PaymentLog {
 public:
  explicit PaymentLog(std::string action) : action_(std::move(action)) {}

  void info(std::string_view message) const;
  void error(std::string_view message) const;
  void log_preview_ok(const wallet::Preview& preview) const;

  /// Each of these logs a failure and returns it as the command's answer.
  platform::Error refused(platform::Error wallet_unavailable) const;
  platform::Error failed(const WalletError& failure) const { return failed(failure, user_message(failure)); }
  platform::Error failed(const WalletError& failure, std::string sentence) const;

  /// `result_from_wallet`, with its refusals logged.
  template <class Operation>
  auto from_wallet(AppState& state, const Operation& operation) const {
    return result_from_wallet(state, operation).map_error([this](const auto& refusal) {
      return refused(refusal);
    });
  }

 private:
  std::string action_;
};

}  // namespace brimlet::commands
