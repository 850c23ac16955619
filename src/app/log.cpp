/*
 * Appends time-stamped lines to a log file in a folder that is looked up once per run. Each
 * `log_line` makes sure of the folder, moves a full file aside and then appends; failures reported
 * by these steps are dropped, so the caller learns of none.
 */
#include "src/app/log.h"

#include <array>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "src/settings/environment.h"
#include "wallet/folders.h"

namespace brimlet::app {
namespace {

// 1,048,576 bytes. The size is tested before a line is added, so a file can end up larger by that
// line.
constexpr std::uintmax_t ROTATION_SIZE = 1 << 20;

std::optional<Path> find_log_dir() {
  if (const auto folder = settings::environment(settings::CONFIG_DIR_VARIABLE)) return Path(*folder) / "logs";
  return folders::logs();
}

std::string time_stamp() {
  const auto seconds = static_cast<std::time_t>(platform::system_clock().unix_now());
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  std::array<char, 64> text{};
  return {text.data(), std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &utc)};
}

std::string line_of(Level level, std::string_view message) {
  std::string line = time_stamp() + (level == Level::Info ? " INFO " : " ERROR ");
  // Each line break character becomes a separator of its own, so a message stays on one line:
  // "a\nb" is logged as "a | b".
  for (const char character : message)
    line += character == '\r' || character == '\n' ? " | " : std::string_view(&character, 1);
  return line + '\n';
}

void rotate_when_full(const Path& file) {
  std::error_code failure;
  const std::uintmax_t size = std::filesystem::file_size(file, failure);
  // Asking for the size also fails when there is no file yet, and then there is nothing to rotate.
  if (failure || size < ROTATION_SIZE) return;
  // Appending nothing narrows the permissions of a log that an older version left open to others.
  std::ignore = platform::append_to_file(file, {});
  std::ignore = platform::rename_file(file, platform::with_suffix(file, ".1"));
}

}  // namespace

const std::optional<Path>& gui_log_dir() {
  static const std::optional<Path> folder = find_log_dir();
  return folder;
}

void log_line(Level level, std::string_view message) {
  const auto& folder = gui_log_dir();
  if (!folder || !platform::create_folders(*folder)) return;
  const Path file = *folder / LOG_FILE_NAME;
  rotate_when_full(file);
  std::ignore = platform::append_to_file(file, platform::bytes_of(line_of(level, message)));
}

}  // namespace brimlet::app
