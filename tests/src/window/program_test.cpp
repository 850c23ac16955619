// The shipped program, started as a user starts it.
#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <sys/auxv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <span>
#include <sstream>
#include <string>

#include "tests/src/window/desktop.h"
#include "tests/support/sandbox.h"

// Last, because its macros clash with GoogleTest's names.
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using testing::ContainsRegex;
using testing::EndsWith;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

constexpr const char* START_LINES =
    "[^ ]+ INFO start v0\\.4\\.3 \\(linux [a-z0-9_]+\\)\n"
    "[^ ]+ INFO WebView2 runtime [0-9.]+; loader: not loaded; registry runtime: none\n";

const std::string INSPECTOR = "127.0.0.77:19333";
/// What the program starts again with, so that what it and the web engine free is overwritten.
constexpr const char* WIPE_SETTINGS[] = {
    ":Malloc=1:", ":GLIBC_TUNABLES=glibc.malloc.perturb=255:glibc.malloc.tcache_count=0:"};
constexpr const char* ENGINE_PROGRAMS[] = {"WebKitNetworkProcess", "WebKitWebProcess"};
/// Loaded into each web content process, from beside the program's folder.
constexpr const char* GIVE_BACK_MODULE = "/lib/brimlet-wallet/web-process/give-back.so\n";
constexpr const char* WIPE_SETTING_NAMES = "(^|\n)(GLIBC_TUNABLES|Malloc)=";

class Program : public testing::Test {
 protected:
  /// In an empty home folder, with no environment but HOME and the settings "NAME=value" of `command`, which
  /// may end with a program that is to start the wallet's.
  pid_t start(std::vector<std::string> command) {
    command.insert(command.begin(), {"env", "-i", "-C", home.path(), "HOME=" + home.path().string()});
    command.emplace_back(WALLET_PROGRAM);
    const int errors = creat((scratch / "stderr").c_str(), S_IRUSR | S_IWUSR);
    const pid_t program = test::spawn(command, errors, STDERR_FILENO);
    close(errors);
    return program;
  }

  static int exit_status(pid_t program) {
    int status = 0;
    const bool ended = test::eventually([&] { return waitpid(program, &status, WNOHANG) == program; });
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  test::TempDir home;
  test::TempDir scratch;
  const fs::path log = home / "Library/Application Support/brimlet-wallet/logs/gui.log";
};

Window find_shown_window(Display* display, std::string_view title) {
  Window found = None;
  Window unused = None;
  Window* windows = nullptr;
  unsigned count = 0;
  XGrabServer(display);  // GTK makes and destroys helper windows as it starts.
  XQueryTree(display, DefaultRootWindow(display), &unused, &unused, &windows, &count);
  for (const Window window : std::span(windows, count)) {
    char* name = nullptr;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    if (attributes.map_state == IsViewable && XFetchName(display, window, &name) && name == title)
      found = window;
    XFree(name);
  }
  XFree(windows);
  XUngrabServer(display);
  XFlush(display);
  return found;
}

void press_close_button(Display* display, Window window) {
  XEvent event{};
  event.xclient = {.type = ClientMessage,
                   .window = window,
                   .message_type = XInternAtom(display, "WM_PROTOCOLS", False),
                   .format = 32};
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

struct Child {
  /// Each setting between colons. The C library's own reading of GLIBC_TUNABLES leaves a nul in the place of
  /// each of its colons.
  std::string environment;
  /// The files that it has mapped, a line each.
  std::string maps;
};

/// The lines of `maps` of memory that may be both written and run.
std::string writable_and_executable(const std::string& maps) {
  std::string found;
  std::istringstream lines(maps);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" rwx") != std::string::npos) found += line + "\n";
  }
  return found;
}

/// The programs that `parent` started, by the names of their files.
std::map<std::string, Child> children_of(pid_t parent) {
  std::map<std::string, Child> children;
  for (const auto& process : fs::directory_iterator("/proc")) {
    try {
      const std::string stat = test::read_text(process.path() / "stat");
      // "pid (name) state parent ..."; the name may hold anything.
      if (std::stoi(stat.substr(stat.rfind(')') + 4)) != parent) continue;
      std::string environment = ":" + test::read_text(process.path() / "environ");
      std::ranges::replace(environment, '\0', ':');
      children[fs::read_symlink(process.path() / "exe").filename()] = {
          environment, test::read_text(process.path() / "maps")};
    } catch (const std::exception&) {  // Not a process, or one that has ended.
    }
  }
  return children;
}

bool accepts_connections(const std::string& host_and_port) {
  g_autoptr(GSocketClient) client = g_socket_client_new();
  g_socket_client_set_enable_proxy(client, FALSE);
  g_autoptr(GSocketConnection) connection =
      g_socket_client_connect_to_host(client, host_and_port.c_str(), 0, nullptr, nullptr);
  return connection != nullptr;
}

TEST_F(Program, SaysWhyItCannotStartWithoutADisplay) {
  EXPECT_EQ(exit_status(start({})), 1);
  EXPECT_THAT(test::read_text(scratch / "stderr"),
              EndsWith("Brimlet Wallet: Brimlet Wallet could not start:\n\ncannot open a display\n\n"
                       "Details are in " +
                       log.string() + "\n"));
  EXPECT_THAT(test::read_text(log),
              MatchesRegex(std::string(START_LINES) + "[^ ]+ ERROR startup failed: cannot open a display\n"));
}

