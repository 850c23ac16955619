// Keeps a test away from the folders and settings of whoever runs it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

/// A new empty folder, removed with its content at the end of the scope.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

/// Sets an environment variable, or with no value unsets it, until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

std::string read_text(const std::filesystem::path& path);
/// Creates the parent folders too.
void write_text(const std::filesystem::path& path, std::string_view text);

/// The ids of this process's threads.
std::vector<std::string> thread_ids();
/// The ids of this process's threads that bear `name`.
std::vector<std::string> threads_named(std::string_view name);

}  // namespace test
