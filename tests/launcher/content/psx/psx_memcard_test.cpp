/*
 * Creates memory card images as real files in scratch folders and checks their bytes, their mode
 * and what is left after a failure. Faults are injected by swapping the table of file calls that
 * the card writer goes through. That table is shared by the whole process, so a test that swaps it
 * must put the system's calls back before the next creation that should succeed. The case of a
 * writer killed midway runs in a forked child, which keeps both the swapped table and the early
 * exit out of the test process.
 */
#include "launcher/content/psx/psx_memcard.h"
#include "runtime/file/atomic_file.h"
#include "tests/scratch_folders.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each call makes a new folder, so a test has to keep the path it got. If none can be made, /tmp
// itself is used.
std::string temp_dir() {
  const std::string dir = scratch_folders::make("/tmp/psx_memcard_XXXXXX");
  return dir.empty() ? "/tmp" : dir;
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(PsxMemcard, WritesTheFormattedImage) {
  const std::string path = temp_dir() + "/card1.mcd";
  // The mode of a new file depends on the process umask, so it is fixed at 022 for the call and
  // then restored.
  const mode_t mask = umask(022);
  ASSERT_EQ(create_ps1_memory_card(path.c_str()), 0);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "0666 less the umask";
  const std::vector<uint8_t> card = read_file(path);
  ASSERT_EQ(card.size(), 131072u);
  EXPECT_EQ(card[0], 'M');
  EXPECT_EQ(card[1], 'C');
  EXPECT_EQ(card[127], 0x0E);
  // The checksum equals the first byte here because the two 0xFF bytes cancel out: 0xA0 ^ 0xFF ^
  // 0xFF = 0xA0.
  for (int f = 1; f <= 15; ++f) {
    const uint8_t* fr = &card[f * 128];
    EXPECT_EQ(fr[0], 0xA0) << f;
    EXPECT_EQ(fr[8], 0xFF) << f;
    EXPECT_EQ(fr[9], 0xFF) << f;
    EXPECT_EQ(fr[127], 0xA0) << f;
  }
  for (int f = 16; f <= 35; ++f) {
    const uint8_t* fr = &card[f * 128];
    // The AND is 0xFF only if all four bytes are. Being an even number, they cancel to a checksum
    // of 0.
    EXPECT_EQ(fr[0] & fr[1] & fr[2] & fr[3], 0xFF) << f;
    EXPECT_EQ(fr[127], 0x00) << f;
  }
  for (size_t i = 36 * 128; i < 63 * 128; ++i) ASSERT_EQ(card[i], 0) << i;
  // 8064 is 63 x 128: the last frame of block 0 repeats frame 0.
  for (size_t i = 0; i < 128; ++i) ASSERT_EQ(card[8064 + i], card[i]) << i;
  // Block 0 ends at 0x2000, which is 64 frames of 128 bytes.
  for (size_t i = 0x2000; i < card.size(); ++i) ASSERT_EQ(card[i], 0xFF) << i;
  // Every frame of block 0 carries its XOR checksum.
  for (int f = 0; f < 64; ++f) {
    uint8_t x = 0;
    // For frame 0 this is 'M' ^ 'C' = 0x4D ^ 0x43 = 0x0E, the value expected above.
    for (int i = 0; i < 127; ++i) x ^= card[f * 128 + i];
    EXPECT_EQ(card[f * 128 + 127], x) << f;
  }
}

TEST(PsxMemcard, NeverOverwritesAndRefusesEmptyPaths) {
  const std::string path = temp_dir() + "/card.mcd";
  ASSERT_EQ(create_ps1_memory_card(path.c_str()), 0);
  {
    // Opening with in as well as out keeps the contents. The changed byte makes the card differ
    // from a fresh one, so a second creation that rewrote it would be noticed.
    std::ofstream out(path, std::ios::binary | std::ios::in);
    out.seekp(4096);
    out.put('Z');
  }
  const std::vector<uint8_t> before = read_file(path);
  EXPECT_EQ(create_ps1_memory_card(path.c_str()), -1);
  EXPECT_EQ(read_file(path), before);
  EXPECT_EQ(create_ps1_memory_card(""), -1);
  EXPECT_EQ(create_ps1_memory_card(nullptr), -1);
  EXPECT_EQ(create_ps1_memory_card((temp_dir() + "/missing/dir/card.mcd").c_str()), -1);
}

// Each failing step leaves no file, so the same path can be tried again.
size_t short_write(const void* data, size_t size, size_t count, FILE* stream) {
  // Half of the items do reach the stream, so there is partial output to clean up.
  return fwrite(data, size, count / 2, stream);
}
// The real call runs first, here and in failing_close, so the stream is truly flushed or closed
// and only the reported result is a failure.
int failing_flush(FILE* stream) { return fflush(stream), EOF; }
int failing_close(FILE* stream) { return fclose(stream), EOF; }
FILE* no_stream(int, const char*) { return nullptr; }
int failing_fsync(int) { return errno = EIO, -1; }
int failing_link(const char*, const char*) { return errno = EIO, -1; }

TEST(PsxMemcard, AFailedStepLeavesNothingBehind) {
  const AtomicFileCalls& sys = *atomic_file_system_calls();
  struct Case {
    const char* name;
    AtomicFileCalls calls;
  } cases[] = {
      {"write", {}}, {"flush", {}}, {"close", {}}, {"stream", {}}, {"sync", {}}, {"link", {}},
  };
  // Each table replaces a single call, so one step fails per case.
  cases[0].calls.fwrite_call = short_write;
  cases[1].calls.fflush_call = failing_flush;
  cases[2].calls.fclose_call = failing_close;
  cases[3].calls.fdopen_call = no_stream;
  cases[4].calls.fsync_call = failing_fsync;
  cases[5].calls.link_call = failing_link;
  const std::string dir = temp_dir();
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name + ".mcd";
    atomic_file_calls_set(&c.calls);
    EXPECT_EQ(create_ps1_memory_card(path.c_str()), -1) << c.name;
    // The retry uses the same path with working calls; it succeeds only if the failed attempt left
    // no card there.
    atomic_file_calls_set(&sys);
    EXPECT_FALSE(exists(path)) << c.name;
    EXPECT_EQ(create_ps1_memory_card(path.c_str()), 0) << c.name;
    EXPECT_EQ(read_file(path).size(), 131072u) << c.name;
  }
  atomic_file_calls_set(nullptr);
  // Only the cards are left: no temporary file stays beside them.
  int entries = 0;
  // If the folder cannot be opened the loop is skipped, and the count of 0 fails the check below.
  for (DIR* d = opendir(dir.c_str()); d;) {
    dirent* e = readdir(d);
    if (!e) {
      closedir(d);
      break;
    }
    if (e->d_name[0] != '.') ++entries;
  }
  EXPECT_EQ(entries, 6);
}

// The program stopped in the middle of writing the card.
size_t write_half_then_die(const void* data, size_t size, size_t count, FILE* stream) {
  fwrite(data, size, count / 2, stream);
  // _exit does not flush streams, so without this the half card might never reach the file.
  fflush(stream);
  _exit(9);
}

TEST(PsxMemcard, AWriterKilledMidwayLeavesNoCardToBlockTheNextCreation) {
  const std::string path = temp_dir() + "/killed.mcd";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFileCalls calls{};
    calls.fwrite_call = write_half_then_die;
    atomic_file_calls_set(&calls);
    create_ps1_memory_card(path.c_str());
    // Reached only if the write hook was not called; the parent then sees 0 instead of 9 and
    // fails. _exit also keeps the child from running on into the remaining tests.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 9) << "the writer was stopped while writing";
  EXPECT_FALSE(exists(path));
  ASSERT_EQ(create_ps1_memory_card(path.c_str()), 0);
  std::vector<uint8_t> blank(PSX_MEMCARD_SIZE);
  build_ps1_memory_card(blank.data());
  EXPECT_EQ(read_file(path), blank);
}

}  // namespace