TEST_F(Program, OpensCentredWithoutAnInspectorAndEndsWhenItsWindowIsClosed) {
  test::use_virtual_display();
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  ASSERT_TRUE(display);
  const pid_t program = start({std::string("DISPLAY=") + DisplayString(display.get()), "NO_AT_BRIDGE=1",
                               "WEBKIT_INSPECTOR_HTTP_SERVER=" + INSPECTOR});

  Window window = None;
  ASSERT_TRUE(
      test::eventually([&] { return window = find_shown_window(display.get(), "Brimlet Wallet (beta)"); }));
  XWindowAttributes place{};
  XGetWindowAttributes(display.get(), window, &place);
  EXPECT_EQ(std::tuple(place.width, place.height, place.x, place.y),
            std::tuple(1280, 800, (test::SCREEN_WIDTH - 1280) / 2, (test::SCREEN_HEIGHT - 800) / 2));
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(display.get(), window, &hints, &supplied);
  EXPECT_EQ(std::pair(hints.min_width, hints.min_height), std::pair(960, 640));

  EXPECT_FALSE(accepts_connections(INSPECTOR));

  press_close_button(display.get(), window);
  EXPECT_EQ(exit_status(program), 0);
  EXPECT_THAT(test::read_text(log), MatchesRegex(START_LINES));
}

// Without a session bus, the toolkit and the engine start `dbus-launch`, and the bus that it would start
// passes its environment to each service that it starts.
TEST_F(Program, GivesTheSettingsThatWipeFreedMemoryToTheEngineAlone) {
  test::use_virtual_display();
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  ASSERT_TRUE(display);
  const fs::path launches = scratch / "launches";
  fs::create_directories(launches);
  test::write_text(scratch / "bin/dbus-launch", "#!/bin/sh\nenv > '" + launches.string() + "/$$'\nexit 1\n");
  fs::permissions(scratch / "bin/dbus-launch", fs::perms::owner_all);
  const pid_t program = start({std::string("DISPLAY=") + DisplayString(display.get()),
                               "PATH=" + (scratch / "bin").string() + ":/usr/bin:/bin"});

  Window window = None;
  ASSERT_TRUE(
      test::eventually([&] { return window = find_shown_window(display.get(), "Brimlet Wallet (beta)"); }));
  std::map<std::string, Child> children;
  EXPECT_TRUE(test::eventually([&] {
    children = children_of(program);
    return std::ranges::all_of(ENGINE_PROGRAMS, [&](const char* name) { return children.contains(name); }) &&
           children["WebKitWebProcess"].maps.find(GIVE_BACK_MODULE) != std::string::npos;
  }));
  for (const char* name : ENGINE_PROGRAMS) {
    for (const char* setting : WIPE_SETTINGS)
      EXPECT_THAT(children[name].environment, HasSubstr(setting)) << name;
  }
  // With one heap for all its threads, and the module that gives the pages of what it frees back to the
  // system.
  EXPECT_THAT(children["WebKitWebProcess"].environment, HasSubstr(":glibc.malloc.arena_max=1:"));
  EXPECT_THAT(children["WebKitWebProcess"].maps, HasSubstr(GIVE_BACK_MODULE));
  // Its scripts are never compiled: the engine keeps room that is both writable and executable only for code
  // that it compiles.
  EXPECT_EQ(writable_and_executable(children["WebKitWebProcess"].maps), "");

  press_close_button(display.get(), window);
  EXPECT_EQ(exit_status(program), 0);
  // Every run, the engine's processes' included.
  int runs = 0;
  for (const auto& launch : fs::directory_iterator(launches)) {
    ++runs;
    EXPECT_THAT(test::read_text(launch), Not(ContainsRegex(WIPE_SETTING_NAMES)));
  }
  EXPECT_GT(runs, 0);
}

// The window tests start as the program does, and what they launch through GIO as the program would.
TEST(WindowTestProcess, GivesNeitherSettingToAProgramOutsideTheEngine) {
  std::string started_with = test::read_text("/proc/self/environ");
  std::ranges::replace(started_with, '\0', '\n');
  ASSERT_THAT(started_with, ContainsRegex("(^|\n)Malloc=1\n"));

  g_autoptr(GSubprocessLauncher) launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
  const gchar* const command[] = {"env", nullptr};
  g_autoptr(GSubprocess) env = g_subprocess_launcher_spawnv(launcher, command, nullptr);
  ASSERT_TRUE(env);
  g_autofree gchar* output = nullptr;
  ASSERT_TRUE(g_subprocess_communicate_utf8(env, nullptr, nullptr, &output, nullptr, nullptr));
  EXPECT_THAT(output, Not(ContainsRegex(WIPE_SETTING_NAMES)));
}

// Then /proc/self/exe is the loader rather than the program.
TEST_F(Program, OpensWhenStartedThroughTheDynamicLoader) {
  Dl_info loader{};
  ASSERT_TRUE(dladdr(reinterpret_cast<void*>(getauxval(AT_BASE)), &loader));
  test::use_virtual_display();
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  ASSERT_TRUE(display);
  const pid_t program =
      start({std::string("DISPLAY=") + DisplayString(display.get()), "NO_AT_BRIDGE=1", loader.dli_fname});

  Window window = None;
  ASSERT_TRUE(
      test::eventually([&] { return window = find_shown_window(display.get(), "Brimlet Wallet (beta)"); }));
  press_close_button(display.get(), window);
  EXPECT_EQ(exit_status(program), 0);
  EXPECT_THAT(test::read_text(log), MatchesRegex(START_LINES));  // Started again, so nothing about wiping.
}

}  // namespace
