/*
 * Exercises the file functions on real temporary folders: what ends up in a file, which
 * permissions files and folders get, and how paths are made, compared and refused. The permission
 * test does its writing in a child process and looks at the outcome from the parent, through the
 * file system they share. Failures are compared by the system's message where the wording matters,
 * and otherwise only for having failed.
 */
#include "platform/files.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "tests/support/results.h"
#include "tests/support/sandbox.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Keeps the nine permission bits and the three special ones. lstat looks at a link itself and not
// at its target. A path that cannot be read gives 0, which equals none of the modes expected
// below.
unsigned permissions_of(const Path& path) {
  struct stat status{};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777U : 0U;
}

TEST(Files, WriteTruncatesAndAppendDoesNot) {
  const test::TempDir folder;
  const Path path = folder / "file";
  must(append_to_file(path, bytes_of("a longer text")));
  // Three bytes replace thirteen. Without truncation the old tail would stay and the file would
  // begin with "oneonger text".
  must(write_file(path, bytes_of("one")));
  must(append_to_file(path, bytes_of("two")));
  EXPECT_EQ(text_of(must(read_secret_file(path))), "onetwo");
}

// The last mask takes the owner's own rights from whatever the system makes.
TEST(Files, WhatTheyWriteAndMakeIsTheOwnersAloneWhateverTheMask) {
  for (const mode_t mask : {0000, 0022, 0777}) {
    const test::TempDir root;
    fs::create_directory(root / "there");
    // The mode is set explicitly because creation is subject to the mask of the test's own
    // process. It must still be 0755 at the end: folders that were already there are left alone.
    fs::permissions(root / "there", fs::perms(0755));
    for (const char* loose : {"there/written", "there/appended", "there/locked"}) {
      test::write_text(root / loose, "older");
      // The files start out open to everyone, so 0600 afterwards proves that an existing file is
      // tightened too and not only a new one.
      fs::permissions(root / loose, fs::perms(0666));
    }
    const auto write_under_the_mask = [&] {
      ::umask(mask);
      // The chain stops at the first failure and the child then exits with 1. create_folders has
      // to come first, as two later writes go into the folders it makes, whereas replace_file
      // makes its missing folders itself.
      const bool all = create_folders(root / "there/made/below") &&
                       write_file(root / "there/written", bytes_of("new")) &&
                       append_to_file(root / "there/appended", bytes_of("more")) &&
                       File::open_or_create(root / "there/locked") &&
                       write_file(root / "there/made/below/new", bytes_of("new")) &&
                       append_to_file(root / "there/made/appended", bytes_of("new")) &&
                       replace_file(root / "there/replaced/below/file", bytes_of("new"));
      _exit(all ? 0 : 1);
    };
    // The mask belongs to the whole process, so it is changed only in the child that EXPECT_EXIT
    // starts. The parent can still make its folders for the next round.
    EXPECT_EXIT(write_under_the_mask(), testing::ExitedWithCode(0), "") << mask;

    EXPECT_EQ(permissions_of(root / "there"), 0755U) << mask;
    for (const char* folder : {"there/made", "there/made/below", "there/replaced", "there/replaced/below"})
      EXPECT_EQ(permissions_of(root / folder), 0700U) << folder << " " << mask;
    for (const char* file : {"there/written", "there/appended", "there/locked", "there/made/below/new",
                             "there/made/appended", "there/replaced/below/file"})
      EXPECT_EQ(permissions_of(root / file), 0600U) << file << " " << mask;
    EXPECT_EQ(test::read_text(root / "there/appended"), "oldermore");
    EXPECT_EQ(test::read_text(root / "there/locked"), "older");
  }
}

TEST(Files, FolderCreationNamesWhatIsInTheWay) {
  const test::TempDir root;
  test::write_text(root / "file", "");
  for (const char* blocked : {"file", "file/below"})
    EXPECT_THAT(create_folders(root / blocked), FailsWith("Not a directory (os error 20)")) << blocked;
  // Doubled slashes, "." and a slash at the end add no folders of their own, and an empty path
  // succeeds with nothing to make.
  must(create_folders(root / "a//b/./c/"));
  EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
  must(create_folders(""));
}

TEST(Files, AZeroByteDoesNotCutAPathShort) {
  const test::TempDir folder;
  test::write_text(folder / "file", "content");
  // The length 12 keeps the zero byte and what follows it in the string. A system call would stop
  // at that byte and open "file", which exists.
  EXPECT_FALSE(read_file(folder / std::string("file\0.cookie", 12)));
}

TEST(Files, ComparesPathsByComponents) {
  for (const char* same : {"/a//b", "/a/b/", "/a/./b/.", "/./a/b"})
    EXPECT_TRUE(same_path("/a/b", same)) << same;
  // ".." is not resolved: if "c" were a link, "/a/c/../b" could lead elsewhere than "/a/b".
  for (const char* other : {"a/b", "/a/B", "/a/c/../b", "/a"})
    EXPECT_FALSE(same_path("/a/b", other)) << other;
  // A "." inside a path is ignored, but one at the start of a relative path counts as a component.
  EXPECT_FALSE(same_path("./a", "a"));
}

TEST(Files, FindsTheProgramsFolder) { EXPECT_TRUE(path_exists(program_folder().value() / "platform_tests")); }

}  // namespace
}  // namespace platform
