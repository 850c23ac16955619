#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>

#include "tests/host/client.h"

namespace test {

/// Thrown by a call that command-host did not live to answer.
struct HostEnded : std::runtime_error {
  HostEnded() : std::runtime_error("command-host ended without an answer") {}
};

/// A run of command-host in the environment of the moment; a new one is a restart of the program.
class HostProcess final : public Client {
 public:
  /// With `file_mask`, it runs with that file-creation mask in the place of this process's.
  explicit HostProcess(std::optional<mode_t> file_mask = std::nullopt);
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;
  /// Kills it if it still runs, as a power cut would.
  ~HostProcess() override;

  Answer exchange(const std::string& command, const std::string& arguments) override;

  /// The two halves of an exchange, without the line breaks.
  void send_line(const std::string& line) const;
  std::string read_line() const;

  /// Ends its input and answers its wait status, which is 0 for an orderly end.
  int quit();

  /// From now on a write that would take a file beyond `bytes` raises SIGXFSZ, or fails if that is ignored.
  void limit_file_size(rlim_t bytes) const;

  pid_t pid() const { return pid_; }

 private:
  int socket_ = -1;  ///< Its standard input and output.
  pid_t pid_ = 0;
};

}  // namespace test
