// The soak: the real window, unlocked on Regtest, left open while blocks and payments arrive. It fits the
// resident memory of this process, which runs the window and the commands as the program does, and of the
// web engine's processes, and then locks and unlocks the wallet over and over. Not a test of CI: it takes
// the better part of an hour and a half. scripts/soak runs it.
#include <fmt/core.h>
#include <glib.h>
#include <gmock/gmock.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/app/setup.h"
#include "src/commands/dispatcher.h"
#include "src/window/window.h"
#include "tests/host/home.h"
#include "tests/node/test_node.h"
#include "tests/src/window/browser.h"
#include "tests/support/results.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::minutes;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

constexpr const char* PASSPHRASE = "soak passphrase";
constexpr const char* PHRASE =
    "legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth useful "
    "legal winner thank year wave sausage worth title";
constexpr std::uint64_t PAYMENT_ZATS = 1'000'000;
constexpr const char* ENGINE_PROCESSES[] = {"WebKitWebProcess", "WebKitNetworkProcess"};
constexpr const char* PROGRAM = "program";

/// How long each part lasts, in minutes; the defaults are those of the soak, scripts/soak takes others.
struct Plan {
  double warm_up = 10;
  double overview = 30;
  double history = 30;
  int cycles = 30;
  double sample_seconds = 30;
  int block_seconds = 5;
  /// A payment to the wallet after so many blocks: every five minutes, which is often for a wallet, while
  /// each new note adds to what the wallet keeps.
  int blocks_per_payment = 60;
  double bar_mb_per_hour = 3;
  double cycles_bar_mb = 5;
  std::string samples_file;
};

Plan plan;

double number_after(const std::string& option, char**& argument) {
  if (!argument[1]) throw std::runtime_error(option + " lacks a value");
  return std::stod(*++argument);
}

void read_plan(char** argument) {
  for (; *argument; ++argument) {
    const std::string option = *argument;
    if (option == "--warm-up")
      plan.warm_up = number_after(option, argument);
    else if (option == "--overview")
      plan.overview = number_after(option, argument);
    else if (option == "--history")
      plan.history = number_after(option, argument);
    else if (option == "--cycles")
      plan.cycles = static_cast<int>(number_after(option, argument));
    else if (option == "--sample-seconds")
      plan.sample_seconds = number_after(option, argument);
    else if (option == "--block-seconds")
      plan.block_seconds = static_cast<int>(number_after(option, argument));
    else if (option == "--blocks-per-payment")
      plan.blocks_per_payment = static_cast<int>(number_after(option, argument));
    else if (option == "--samples")
      plan.samples_file = argument[1] ? *++argument : "";
    else
      throw std::runtime_error("unknown option " + option);
  }
}

// The node, in a process of its own so that its chain is not counted in this one's memory.

struct NodeProcess {
  int to_node = -1;
  std::uint16_t port = 0;
  std::string cookie;
};

/// Mines a block every few seconds, and pays the address that it is sent, once it has one, now and then.
[[noreturn]] void serve_node(int from_parent, int to_parent) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  test::TestNode node({.nu1 = 1, .height = 3});
  const std::string hello = fmt::format("{} {}\n", node.port(), node.cookie_path().string());
  if (write(to_parent, hello.data(), hello.size()) != static_cast<ssize_t>(hello.size())) _exit(1);
  close(to_parent);

  std::string address;
  std::string incoming;
  auto next_block = Clock::now() + seconds(plan.block_seconds);
  for (int blocks = 0;;) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_block - Clock::now());
    pollfd input{.fd = from_parent, .events = POLLIN};
    if (poll(&input, 1, static_cast<int>(std::max<long>(0, wait.count()))) > 0) {
      char buffer[256];
      const ssize_t got = read(from_parent, buffer, sizeof buffer);
      if (got <= 0) _exit(0);
      incoming.append(buffer, static_cast<std::size_t>(got));
      if (const auto end = incoming.find('\n'); end != std::string::npos) address = incoming.substr(0, end);
      continue;
    }
    if (!address.empty() && ++blocks % plan.blocks_per_payment == 0) {
      node.pay(address, PAYMENT_ZATS, fmt::format("soak payment {}", blocks / plan.blocks_per_payment));
    }
    node.mine();
    node.clear_requests();
    next_block += seconds(plan.block_seconds);
  }
}

/// To be called before any other thread starts.
NodeProcess start_node() {
  int down[2];
  int up[2];
  if (pipe(down) != 0 || pipe(up) != 0) throw std::runtime_error("no pipe");
  if (fork() == 0) {
    close(down[1]);
    close(up[0]);
    serve_node(down[0], up[1]);
  }
  close(down[0]);
  close(up[1]);
  std::string hello;
  for (char byte = 0; read(up[0], &byte, 1) == 1 && byte != '\n';) hello += byte;
  close(up[0]);
  NodeProcess node{.to_node = down[1]};
  const auto space = hello.find(' ');
  if (space == std::string::npos) throw std::runtime_error("the node did not start");
  node.port = static_cast<std::uint16_t>(std::stoi(hello.substr(0, space)));
  node.cookie = hello.substr(space + 1);
  return node;
}

