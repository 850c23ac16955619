// Keeps a passphrase and words of a phrase where a search of memory could miss them, for the test of
// memory-search, and wipes them when told to.
//
//   memory-holder PASSPHRASE_HEX PHRASE_HEX [--secret-memory]
//
// It forks first, so that the copies stand in a grandchild of whoever starts it. Its first line of output
// gives that grandchild's id and the addresses of:
//   the passphrase in a block of the heap;
//   words 1-3 in the one page that was written of a reservation of 16 GiB, which is inaccessible again;
//   words 4-6 across the boundary of two pages;
//   words 7-9 in UTF-16LE in a block of the heap;
//   words 10-12 as JSON strings, as a page's script writes them, in a block of the heap.
// With --secret-memory it also holds a page that no other process can read, and says "no secret memory"
// first when the kernel has none. A line on its input wipes the copies in place, and it answers "wiped";
// the end of its input ends it.
#include <fmt/core.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "tests/support/masked.h"

namespace {

constexpr std::size_t RESERVED = std::size_t{16} << 30;
constexpr std::size_t WRITTEN_AT = std::size_t{10} << 30;
const std::size_t PAGE = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

/// Puts one character at a time of words `first` to `first + count - 1`, counted from 0, of a phrase whose
/// words have one space between them, so that no other copy of them comes to be.
template <class Put>
void put_words(const test::Masked& phrase, std::size_t first, std::size_t count, Put put) {
  std::size_t word = 0;
  for (std::size_t index = 0; index < phrase.size(); ++index) {
    const char character = phrase.at(index);
    if (character == ' ') ++word;
    if (word >= first && word < first + count && (character != ' ' || word != first)) put(character);
  }
}

std::size_t size_of_words(const test::Masked& phrase, std::size_t first, std::size_t count) {
  std::size_t size = 0;
  put_words(phrase, first, count, [&](char) { ++size; });
  return size;
}

void* map(std::size_t size, int protection) {
  void* memory = mmap(nullptr, size, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) std::exit(EXIT_FAILURE);
  return memory;
}

test::Masked masked_argument(const char* hex) {
  const std::optional<test::Masked> masked = test::Masked::from_hex(hex);
  if (!masked) std::exit(EXIT_FAILURE);
  return *masked;
}

/// A page of memory that the kernel keeps out of the reach of every other process.
bool hold_secret_memory() {
  const int descriptor = static_cast<int>(syscall(SYS_memfd_secret, 0));
  if (descriptor < 0 || ftruncate(descriptor, static_cast<off_t>(PAGE)) != 0) return false;
  void* memory = mmap(nullptr, PAGE, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
  if (memory == MAP_FAILED) return false;
  std::memset(memory, 1, PAGE);
  return true;
}

int hold(const test::Masked& passphrase, const test::Masked& phrase, bool secret_memory) {
  if (secret_memory && !hold_secret_memory()) std::cout << "no secret memory" << '\n' << std::flush;

  auto* heap = static_cast<char*>(std::malloc(passphrase.size()));
  for (std::size_t index = 0; index < passphrase.size(); ++index) heap[index] = passphrase.at(index);

  auto* reserved = static_cast<char*>(map(RESERVED, PROT_NONE));
  char* written = reserved + WRITTEN_AT;
  const std::size_t reserved_size = size_of_words(phrase, 0, 3);
  mprotect(written, PAGE, PROT_READ | PROT_WRITE);
  put_words(phrase, 0, 3, [at = written](char character) mutable { *at++ = character; });
  mprotect(written, PAGE, PROT_NONE);

  auto* pages = static_cast<char*>(map(2 * PAGE, PROT_READ | PROT_WRITE));
  const std::size_t seam_size = size_of_words(phrase, 3, 3);
  char* seam = pages + PAGE - seam_size / 2;
  put_words(phrase, 3, 3, [at = seam](char character) mutable { *at++ = character; });

  const std::size_t wide_size = 2 * size_of_words(phrase, 6, 3);
  auto* wide = static_cast<char*>(std::malloc(wide_size));
  put_words(phrase, 6, 3, [at = wide](char character) mutable {
    *at++ = character;
    *at++ = 0;
  });

  const std::size_t json_size = size_of_words(phrase, 9, 3) + 2 * 3;
  auto* json = static_cast<char*>(std::malloc(json_size));
  char* json_end = json;
  *json_end++ = '"';
  put_words(phrase, 9, 3, [&json_end](char character) {
    for (const char put : character == ' ' ? std::string_view("\",\"") : std::string_view(&character, 1))
      *json_end++ = put;
  });
  *json_end++ = '"';

  const auto address = [](const char* at) { return reinterpret_cast<std::uintptr_t>(at); };
  std::cout << fmt::format("{} {:#x} {:#x} {:#x} {:#x} {:#x}", getpid(), address(heap), address(written),
                           address(seam), address(wide), address(json))
            << '\n'
            << std::flush;

  std::string line;
  if (!std::getline(std::cin, line)) return EXIT_SUCCESS;
  explicit_bzero(heap, passphrase.size());
  mprotect(written, PAGE, PROT_READ | PROT_WRITE);
  explicit_bzero(written, reserved_size);
  mprotect(written, PAGE, PROT_NONE);
  explicit_bzero(seam, seam_size);
  explicit_bzero(wide, wide_size);
  explicit_bzero(json, json_size);
  std::cout << "wiped" << '\n' << std::flush;

  while (std::getline(std::cin, line)) {
  }
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--secret-memory")) return EXIT_FAILURE;
  const pid_t child = fork();
  if (child < 0) return EXIT_FAILURE;
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    return hold(masked_argument(argv[1]), masked_argument(argv[2]), argc == 4);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : EXIT_FAILURE;
}
