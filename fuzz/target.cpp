// What libFuzzer calls.
#include "fuzz/target.h"

#include <cstdlib>
#include <iostream>
#include <map>

#include "fuzz/json_mutator.h"
#include "tests/support/sandbox.h"

namespace fuzz {
namespace {

std::map<std::string, const Target*>& targets() {
  static std::map<std::string, const Target*> by_name;
  return by_name;
}

const Target* chosen = nullptr;

const Target& target_from_environment() {
  const char* name = std::getenv("FUZZ_TARGET");
  if (name != nullptr && targets().contains(name)) return *targets()[name];
  std::cerr << "Set FUZZ_TARGET to one of:\n";
  for (const auto& [known, target] : targets()) std::cerr << "  " << known << '\n';
  std::exit(EXIT_FAILURE);
}

/// Seeds are made afresh by the code under test, so that they cannot fall behind its formats.
std::string write_seeds() {
  static const test::TempDir folder;
  std::size_t count = 0;
  for (const std::string& seed : chosen->seeds()) test::write_text(folder / std::to_string(++count), seed);
  return folder.path();
}

}  // namespace

Target::Target(Form input_form, Seeds (*make_seeds)(), void (*run_input)(std::string_view),
               std::source_location where)
    : form(input_form), seeds(make_seeds), run(run_input) {
  targets()[std::filesystem::path(where.file_name()).stem()] = this;
}

/// Adds the seeds as the last corpus, unless the arguments name single inputs to run again.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  chosen = &target_from_environment();
  static std::string seeds = write_seeds();
  static std::vector<char*> arguments(*argv, *argv + *argc);
  if (!std::filesystem::is_regular_file(arguments.back()) || *argc == 1) arguments.push_back(seeds.data());
  *argc = static_cast<int>(arguments.size());
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  chosen->run(platform::text_of({data, size}));
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned seed) {
  constexpr unsigned ONE_IN = 4;  // So many inputs are still mutated as bytes, to try the JSON readers.
  if (chosen->form == Target::Form::JsonLines && seed % ONE_IN != 0) {
    const auto mutated = mutate_json_line(platform::text_of({data, size}), seed);
    if (mutated && mutated->size() <= max_size) return std::ranges::copy(*mutated, data).out - data;
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

}  // namespace fuzz