NodeProcess node;

// Memory

/// Resident kilobytes of a process: all, then those of no file, such as its heap, and those of files, such as
/// the pages of its libraries that it has run so far. Nothing once it has ended.
struct Resident {
  long all = 0;
  long anonymous = 0;
  long files = 0;
};

std::optional<Resident> resident_kb(pid_t process) {
  std::ifstream status(fmt::format("/proc/{}/status", process));
  Resident resident;
  int found = 0;
  for (std::string line; std::getline(status, line);) {
    const auto value = [&] { return ++found, std::stol(line.substr(line.find(':') + 1)); };
    if (line.starts_with("VmRSS:")) resident.all = value();
    if (line.starts_with("RssAnon:")) resident.anonymous = value();
    if (line.starts_with("RssFile:")) resident.files = value();
  }
  return found == 3 ? std::optional(resident) : std::nullopt;
}

/// This process and the engine's processes that it started, by name.
std::map<std::string, pid_t> processes() {
  std::map<std::string, pid_t> found{{PROGRAM, getpid()}};
  for (const auto& entry : fs::directory_iterator("/proc")) {
    try {
      const std::string stat = test::read_text(entry.path() / "stat");
      if (std::stoi(stat.substr(stat.rfind(')') + 4)) != getpid()) continue;
      const std::string name = fs::read_symlink(entry.path() / "exe").filename();
      if (std::ranges::count(ENGINE_PROCESSES, name)) found[name] = std::stoi(entry.path().filename());
    } catch (const std::exception&) {  // Not a process, or one that has ended.
    }
  }
  return found;
}

struct Sample {
  double minute;
  std::map<std::string, Resident> resident_kb;
  /// What this process's heap holds in use, and what it has from the system, from the C library's count.
  long heap_used_kb;
  long heap_held_kb;
};

