#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/text.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Nobody else on the computer has any business with the program's files: the log tells what was paid, and
// whoever can open a lock file can take its lock.
constexpr unsigned FOR_OWNER_ONLY = 0600;
constexpr unsigned FOLDER_FOR_OWNER_ONLY = 0700;
constexpr unsigned PERMISSION_BITS = 07777;

/// Some systems refuse to move more in one call.
constexpr std::size_t MOST_BYTES_A_CALL = INT_MAX;
constexpr std::size_t READ_AHEAD_BYTES = 4096;
constexpr std::size_t ACCOUNT_RECORD_BYTES = 16384;

/// The result of a system call, which is repeated while a signal interrupts it.
template <class Call>
IoResult<std::size_t> uninterrupted(Call call) {
  while (true) {
    const auto result = call();
    if (result >= 0) return static_cast<std::size_t>(result);
    if (errno != EINTR) return fail(IoError::last());
  }
}

template <class Buffer>
IoResult<Buffer> read_whole(const Path& path) {
  const File file = TRY(File::open(path, O_RDONLY));
  std::error_code size_unknown;
  const std::uintmax_t size = fs::file_size(path, size_unknown);
  Buffer content((size_unknown ? 0 : size) + READ_AHEAD_BYTES);
  std::size_t filled = 0;
  while (const std::size_t count = TRY(file.read(std::span(content).subspan(filled)))) {
    filled += count;
    if (filled == content.size()) content.resize(2 * filled);
  }
  content.resize(filled);
  return content;
}

IoResult<void> rename_or_discard(const Path& from, const Path& to) {
  IoResult<void> renamed = rename_file(from, to);
  if (!renamed) ::unlink(from.c_str());
  return renamed;
}

void flush_folder_of(const Path& path) {
  const auto folder = File::open(path.has_parent_path() ? path.parent_path() : ".", O_RDONLY);
  if (folder) std::ignore = folder->flush();
}

bool is_folder(const Path& path) {
  std::error_code unknown;
  return fs::is_directory(path, unknown);
}

/// The folders of `folder` and above it that are missing, the topmost first.
std::vector<Path> missing_folders(const Path& folder) {
  std::vector<Path> missing;
  for (Path above = folder; !above.empty() && !is_folder(above); above = above.parent_path()) {
    missing.insert(missing.begin(), above);
    if (above == above.parent_path()) break;
  }
  return missing;
}

std::vector<Path> components(const Path& path) {
  std::vector<Path> kept;
  for (const Path& component : path) {
    if (!component.empty() && (kept.empty() || component != ".")) kept.push_back(component);
  }
  return kept;
}

std::optional<Path> unless_empty(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  return path;
}

}  // namespace

IoResult<File> File::open(const Path& path, int flags, unsigned permissions) {
  // The system would stop at the zero byte, and so open another file than the one named.
  if (path.native().find('\0') != std::string::npos) return fail(IoError::from_os(EINVAL));
  const auto descriptor =
      TRY(uninterrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC, permissions); }));
  return File(static_cast<int>(descriptor));
}

IoResult<File> File::open_or_create(const Path& path) { return open_for_owner(path, O_RDWR); }

IoResult<File> File::open_for_owner(const Path& path, int flags) {
  File file = TRY(open(path, flags | O_CREAT, FOR_OWNER_ONLY));
  // The mask may have taken the owner's own rights from a new file, and a file of an older version may be
  // open to others. A file system that keeps permissions of its own refuses the change, which is no reason to
  // fail.
  struct stat status{};
  if (::fstat(file.descriptor_, &status) == 0 && (status.st_mode & PERMISSION_BITS) != FOR_OWNER_ONLY)
    std::ignore = ::fchmod(file.descriptor_, FOR_OWNER_ONLY);
  return file;
}

File& File::operator=(File&& other) noexcept {
  // What this file held is closed now, not when `other` ends: it may be a lock.
  File previous(std::exchange(descriptor_, std::exchange(other.descriptor_, -1)));
  return *this;
}

File::~File() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

IoResult<std::size_t> File::read(std::span<std::uint8_t> buffer) const {
  return uninterrupted(
      [&] { return ::read(descriptor_, buffer.data(), std::min(buffer.size(), MOST_BYTES_A_CALL)); });
}

