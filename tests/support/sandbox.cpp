/*
 * Gives tests temporary folders, scoped environment variables, whole-file text access and the
 * process's threads as listed under /proc/self/task. Both guard classes act in their constructor
 * and undo it in their destructor, so nested ScopedEnv objects for one name unwind to the value
 * before the outermost. Failures to create a folder, read or write are thrown as exceptions, which
 * end the test.
 */
#include "tests/support/sandbox.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace test {
namespace {

void set_variable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = std::filesystem::temp_directory_path() / "brimlet-test-XXXXXX";
  // mkdtemp overwrites the six X's in place, so the pattern must be a mutable string and holds the
  // real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the destructor,
  // which would end the process.
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // Copied before the variable changes, because setenv may invalidate the pointer. A variable that
  // was unset leaves `previous_` empty, so the destructor unsets it again.
  if (const char* previous = std::getenv(name_.c_str())) previous_ = previous;
  set_variable(name_, value);
}

ScopedEnv::~ScopedEnv() { set_variable(name_, previous_); }

std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void write_text(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  // Flushing here brings out a write error that the stream's destructor would swallow.
  if (!(file << text).flush()) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> thread_ids() {
  std::vector<std::string> ids;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ids.push_back(task.path().filename());
  return ids;
}

std::vector<std::string> threads_named(std::string_view name) {
  std::vector<std::string> ids;
  for (std::string& id : thread_ids()) {
    std::ifstream comm(std::filesystem::path("/proc/self/task") / id / "comm");
    std::string line;
    // A thread may end after it was listed; its name then cannot be read and it is skipped.
    if (std::getline(comm, line) && line == name) ids.push_back(std::move(id));
  }
  return ids;
}

}  // namespace test
