// The frame of every benchmark. Each bench/NAME_bench.cpp defines `bench::run` and becomes a program of its
// own, held to two cores, which `scripts/bench` runs. A target is a ratio of two measurements of the same
// run.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace bench {

/// Prints the lines of a benchmark. The program fails when one of them is missed.
class Report {
 public:
  /// "WHAT: 0.61 (at most 0.75; DETAILS) ok", or MISSED.
  void at_most(std::string_view what, double ratio, double limit, std::string_view details);
  /// "WHAT: DETAILS ok", or MISSED: for a target that is more than one bound on a ratio.
  void target(std::string_view what, std::string_view details, bool met);
  /// "WHAT: VALUE ok": a figure that has no target.
  void figure(std::string_view what, std::string_view value) { target(what, value, true); }

  bool all_met() const { return all_met_; }

 private:
  bool all_met_ = true;
};

/// Defined by each benchmark.
void run(Report& report);

/// A core that the benchmark let go of, beside the two it is held to: none on a machine of two.
std::optional<int> spare_core();

double seconds_of(const std::function<void()>& work);
double median(std::vector<double> samples);

/// The most memory that the process held while `work` ran, in MiB.
double peak_mib_of(const std::function<void()>& work);
/// A figure of memory that the kernel keeps of a process, such as "VmHWM" (its peak) or "VmRSS", in MiB.
double status_mib(std::string_view field, std::string_view process = "self");

}  // namespace bench
