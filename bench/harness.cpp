/*
 * Holds the process to at most two cores, runs the benchmark linked into it and turns the outcome
 * into an exit code. Report prints each line as it comes and remembers a miss, which main reads at
 * the end. Peak readings reset a counter that belongs to the whole process, so measurements of
 * peak memory must not be nested or overlap.
 */
#include "bench/harness.h"

#include <fmt/core.h>
#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include "platform/panic.h"

namespace bench {
namespace {

constexpr int CORES = 2;

std::optional<int> spare;

/// Before any thread starts: thread pools size themselves by it, and child processes inherit it.
void hold_to_two_cores() {
  cpu_set_t cores;
  platform::invariant(sched_getaffinity(0, sizeof cores, &cores) == 0, "cannot read the usable cores");
  // Drops the lowest-numbered cores first: of cores 0 to 3 it clears 0 and 1, keeps 2 and 3, and
  // leaves 1 as the spare. With two or fewer the loop never runs and the spare stays empty.
  for (int core = 0; CPU_COUNT(&cores) > CORES; ++core) {
    if (CPU_ISSET(core, &cores)) spare = core;
    CPU_CLR(core, &cores);
  }
  platform::invariant(sched_setaffinity(0, sizeof cores, &cores) == 0, "cannot choose the cores");
}

void forget_peak_memory() {
  // Free heap pages go back first, because the peak restarts from what is resident now.
  malloc_trim(0);
  constexpr char RESET_PEAK = '5';
  std::ofstream control("/proc/self/clear_refs");
  platform::invariant(control.put(RESET_PEAK).flush().good(), "cannot reset the peak memory");
}

}  // namespace

double status_mib(std::string_view field, std::string_view process) {
  std::ifstream status(fmt::format("/proc/{}/status", process));
  const std::string label = fmt::format("{}:", field);
  double kib = 0;
  for (std::string word; status >> word;)
    if (word == label && status >> kib) return kib / 1024;
  platform::panic(fmt::format("cannot read {} of process {}", field, process));
}

std::optional<int> spare_core() { return spare; }

void Report::at_most(std::string_view what, double ratio, double limit, std::string_view details) {
  target(what, fmt::format("{:.2f} (at most {}; {})", ratio, limit, details), ratio <= limit);
}

void Report::target(std::string_view what, std::string_view details, bool met) {
  fmt::print("{}: {} {}\n", what, details, met ? "ok" : "MISSED");
  std::fflush(stdout);
  all_met_ = all_met_ && met;
}

double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> samples) {
  std::ranges::sort(samples);
  // With an even count this is the upper of the middle two; no samples at all throws.
  return samples.at(samples.size() / 2);
}

double peak_mib_of(const std::function<void()>& work) {
  forget_peak_memory();
  work();
  return status_mib("VmHWM");
}

}  // namespace bench

int main() try {
  bench::hold_to_two_cores();
  bench::Report report;
  bench::run(report);
  return report.all_met() ? 0 : 1;
} catch (const std::exception& failure) {
  fmt::print(stderr, "the benchmark failed: {}\n", failure.what());
  return 2;
}
