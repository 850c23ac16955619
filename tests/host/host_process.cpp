/*
 * Runs command-host with one end of a socket pair as both its standard input and output, and talks
 * to it over the other end in lines of JSON. exchange sends a line and blocks until one comes
 * back, so calls from several threads would mix up their answers. Once quit has reaped the child,
 * pid_ is 0, which tells the destructor that nothing is left to kill.
 */
#include "tests/host/host_process.h"

#include <fmt/core.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "platform/panic.h"

namespace test {

using platform::invariant;

HostProcess::HostProcess(std::optional<mode_t> file_mask) {
  std::array<int, 2> ends{};
  invariant(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) == 0, "no socket pair");
  socket_ = ends[0];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  // Or it would keep the test node's port open after the node has stopped.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::string host = COMMAND_HOST;
  // A spawned process has no way to set its mask but a shell, which then becomes command-host.
  std::string shell = "/bin/sh";
  std::string flag = "-c";
  // A mask of octal 77 gives umask 0077. The path of command-host follows the script as $0, and
  // exec keeps pid_ its own number and not that of a shell.
  std::string script = file_mask ? fmt::format("umask {:04o} && exec \"$0\"", *file_mask) : "";
  std::vector<char*> arguments{host.data(), nullptr};
  if (file_mask) arguments = {shell.data(), flag.data(), script.data(), host.data(), nullptr};
  const int failure = posix_spawn(&pid_, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this copy closed only the child holds its end, so its death ends read_line's wait with
  // HostEnded.
  close(ends[1]);
  invariant(failure == 0, "cannot start command-host");
}

HostProcess::~HostProcess() {
  if (pid_ != 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(socket_);
}

Answer HostProcess::exchange(const std::string& command, const std::string& arguments) {
  send_line(R"({"cmd":)" + Json(command).dump() + R"(,"args":)" + arguments + "}");
  const Json answer = Json::parse(read_line());
  if (answer.contains("err")) return platform::fail(platform::Error{answer["err"]});
  return Answer(tl::in_place, answer.at("ok"));
}

void HostProcess::send_line(const std::string& line) const {
  const std::string whole = line + '\n';
  // Without MSG_NOSIGNAL, writing to a child that has ended would kill the test with SIGPIPE.
  if (send(socket_, whole.data(), whole.size(), MSG_NOSIGNAL) != std::ssize(whole)) throw HostEnded();
}

std::string HostProcess::read_line() const {
  std::string line;
  for (char character = 0; read(socket_, &character, 1) == 1; line += character)
    if (character == '\n') return line;
  throw HostEnded();
}

void HostProcess::limit_file_size(rlim_t bytes) const {
  // SIGXFSZ dumps core unless it is handled or ignored.
  const rlimit no_core_dump{};
  const rlimit size{.rlim_cur = bytes, .rlim_max = RLIM_INFINITY};
  invariant(prlimit(pid_, RLIMIT_CORE, &no_core_dump, nullptr) == 0 &&
                prlimit(pid_, RLIMIT_FSIZE, &size, nullptr) == 0,
            "cannot limit command-host");
}

int HostProcess::quit() {
  shutdown(socket_, SHUT_WR);
  int status = -1;
  waitpid(std::exchange(pid_, 0), &status, 0);
  return status;
}

}  // namespace test
