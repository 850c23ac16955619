/*
 * Reads, blocks or clears the files that the program keeps in its sandbox folder.
 */
#include "tests/host/home.h"

#include <sstream>

#include "src/app/log.h"
#include "tests/support/sapling_parameters.h"

namespace test {

Home::Home() { install_sapling_parameters(path()); }

std::string Home::log() const {
  std::istringstream lines(read_text(config_dir() / "logs" / "gui.log"));
  std::string log;
  // A line without a space stays whole, since npos + 1 wraps to 0.
  for (std::string line; std::getline(lines, line);) log += line.substr(line.find(' ') + 1) + '\n';
  return log;
}

void Home::block_settings(bool blocked, pid_t saver) const {
  // A folder in the place of the process's temporary file.
  const std::filesystem::path temporary = config_dir() / ("gui-settings.json.tmp" + std::to_string(saver));
  blocked ? std::filesystem::create_directories(temporary) : std::filesystem::remove(temporary);
}

std::filesystem::path fresh_own_log() {
  static const TempDir folder;
  // Needed only while the log folder is settled; the static folder stays until the process ends.
  const ScopedEnv config_dir("BRIMLET_GUI_CONFIG_DIR", folder.path());
  std::filesystem::path file = brimlet::app::gui_log_dir().value() / brimlet::app::LOG_FILE_NAME;
  std::filesystem::remove(file);
  return file;
}

}  // namespace test
