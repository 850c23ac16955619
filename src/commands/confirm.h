// The second half of every payment.
#pragma once

#include "src/commands/frame.h"

namespace brimlet::commands {

/// Signs and broadcasts the kept preview `id`, and answers the transaction's id. Whatever comes of it, the
/// preview cannot be confirmed a second time.
Outcome<std::string> send_confirm_blocking(AppState& state, const std::string& id);

}  // namespace brimlet::commands
