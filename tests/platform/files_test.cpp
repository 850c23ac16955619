#include "platform/files.h"

#include <gmock/gmock.h>

#include "tests/support/results.h"
#include "tests/support/sandbox.h"

namespace platform {
namespace {

TEST(Files, WriteTruncatesAndAppendDoesNot) {
  const test::TempDir folder;
  const Path path = folder / "file";
  must(append_to_file(path, bytes_of("a longer text")));
  must(write_file(path, bytes_of("one")));
  must(append_to_file(path, bytes_of("two")));
  EXPECT_EQ(text_of(must(read_secret_file(path))), "onetwo");
}

TEST(Files, AZeroByteDoesNotCutAPathShort) {
  const test::TempDir folder;
  test::write_text(folder / "file", "content");
  EXPECT_FALSE(read_file(folder / std::string("file\0.cookie", 12)));
}

TEST(Files, ComparesPathsByComponents) {
  for (const char* same : {"/a//b", "/a/b/", "/a/./b/.", "/./a/b"})
    EXPECT_TRUE(same_path("/a/b", same)) << same;
  for (const char* other : {"a/b", "/a/B", "/a/c/../b", "/a"})
    EXPECT_FALSE(same_path("/a/b", other)) << other;
  EXPECT_FALSE(same_path("./a", "a"));
}

TEST(Files, FindsTheProgramsFolder) { EXPECT_TRUE(path_exists(program_folder().value() / "platform_tests")); }

}  // namespace
}  // namespace platform
