// The program's one log file. Logging never fails its caller and may be done from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace brimlet::app {

inline constexpr std::string_view LOG_FILE_NAME = "gui.log";

enum class Level : std::uint8_t { Info, Error };

/// The folder of the log file, resolved on first use; nothing when there is no home folder.
const std::optional<std::filesystem::path>& gui_log_dir();

/// Appends the time, the level and `message` to the log as one line.
void log_line(Level level, std::string_view message);

}  // namespace brimlet::app
