// The program starts itself again so that what it and the web engine free is overwritten. The settings for
// that go to the engine's processes and to no other program that this one starts, as does the one that keeps
// the engine from compiling scripts.
#include <dlfcn.h>
#include <fmt/core.h>
#include <gio/gio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "src/window/own_file.h"
#include "src/window/window.h"

namespace brimlet::window {
namespace {

// Read by the C library as a process starts: blocks are overwritten with ones when freed and handed out as
// zeros. Without the cache of freed blocks, which would skip that.
constexpr const char* TUNABLES = "GLIBC_TUNABLES";
constexpr std::string_view ALLOCATOR = "glibc.malloc.perturb=255:glibc.malloc.tcache_count=0";
// Given to the engine's processes alone, after those: one heap for all their threads. Each heap of its own
// that a thread would get keeps the free room at its end, which was overwritten and so stays resident, and a
// trim gives that room back only from the one heap of the main thread.
constexpr std::string_view ENGINE_ALLOCATOR = "glibc.malloc.arena_max=1";
// Read by the engine as it is loaded: it allocates from the C library. It also marks the process started
// again, which the tunables could not do where the C library ignores them.
constexpr const char* ENGINE = "Malloc";
constexpr const char* FROM_C_LIBRARY = "1";

// Read by the engine's scripts as they start: they run in the interpreter and are never compiled. Compiling
// the scripts of a page that polls, and again as they run, left enough in the heap that the web process grew
// by some megabytes an hour. The pages are small and render at most once a poll.
constexpr const char* SCRIPT_COMPILER = "JSC_useJIT";
constexpr const char* OFF = "false";

// Where the engine launches its own programs from. The engine names that folder after the library folder that
// it was built for, which pkg-config gives at build time; the path that the loader found the engine's library
// by can be another name for the same folder.
constexpr std::string_view ENGINE_FOLDER = WEBKIT_PROGRAM_FOLDER;

/// Set in the process started again, before another thread starts, and only read after.
bool restarted = false;
std::optional<std::string> engine_tunables;

/// This process's environment with the two settings, for the program started again.
std::vector<std::string> restart_environment() {
  const char* tunables = std::getenv(TUNABLES);
  const auto replaced = [](std::string_view setting, std::string_view name) {
    return setting.starts_with(name) && setting.substr(name.size()).starts_with('=');
  };
  std::vector<std::string> settings;
  for (char** setting = environ; *setting; ++setting) {
    if (!replaced(*setting, TUNABLES) && !replaced(*setting, ENGINE)) settings.emplace_back(*setting);
  }
  settings.push_back(tunables && *tunables ? fmt::format("{}={}:{}", TUNABLES, tunables, ALLOCATOR)
                                           : fmt::format("{}={}", TUNABLES, ALLOCATOR));
  settings.push_back(fmt::format("{}={}", ENGINE, FROM_C_LIBRARY));
  return settings;
}

/// Keeps the two settings, and the engine's own, for the engine's processes, and gives the user's own
/// tunables back to this one.
void take_settings_back() {
  restarted = true;
  unsetenv(ENGINE);
  const char* tunables = std::getenv(TUNABLES);
  if (!tunables) return;
  engine_tunables = fmt::format("{}:{}", tunables, ENGINE_ALLOCATOR);
  const std::string_view value = tunables;
  const std::string appended = fmt::format(":{}", ALLOCATOR);
  if (value == ALLOCATOR) {
    unsetenv(TUNABLES);
  } else if (value.ends_with(appended)) {
    setenv(TUNABLES, std::string(value.substr(0, value.size() - appended.size())).c_str(), 1);
  }
}

bool is_engine_program(std::string_view program) {
  return program.starts_with(ENGINE_FOLDER) && program.find('/', ENGINE_FOLDER.size()) == program.npos;
}

}  // namespace

platform::Result<std::string> own_file() {
  const auto here = reinterpret_cast<std::uintptr_t>(&own_file);
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    // "start-end permissions offset device inode path", the addresses in hexadecimal.
    std::istringstream fields(line);
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::string permissions, offset, device, inode, path;
    fields >> std::hex >> start >> dash >> end >> permissions >> offset >> device >> inode;
    if (!fields || here < start || here >= end) continue;
    std::getline(fields >> std::ws, path);
    if (path.starts_with('/')) return path;
  }
  return platform::fail(platform::Error{"cannot find the program's own file in /proc/self/maps"});
}

platform::Result<void> wipe_freed_memory(char** argv) {
  if (const char* engine = std::getenv(ENGINE); engine && std::string_view(engine) == FROM_C_LIBRARY) {
    take_settings_back();
    return {};
  }
  const std::string program = TRY(own_file());
  std::vector<std::string> settings = restart_environment();
  std::vector<char*> environment;
  environment.reserve(settings.size() + 1);
  for (std::string& setting : settings) environment.push_back(setting.data());
  environment.push_back(nullptr);
  execve(program.c_str(), argv, environment.data());
  return platform::fail(
      platform::Error{fmt::format("cannot start {} again: {}", program, std::strerror(errno))});
}

}  // namespace brimlet::window

/// The engine launches each of its processes through this function of GIO. The program gives them the setting
/// for scripts and, once started again, the settings that it took off its own environment; the call then goes
/// on to GIO.
extern "C" GSubprocess* g_subprocess_launcher_spawnv(GSubprocessLauncher* launcher, const gchar* const* argv,
                                                     GError** error) {
  using Spawn = GSubprocess* (*)(GSubprocessLauncher*, const gchar* const*, GError**);
  static const auto spawn = reinterpret_cast<Spawn>(dlsym(RTLD_NEXT, "g_subprocess_launcher_spawnv"));
  if (!spawn) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "GIO does not launch processes");
    return nullptr;
  }
  namespace window = brimlet::window;
  if (argv && argv[0] && window::is_engine_program(argv[0])) {
    g_subprocess_launcher_setenv(launcher, window::SCRIPT_COMPILER, window::OFF, TRUE);
    if (window::restarted) {
      g_subprocess_launcher_setenv(launcher, window::ENGINE, window::FROM_C_LIBRARY, TRUE);
      if (window::engine_tunables)
        g_subprocess_launcher_setenv(launcher, window::TUNABLES, window::engine_tunables->c_str(), TRUE);
    }
  }
  return spawn(launcher, argv, error);
}
