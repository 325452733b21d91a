// Reading and measuring a file a user named: only a regular file is opened
// for what it holds; a FIFO, a device or a folder is refused at once.
#include "runtime/file/regular_file.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class RegularFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = std::string(::testing::TempDir()) + "regular_XXXXXX";
    // mkdtemp writes the final name over the X's in place, so dir_ is taken from tmpl after the
    // call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form does not throw when something cannot be removed. Links are removed, not
    // followed, so /dev/zero is left alone.
    fs::remove_all(dir_, ec);
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(RegularFile, EachKindOfPathIsAnsweredAtOnce) {
  std::ofstream(path("five"), std::ios::binary) << "hello";
  std::ofstream(path("empty"), std::ios::binary);
  // Nobody ever writes to this FIFO, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  // The link is followed and its target judged: a device that never reaches an end.
  fs::create_symlink("/dev/zero", path("zero"));
  fs::create_directory(path("folder"));
  const struct {
    const char* name;
    uint64_t limit;
    // Measuring takes no limit, reading does. "five" with a limit of 4 is therefore OK to measure
    // and too large to read, while both calls report 5 bytes.
    RegularFileStatus size_status, read_status;
    uint64_t size;
    const char* text;  // regular_file_status_text of the read
  } cases[] = {
      {"five", 5, REGULAR_FILE_OK, REGULAR_FILE_OK, 5, ""},
      {"five", 4, REGULAR_FILE_OK, REGULAR_FILE_TOO_LARGE, 5, "too large"},
      {"empty", 0, REGULAR_FILE_OK, REGULAR_FILE_OK, 0, ""},
      {"fifo", 1 << 20, REGULAR_FILE_NOT_REGULAR, REGULAR_FILE_NOT_REGULAR, 0, "not a regular file"},
      {"zero", 1 << 20, REGULAR_FILE_NOT_REGULAR, REGULAR_FILE_NOT_REGULAR, 0, "not a regular file"},
      {"folder", 1 << 20, REGULAR_FILE_DIRECTORY, REGULAR_FILE_DIRECTORY, 0, "a directory"},
      {"missing", 1 << 20, REGULAR_FILE_SYSTEM_ERROR, REGULAR_FILE_SYSTEM_ERROR, 0, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
    const auto start = std::chrono::steady_clock::now();
    uint64_t size = 99;
    EXPECT_EQ(regular_file_size(path(c.name).c_str(), &size), c.size_status);
    EXPECT_EQ(size, c.size);
    uint8_t* bytes = nullptr;
    uint64_t length = 99;
    const RegularFileStatus read = regular_file_read(path(c.name).c_str(), c.limit, &bytes, &length);
    // Saved at once, before the checks below can change errno; the text for a system error is made
    // from it.
    const int err = errno;
    EXPECT_EQ(read, c.read_status);
    EXPECT_STREQ(regular_file_status_text(read, err), c.text);
    EXPECT_EQ(length, c.size);
    // An empty file that was read also gives a buffer, not null, so null always means that nothing
    // was read.
    EXPECT_EQ(bytes != nullptr, read == REGULAR_FILE_OK);
    if (read == REGULAR_FILE_OK) {
      // Built from the length, so no terminating zero is expected after the bytes.
      EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), c.size ? "hello" : "");
    }
    free(bytes);
    // Covers measuring and reading together, and catches a read that runs on before it gives up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
  uint64_t size = 7;
  EXPECT_EQ(regular_file_size("", &size), REGULAR_FILE_SYSTEM_ERROR);
  // The start value 7 shows that a failure sets the size to 0.
  EXPECT_EQ(size, 0u);
}

}  // namespace