/// Megabytes an hour, by least squares over the samples that have a value.
double growth_mb_per_hour(const std::vector<Sample>& samples,
                          const std::function<std::optional<long>(const Sample&)>& kb_of) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const Sample& sample : samples) {
    const auto kb = kb_of(sample);
    if (!kb) continue;
    const double x = sample.minute / 60, y = static_cast<double>(*kb) / 1024;
    n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  return n < 3 ? 0 : (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

double growth_mb_per_hour(const std::vector<Sample>& samples, const std::string& process,
                          long Resident::* kind) {
  return growth_mb_per_hour(samples, [&](const Sample& sample) -> std::optional<long> {
    const auto found = sample.resident_kb.find(process);
    if (found == sample.resident_kb.end()) return std::nullopt;
    return found->second.*kind;
  });
}

/// Samples are the least that each process held in each interval, read once a second: the derivation of the
/// key for the wallet's next save holds 64 MB for a moment, at each save.
class Recorder {
 public:
  explicit Recorder(std::FILE* file) : file_(file), start_(Clock::now()) {}

  void read() {
    for (const auto& [name, process] : processes()) {
      const auto kb = resident_kb(process);
      if (!kb) continue;
      const auto [least, first] = least_.try_emplace(name, *kb);
      if (first) continue;
      least->second = {std::min(least->second.all, kb->all), std::min(least->second.anonymous, kb->anonymous),
                       std::min(least->second.files, kb->files)};
    }
  }

  Sample take(std::string_view phase) {
    read();
    const struct mallinfo2 heap = mallinfo2();
    Sample sample{std::chrono::duration<double, std::ratio<60>>(Clock::now() - start_).count(),
                  std::exchange(least_, {}), static_cast<long>((heap.uordblks + heap.hblkhd) / 1024),
                  static_cast<long>((heap.arena + heap.hblkhd) / 1024)};
    std::string line = fmt::format("{:.2f} {}", sample.minute, phase);
    for (const auto& [name, kb] : sample.resident_kb)
      line += fmt::format(" {}={}/{}/{}", name, kb.all, kb.anonymous, kb.files);
    line += fmt::format(" heap-used={} heap-held={}\n", sample.heap_used_kb, sample.heap_held_kb);
    if (file_) {
      std::fputs(line.c_str(), file_);
      std::fflush(file_);
    }
    return sample;
  }

 private:
  std::FILE* file_;
  Clock::time_point start_;
  std::map<std::string, Resident> least_;
};

/// Runs the window's event loop for so many minutes, sampling all along.
std::vector<Sample> keep_open(double minutes_open, Recorder& recorder, std::string_view phase) {
  constexpr guint READ_MS = 1000;
  std::vector<Sample> samples{recorder.take(phase)};
  const auto end = Clock::now() + std::chrono::duration<double, std::ratio<60>>(minutes_open);
  const auto reads_a_sample = static_cast<int>(plan.sample_seconds * 1000 / READ_MS);
  bool due = false;
  const auto set = [](gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return gboolean(G_SOURCE_CONTINUE);
  };
  const guint timer = g_timeout_add(READ_MS, set, &due);
  for (int reads = 1; Clock::now() < end;) {
    g_main_context_iteration(nullptr, TRUE);
    if (!std::exchange(due, false)) continue;
    if (reads++ % reads_a_sample == 0)
      samples.push_back(recorder.take(phase));
    else
      recorder.read();
  }
  g_source_remove(timer);
  return samples;
}

bool report(std::string_view phase, const std::vector<Sample>& samples) {
  bool within = true;
  for (const char* name : {PROGRAM, ENGINE_PROCESSES[0], ENGINE_PROCESSES[1]}) {
    const double growth = growth_mb_per_hour(samples, name, &Resident::all);
    within = within && growth < plan.bar_mb_per_hour;
    std::printf("%-9s %-21s %+7.2f MB an hour (%+.2f of no file, %+.2f of files)%s\n",
                std::string(phase).c_str(), name, growth,
                growth_mb_per_hour(samples, name, &Resident::anonymous),
                growth_mb_per_hour(samples, name, &Resident::files),
                growth < plan.bar_mb_per_hour ? "" : "  over the bar");
  }
  const auto heap = [&](long Sample::* member) {
    return growth_mb_per_hour(samples, [&](const Sample& sample) { return std::optional(sample.*member); });
  };
  std::printf("%-9s %-21s %+7.2f MB an hour in use, %+.2f held from the system\n", std::string(phase).c_str(),
              "the program's heap", heap(&Sample::heap_used_kb), heap(&Sample::heap_held_kb));
  std::fflush(stdout);
  return within;
}

class Soak : public testing::Test {
 protected:
  void choose_node() {
    browser.click("Node settings");
    browser.wait_until("!findButton('Save and test').disabled");
    browser.click("Regtest");
    browser.wait_until("$('#port').value");
    browser.type("port", std::to_string(node.port));
    browser.type("cookie", node.cookie);
    browser.click("Save and test");
    browser.wait_for_text("Connected to your node", ".message");
    browser.click("Back");
    browser.wait_for_page("welcome.html");
  }

  void restore() {
    browser.click("RESTORE FROM SEED");
    browser.type("phrase", PHRASE);
    browser.type("pass", PASSPHRASE);
    browser.type("pass2", PASSPHRASE);
    browser.click("RESTORE WALLET");
    wait_until_synced();
  }

  void wait_until_synced() { browser.wait_until("textOf($('#sync-label')).startsWith('Synced · block')"); }

  void lock_and_unlock() {
    browser.click("Lock wallet");
    browser.wait_for_page("unlock.html");
    browser.type("pass", PASSPHRASE);
    browser.click("UNLOCK");
    browser.wait_for_page("wallet.html");
    wait_until_synced();
  }

  test::Home home;
  brimlet::commands::Dispatcher dispatcher{must(brimlet::app::setup())};
  test::Browser browser{std::bind_front(&brimlet::commands::Dispatcher::invoke_handler, &dispatcher)};
};

TEST_F(Soak, NoProcessGrowsWhileTheWindowStaysOpen) {
  browser.wait_for_page("welcome.html");
  choose_node();
  restore();
  const std::string address = browser.eval("(await api('receive_unified_address')).addr") + "\n";
  ASSERT_EQ(write(node.to_node, address.data(), address.size()), static_cast<ssize_t>(address.size()));
  // Unlocked as a person unlocks it, so that the page is the one that the wallet shows after that.
  lock_and_unlock();

  std::FILE* samples = plan.samples_file.empty() ? nullptr : std::fopen(plan.samples_file.c_str(), "w");
  Recorder recorder(samples);
  keep_open(plan.warm_up, recorder, "warm-up");
  const auto overview = keep_open(plan.overview, recorder, "overview");
  browser.click("History");
  browser.wait_until("$('#screen-history')");
  const auto history = keep_open(plan.history, recorder, "history");
  browser.click("Overview");

  std::printf("Resident memory, fitted over each phase (the bar: %.1f MB an hour)\n", plan.bar_mb_per_hour);
  EXPECT_TRUE(report("overview", overview));
  EXPECT_TRUE(report("history", history));

  // Each unlock is followed by the same wait, so that the first and the last are measured alike.
  const auto settled = [&] {
    return static_cast<double>(keep_open(1, recorder, "cycles").back().resident_kb[PROGRAM].all) / 1024;
  };
  const double before = settled();
  for (int cycle = 0; cycle < plan.cycles; ++cycle) lock_and_unlock();
  const double after = settled();
  std::printf("%d lock and unlock cycles: the program from %.1f to %.1f MB, %+.1f (the bar: %.1f)\n",
              plan.cycles, before, after, after - before, plan.cycles_bar_mb);
  EXPECT_LT(std::abs(after - before), plan.cycles_bar_mb);
  if (samples) std::fclose(samples);
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto wiped = brimlet::window::wipe_freed_memory(argv); !wiped) {
    std::fprintf(stderr, "freed memory is not wiped: %s\n", wiped.error().message.c_str());
    return 1;
  }
  testing::InitGoogleMock(&argc, argv);
  read_plan(argv + 1);
  node = start_node();
  return RUN_ALL_TESTS();
}
