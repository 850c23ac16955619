// The first half of every payment. The latest preview that succeeded is kept for `send_confirm`.
#pragma once

#include "src/commands/frame.h"
#include "wallet/storage/json_names.h"

namespace brimlet::commands {

struct SendRequest {
  std::string to;
  std::optional<std::string> amount;  ///< In coins, as typed. Not read with `max`.
  bool max = false;                   ///< Send the whole transparent balance.
  std::optional<std::string> memo;
  bool from_shielded = false;
};

constexpr auto json_table(json::For<SendRequest> /*tag*/) {
  return json::record("SendRequest", json::member("to", &SendRequest::to),
                      json::member("amount", &SendRequest::amount), json::member("max", &SendRequest::max),
                      json::member("memo", &SendRequest::memo),
                      json::defaulted("fromShielded", &SendRequest::from_shielded));
}

/// A `wallet::Preview`, ready to be shown.
struct PreviewView {
  std::string id;
  std::string to;
  std::string amount;
  std::string fee;
  std::string total;
  std::string change;
  std::string inputs;
  std::string dust;
  bool sweep = false;
  std::string kind;
  std::string memo;
  std::string notes;
  std::string orchard_notes;
  std::string own_pool;
};

constexpr auto json_table(json::For<PreviewView> /*tag*/) {
  using json::member;
  using View = PreviewView;
  return json::record(
      "PreviewView", member("id", &View::id), member("to", &View::to), member("amount", &View::amount),
      member("fee", &View::fee), member("total", &View::total), member("change", &View::change),
      member("inputs", &View::inputs), member("dust", &View::dust), member("sweep", &View::sweep),
      member("kind", &View::kind), member("memo", &View::memo), member("notes", &View::notes),
      member("orchard_notes", &View::orchard_notes), member("own_pool", &View::own_pool));
}

Outcome<PreviewView> send_preview_blocking(AppState& state, const SendRequest& request);
Outcome<PreviewView> shield_preview_blocking(AppState& state);
Outcome<PreviewView> move_to_orchard_preview_blocking(AppState& state);
/// Moves the coins of one address to an address that the recovery phrase backs up.
Outcome<PreviewView> import_sweep_preview_blocking(AppState& state, const std::string& from);
Outcome<PreviewView> import_shield_preview_blocking(AppState& state, const std::string& from);

/// An id that is not kept is no failure.
Outcome<void> send_cancel(AppState& state, const std::string& id);

}  // namespace brimlet::commands
