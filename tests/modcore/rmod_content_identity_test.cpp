// Content records of the active mod identity over trees in a temporary
// folder: files, directories in byte order of their paths, and the walk's
// refusals (links, odd files, the root, the entry, depth and size limits).
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "modcore/rmod/rmod_commit.h"
#include "tests/modcore/identity_fields.h"
#include "tests/modcore/rmod_tree.h"

namespace {

using namespace modcore::rmod;
using rmod_test::field;
using rmod_test::file_digest;
namespace fs = std::filesystem;

class ContentIdentity : public ::testing::Test {
 protected:
  fs::path put(const std::string& relative, const std::string& content) {
    rmod_test::write_file(dir_ / relative, content);
    return dir_ / relative;
  }
  // The stream, or the error text prefixed with "!".
  static std::string record(const fs::path& p) {
    std::string stream, error;
    return append_content_identity(p, stream, error) ? stream : "!" + error;
  }
  rmod_test::Tree tree_;
  const fs::path dir_ = tree_.dir;
};

const std::string kRefused = std::string("!") + kContentRefused;

// Root reads a file of mode 0 through its capabilities to override file
// permissions; this thread gives them up from its effective set for the
// guard's life (they stay permitted, so they come back), and then root
// obeys the mode like anyone else. Elsewhere it changes nothing.
class PermissionChecksObeyed {
 public:
  PermissionChecksObeyed() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
    active_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~PermissionChecksObeyed() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }
  bool active() const { return active_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool active_ = false;
};

TEST_F(ContentIdentity, FieldsAreALittleEndianLengthThenTheBytes) {
  std::string s;
  append_identity_field(s, "abc");
  append_identity_field(s, "");
  EXPECT_EQ(s, std::string("\x03\0\0\0\0\0\0\0abc", 11) + std::string(8, '\0'));
  std::string big;
  append_identity_field(big, std::string(0x1234, 'x'));
  EXPECT_EQ(big.substr(0, 8), std::string("\x34\x12\0\0\0\0\0\0", 8));
}

TEST_F(ContentIdentity, AFileIsItsDigestAndADirectoryItsFilesInByteOrder) {
  const fs::path f = put("one.bin", std::string("\0\1\2", 3));
  EXPECT_EQ(record(f), field("file") + field(file_digest(std::string("\0\1\2", 3))));

  // Byte order of the whole relative path, not of its components: "a.b"
  // before "a/x"; bytes above 0x7F after ASCII.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a/x", "first"}, {"a.b", "second"}, {"Z", ""}, {"\xc3\xa9", "accent"}, {"z", "zed"}, {"a/deep/er/f", "f"}};
  for (const auto& [rel, content] : files) put("tree/" + rel, content);
  fs::create_directories(dir_ / "tree/empty/inside");
  std::vector<std::pair<std::string, std::string>> sorted = files;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                        [](char x, char y) { return (unsigned char)x < (unsigned char)y; });
  });
  std::string want = field("directory") + field(std::to_string(files.size()));
  for (const auto& [rel, content] : sorted) want += field(rel) + field(file_digest(content));
  EXPECT_EQ(record(dir_ / "tree"), want);
  EXPECT_EQ(sorted[0].first, "Z");
  EXPECT_EQ(sorted.back().first, "\xc3\xa9");

  fs::create_directories(dir_ / "void");
  EXPECT_EQ(record(dir_ / "void"), field("directory") + field("0"));
  EXPECT_EQ(record(dir_ / "void/"), field("directory") + field("0"));
}

TEST_F(ContentIdentity, LinksOddFilesAndTheRootAreRefused) {
  const fs::path real = put("real.txt", "content");
  fs::create_symlink(real, dir_ / "link.txt");
  EXPECT_EQ(record(dir_ / "link.txt"), kRefused);
  EXPECT_EQ(record(real), field("file") + field(file_digest("content")));

  put("d/ok", "x");
  fs::create_directory_symlink(dir_ / "d", dir_ / "dlink");
  EXPECT_EQ(record(dir_ / "dlink"), kRefused);
  fs::create_symlink(real, dir_ / "d/inner");
  EXPECT_EQ(record(dir_ / "d"), kRefused) << "a link inside, even to a file";

  put("p/ok", "x");
  ASSERT_EQ(mkfifo((dir_ / "p/fifo").c_str(), 0600), 0);
  EXPECT_EQ(record(dir_ / "p"), kRefused);
  EXPECT_EQ(record(dir_ / "p/fifo"), kRefused);

  for (const fs::path& p : {fs::path(), dir_ / "missing", fs::path("/"), fs::path("/tmp/.."), fs::path("/.")})
    EXPECT_EQ(record(p), kRefused) << p;
  // The root through a linked parent is still the root.
  fs::create_directory_symlink("/", dir_ / "rootlink");
  EXPECT_EQ(record(dir_ / "rootlink/."), kRefused);
}

TEST_F(ContentIdentity, AnUnreadableFileGivesTheReadersMessage) {
  const fs::path f = put("locked/secret", "x");
  fs::permissions(f, fs::perms::none);
  const PermissionChecksObeyed guard;
  ASSERT_TRUE(guard.active());
  EXPECT_EQ(record(f), "!Cannot read original image or resource");
  EXPECT_EQ(record(dir_ / "locked"), "!Cannot read original image or resource");
}

TEST_F(ContentIdentity, EntryLimitCountsSubdirectories) {
  // 1 subdirectory and 4,095 files: 4,096 entries.
  fs::create_directories(dir_ / "many/sub");
  for (int i = 0; i < 4095; i++) std::ofstream(dir_ / "many/sub" / std::to_string(i));
  const std::string ok = record(dir_ / "many");
  EXPECT_EQ(ok.substr(0, field("directory").size() + field("4095").size()), field("directory") + field("4095"));
  std::ofstream(dir_ / "many/one-more");
  EXPECT_EQ(record(dir_ / "many"), kRefused);
}

TEST_F(ContentIdentity, DepthLimitIsSixteenLevelsBelowTheDirectory) {
  std::string sixteen;
  for (int i = 0; i < 16; i++) sixteen += "d" + std::to_string(i) + "/";
  put("deep/" + sixteen + "file", "x");
  EXPECT_EQ(record(dir_ / "deep"), field("directory") + field("1") + field(sixteen + "file") + field(file_digest("x")));
  put("deeper/" + sixteen + "d16/file", "x");
  EXPECT_EQ(record(dir_ / "deeper"), kRefused);
  // An empty directory at depth 16 is still within the limit.
  fs::create_directories(dir_ / "bare" / sixteen);
  EXPECT_EQ(record(dir_ / "bare"), field("directory") + field("0"));
}

TEST_F(ContentIdentity, FileDataIsLimitedTo256MiBInTotal) {
  // Sparse files: the sizes are checked before anything is read.
  const uintmax_t half = 134217728;
  put("big/a", "");
  put("big/b", "");
  fs::resize_file(dir_ / "big/a", half);
  fs::resize_file(dir_ / "big/b", half + 1);
  EXPECT_EQ(record(dir_ / "big"), kRefused);
  fs::resize_file(dir_ / "big/b", half);
  const std::string ok = record(dir_ / "big");
  EXPECT_EQ(ok.substr(0, field("directory").size() + field("2").size()), field("directory") + field("2"));
}

}  // namespace
