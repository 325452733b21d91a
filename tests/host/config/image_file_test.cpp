// Reading the chosen game image with the reason it cannot be used, and the
// per-image save folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/config/image_file.h"
#include "tests/host/host_test_util.h"

namespace {

using ImageFile = HostTempDir;

std::string refusal(const std::string& path) {
  uint8_t* bytes = (uint8_t*)1;
  uint64_t size = 1;
  char reason[128];
  EXPECT_FALSE(host_image_read(path.c_str(), &bytes, &size, reason, sizeof reason));
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(size, 0u);
  return reason;
}

TEST_F(ImageFile, ReasonsForImagesThatCannotBeUsed) {
  write(path("empty.sfc"), "");
  write(path("short.sfc"), std::string(HOST_IMAGE_MIN_BYTES - 1, 'x'));
  std::filesystem::create_directory(path("dir.sfc"));
  ASSERT_EQ(mkfifo(path("fifo.sfc").c_str(), 0644), 0);
  EXPECT_EQ(refusal(path("none.sfc")), "No such file or directory");
  EXPECT_EQ(refusal(path("dir.sfc")), "a directory");
  EXPECT_EQ(refusal(path("fifo.sfc")), "not a regular file");
  EXPECT_EQ(refusal(path("empty.sfc")), "empty file");
  EXPECT_EQ(refusal(path("short.sfc")), "too small: 32767 bytes");
  // Sizes past the largest cartridge are refused from the size alone (the
  // files are sparse; nothing is read).
  for (uint64_t n : {uint64_t{HOST_IMAGE_MAX_BYTES} + 1, uint64_t{HOST_IMAGE_MAX_BYTES} + 1024,
                     uint64_t{4} << 30}) {
    const std::string big = path("big.sfc");
    ASSERT_EQ(truncate((write(big, ""), big.c_str()), (off_t)n), 0);
    EXPECT_EQ(refusal(big), "too large: " + std::to_string(n) +
                                " bytes (at most 67108864, plus a 512-byte copier header)");
  }
  // An archive of a cartridge's size is no cartridge.
  write(path("game.zip"), std::string("PK\x03\x04", 4) + std::string(HOST_IMAGE_MIN_BYTES, '\0'));
  write(path("game.gz"), std::string("\x1F\x8B\x08", 3) + std::string(HOST_IMAGE_MIN_BYTES, '\0'));
  EXPECT_EQ(refusal(path("game.zip")), "a ZIP archive, not a game image; extract the .sfc or .smc file from it first");
  EXPECT_EQ(refusal(path("game.gz")), "a gzip archive, not a game image; extract the .sfc or .smc file from it first");
  // So is a small one, below the size check: named as the archive it is.
  write(path("small.zip"), std::string("PK\x03\x04", 4) + std::string(100, '\0'));
  EXPECT_EQ(refusal(path("small.zip")), "a ZIP archive, not a game image; extract the .sfc or .smc file from it first");
  EXPECT_EQ(refusal(path("empty.sfc/x")), "Not a directory");
  EXPECT_EQ(refusal(""), "no path");
}

// The size rule alone, as the launcher asks it before reading: the same
// answer and reason the reader gives for a file of that size.
TEST_F(ImageFile, TheSizeRuleIsTheReadersOwn) {
  const struct {
    uint64_t size;
    const char* reason;  // null: taken
  } rows[] = {{0, "empty file"},
              {31768, "too small: 31768 bytes"},
              {HOST_IMAGE_MIN_BYTES, nullptr},
              {HOST_IMAGE_MAX_BYTES, nullptr},
              {uint64_t{HOST_IMAGE_MAX_BYTES} + 512, nullptr},
              {uint64_t{HOST_IMAGE_MAX_BYTES} + 513,
               "too large: 67109377 bytes (at most 67108864, plus a 512-byte copier header)"},
              {100000000, "too large: 100000000 bytes (at most 67108864, plus a 512-byte copier header)"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.size);
    char reason[128] = "untouched";
    EXPECT_EQ(host_image_size_fits(r.size, reason, sizeof reason), r.reason == nullptr);
    if (r.reason) {
      EXPECT_STREQ(reason, r.reason);
      const std::string file = path("sized.sfc");
      ASSERT_EQ(truncate((write(file, ""), file.c_str()), (off_t)r.size), 0);
      EXPECT_EQ(refusal(file), r.reason);
    }
  }
}

TEST_F(ImageFile, TheLargestCartridgeWithItsCopierHeaderIsRead) {
  for (uint64_t n : {uint64_t{HOST_IMAGE_MAX_BYTES}, uint64_t{HOST_IMAGE_MAX_BYTES} + 512}) {
    const std::string big = path("big.smc");
    ASSERT_EQ(truncate((write(big, ""), big.c_str()), (off_t)n), 0);
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    char reason[128];
    EXPECT_TRUE(host_image_read(big.c_str(), &bytes, &size, reason, sizeof reason)) << reason;
    EXPECT_EQ(size, n);
    free(bytes);
  }
}

TEST_F(ImageFile, ReadsTheWholeImage) {
  std::string image(HOST_IMAGE_MIN_BYTES + 512, '\0');
  for (size_t i = 0; i < image.size(); ++i) image[i] = (char)(i * 7);
  write(path("game.smc"), image);
  uint8_t* bytes = nullptr;
  uint64_t size = 0;
  char reason[64] = "untouched";
  ASSERT_TRUE(host_image_read(path("game.smc").c_str(), &bytes, &size, reason, sizeof reason));
  EXPECT_EQ(std::string(reason), "");
  ASSERT_EQ(size, image.size());
  EXPECT_EQ(std::string((const char*)bytes, size), image);
  free(bytes);
}

TEST_F(ImageFile, SaveFolderPerImage) {
  const uint8_t data[] = {1, 2, 3};
  // The first 16 digits of the SHA-256 of {1, 2, 3}.
  const std::string digest = "saves/039058c6f2c0cb49";
  struct Case {
    std::string path;
    std::string folder;
  } cases[] = {
      {"/games/Vornhollow (USA).sfc", "saves/Vornhollow (USA)"},
      {"/games/Vornhollow (USA).smc", "saves/Vornhollow (USA)"},
      {"relative/name.with.dots.sfc", "saves/name.with.dots"},
      {"noextension", "saves/noextension"},
      {"/games/.hidden.sfc", digest},
      {"/games/", digest},
      {"/games/back\\slash.sfc", digest},
      {"/games/tab\tname.sfc", digest},
      {"/games/" + std::string(65, 'n') + ".sfc", digest},
      {"/games/" + std::string(64, 'n') + ".sfc", "saves/" + std::string(64, 'n')},
      // Names exFAT, FAT or NTFS refuse.
      {"/games/Vorn: Quest.sfc", digest},
      {"/games/Vorn? Quest.sfc", digest},
      {"/games/Vorn* Quest.sfc", digest},
      {"/games/Vorn \"Quest\".sfc", digest},
      {"/games/Vorn <Quest>.sfc", digest},
      {"/games/Vorn | Quest.sfc", digest},
      {"/games/Vorn Quest .sfc", digest},
      {"/games/Vorn Quest..sfc", digest},
      // Device names NTFS refuses, alone or before a dot, in any case.
      {"/games/CON.sfc", digest},
      {"/games/nul.sfc", digest},
      {"/games/aux.sfc", digest},
      {"/games/COM1.sfc", digest},
      {"/games/lpt1.sfc", digest},
      {"/games/con.game.sfc", digest},
      {"/games/PRN.x.sfc", digest},
      {"/games/CONSOLE.sfc", "saves/CONSOLE"},
      {"/games/COM0.sfc", digest},
      {"/games/COM10.sfc", "saves/COM10"},
      {"/games/econ.sfc", "saves/econ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char out[512];
    ASSERT_TRUE(host_image_save_folder("saves", c.path.c_str(), data, sizeof data, out, sizeof out));
    EXPECT_EQ(std::string(out), c.folder);
  }
  char small[8];
  EXPECT_FALSE(host_image_save_folder("saves", "/games/long name.sfc", data, sizeof data, small, sizeof small));
  EXPECT_STREQ(small, "");
}

// A folder the disk refuses to make under the image's name (here a file
// holds the name) gives the digest folder; the trial leaves nothing made.
TEST_F(ImageFile, ASaveFolderTheDiskRefusesToMakeGivesTheDigestFolder) {
  const uint8_t data[] = {1, 2, 3};
  const std::string base = path("saves");
  char out[512];
  ASSERT_TRUE(host_image_save_folder(base.c_str(), "/games/Plain.sfc", data, sizeof data, out, sizeof out));
  EXPECT_EQ(std::string(out), base + "/Plain");
  EXPECT_FALSE(std::filesystem::exists(base)) << "the trial folder stayed";
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
  write(base + "/Plain", "not a folder");
  ASSERT_TRUE(host_image_save_folder(base.c_str(), "/games/Plain.sfc", data, sizeof data, out, sizeof out));
  EXPECT_EQ(std::string(out), base + "/039058c6f2c0cb49");
}

// A folder a disk took under such a name before is still the image's.
TEST_F(ImageFile, SaveFolderMadeUnderARefusedNameIsStillFound) {
  const uint8_t data[] = {1, 2, 3};
  const std::string base = path("saves");
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((base + "/Vorn: Quest").c_str(), 0755), 0);
  char out[512];
  ASSERT_TRUE(host_image_save_folder(base.c_str(), "/games/Vorn: Quest.sfc", data, sizeof data, out, sizeof out));
  EXPECT_EQ(std::string(out), base + "/Vorn: Quest");
  ASSERT_TRUE(host_image_save_folder(base.c_str(), "/games/Vorn? Quest.sfc", data, sizeof data, out, sizeof out));
  EXPECT_EQ(std::string(out), base + "/039058c6f2c0cb49");
}

}  // namespace
