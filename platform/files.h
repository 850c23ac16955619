// Files and paths, with the operating system's own message for every failure.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/bytes.h"
#include "platform/result.h"
#include "platform/secret.h"

namespace platform {

using Path = std::filesystem::path;

/// An open file, closed at the end of its scope and never inherited by a child process.
class File {
 public:
  /// For reading and writing, as open_for_owner; a missing file is created empty and a present one keeps its
  /// content.
  static IoResult<File> open_or_create(const Path& path);
  /// Creates the file when it is missing. Whatever the process's file-creation mask, and whatever a present
  /// file had, it is left with permissions 0600 on a file system that keeps permissions.
  static IoResult<File> open_for_owner(const Path& path, int flags);
  /// `flags` and `permissions` are those of open(2).
  static IoResult<File> open(const Path& path, int flags, unsigned permissions = 0);

  File(File&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  File& operator=(File&& other) noexcept;
  ~File();

  /// How many bytes were read into `buffer`: none only at the end of the file.
  IoResult<std::size_t> read(std::span<std::uint8_t> buffer) const;
  IoResult<void> write_all(ByteView bytes) const;
  /// Has the system begin writing what has been written so far to the disk, without waiting for it, so that
  /// `flush` finds less left to do.
  void start_writeback() const;
  /// Returns once the content is on stable storage, past the drive's own cache.
  IoResult<void> flush() const;
  /// Takes the exclusive advisory lock without waiting. It is held until this file is closed.
  bool try_lock() const;

 private:
  explicit File(int descriptor) : descriptor_(descriptor) {}

  int descriptor_;
};

IoResult<Bytes> read_file(const Path& path);
IoResult<SecretBytes> read_secret_file(const Path& path);

/// Creates or truncates the file, and leaves it as open_for_owner does. Not crash-safe: see replace_file.
IoResult<void> write_file(const Path& path, ByteView bytes);
/// Creates the file when it is missing, and leaves it as open_for_owner does.
IoResult<void> append_to_file(const Path& path, ByteView bytes);
/// Replaces `target` so that a crash leaves its old content or the new, never a mixture. Creates the missing
/// folders, and leaves a file that only its owner can read.
IoResult<void> replace_file(const Path& target, ByteView bytes);
/// The first half of `replace_file`, for writes that may run at once: what `write` hands to the open file,
/// on stable storage in a file of its own beside `target`, whose name ends in `tag`. Answers that file's
/// path.
IoResult<Path> write_beside(const Path& target, std::string_view tag,
                            const std::function<IoResult<void>(const File&)>& write);
/// The second half: renames `temporary` over `target`, or removes it when that fails.
IoResult<void> put_in_place(const Path& temporary, const Path& target);
IoResult<void> rename_file(const Path& from, const Path& to);
IoResult<void> remove_file(const Path& path);

/// Creates `folder` and the missing ones above it, each with permissions 0700 whatever the mask; folders that
/// are there already stay as they are. The empty path is the current folder.
IoResult<void> create_folders(const Path& folder);

/// Whether anything is at `path`; what cannot be examined is not there.
bool path_exists(const Path& path);

/// `path` with `suffix` added to its file name.
Path with_suffix(Path path, std::string_view suffix);
/// Compares by components: doubled or trailing separators and a "." after the start make no difference.
bool same_path(const Path& a, const Path& b);
/// The path as text, with U+FFFD for bytes that are not UTF-8.
std::string display_path(const Path& path);

/// HOME, or the account's folder when that is not set. An empty HOME means that there is none.
std::optional<Path> home_folder();
/// The folder that holds the running program.
std::optional<Path> program_folder();

}  // namespace platform