IoResult<void> File::write_all(ByteView bytes) const {
  while (!bytes.empty()) {
    const std::size_t written = TRY(uninterrupted(
        [&] { return ::write(descriptor_, bytes.data(), std::min(bytes.size(), MOST_BYTES_A_CALL)); }));
    if (written == 0) return fail(IoError{"failed to write whole buffer"});
    bytes = bytes.subspan(written);
  }
  return {};
}

void File::start_writeback() const {
#ifdef SYNC_FILE_RANGE_WRITE
  // A hint: should it fail, `flush` still writes everything.
  std::ignore = ::sync_file_range(descriptor_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

IoResult<void> File::flush() const {
#ifdef F_FULLFSYNC
  TRY(uninterrupted([&] { return ::fcntl(descriptor_, F_FULLFSYNC); }));
#else
  TRY(uninterrupted([&] { return ::fsync(descriptor_); }));
#endif
  return {};
}

bool File::try_lock() const { return ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0; }

IoResult<Bytes> read_file(const Path& path) { return read_whole<Bytes>(path); }

IoResult<SecretBytes> read_secret_file(const Path& path) { return read_whole<SecretBytes>(path); }

IoResult<void> write_file(const Path& path, ByteView bytes) {
  const File file = TRY(File::open_for_owner(path, O_WRONLY | O_TRUNC));
  return file.write_all(bytes);
}

IoResult<void> append_to_file(const Path& path, ByteView bytes) {
  const File file = TRY(File::open_for_owner(path, O_WRONLY | O_APPEND));
  return file.write_all(bytes);
}

IoResult<void> replace_file(const Path& target, ByteView bytes) {
  const Path temporary =
      TRY(write_beside(target, "", [&](const File& file) { return file.write_all(bytes); }));
  return put_in_place(temporary, target);
}

IoResult<Path> write_beside(const Path& target, std::string_view tag,
                            const std::function<IoResult<void>(const File&)>& write) {
  TRY(create_folders(target.parent_path()));
  Path temporary = with_suffix(target, ".tmp" + std::to_string(::getpid()) + std::string(tag));
  const File file = TRY(File::open_for_owner(temporary, O_WRONLY | O_TRUNC));
  TRY(write(file));
  TRY(file.flush());
  return temporary;
}

IoResult<void> put_in_place(const Path& temporary, const Path& target) {
  TRY(rename_or_discard(temporary, target));
  flush_folder_of(target);  // The content is safe already, so a failure here is not the caller's.
  return {};
}

IoResult<void> rename_file(const Path& from, const Path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return fail(IoError::last());
  return {};
}

IoResult<void> remove_file(const Path& path) {
  if (::unlink(path.c_str()) != 0) return fail(IoError::last());
  return {};
}

IoResult<void> create_folders(const Path& folder) {
  for (const Path& missing : missing_folders(folder)) {
    if (::mkdir(missing.c_str(), FOLDER_FOR_OWNER_ONLY) == 0) {
      // The mask may have taken the owner's own rights, which the folders below need.
      std::ignore = ::chmod(missing.c_str(), FOLDER_FOR_OWNER_ONLY);
      continue;
    }
    if (errno != EEXIST) return fail(IoError::last());
    // Another process may have made it meanwhile, and it stays as that one made it.
    if (!is_folder(missing)) return fail(IoError::from_os(ENOTDIR));
  }
  return {};
}

bool path_exists(const Path& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

Path with_suffix(Path path, std::string_view suffix) {
  path += suffix;
  return path;
}

bool same_path(const Path& a, const Path& b) { return components(a) == components(b); }

std::string display_path(const Path& path) { return utf8_lossy(path.native()); }

std::optional<Path> home_folder() {
  if (const char* home = std::getenv("HOME")) return unless_empty(home);
  std::vector<char> texts(ACCOUNT_RECORD_BYTES);
  passwd account{};
  passwd* found = nullptr;
  ::getpwuid_r(::getuid(), &account, texts.data(), texts.size(), &found);
  return unless_empty(found != nullptr ? found->pw_dir : nullptr);
}

std::optional<Path> program_folder() {
#ifdef __APPLE__
  char program[PATH_MAX];
  std::uint32_t size = sizeof program;
  if (_NSGetExecutablePath(program, &size) != 0) return std::nullopt;
#else
  const char* program = "/proc/self/exe";
#endif
  std::error_code failure;
  const Path resolved = fs::canonical(program, failure);
  if (failure) return std::nullopt;
  return resolved.parent_path();
}

}  // namespace platform
