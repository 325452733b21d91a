// Frame dumps: the per-frame JSON and work RAM, the picture BMP, the frame
// range from the environment, and the state dump's name check.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/diag/frame_dump.h"
#include "runtime/console/ppu/ppu.h"
#include "tests/host/host_test_util.h"

namespace {

// Reads a little-endian 32-bit value. Each char goes through uint8_t first, because a signed char
// of 0x80 or more would spread its sign over the upper bits.
uint32_t le32(const std::string& s, size_t at) {
  return (uint32_t)(uint8_t)s[at] | (uint32_t)(uint8_t)s[at + 1] << 8 |
         (uint32_t)(uint8_t)s[at + 2] << 16 | (uint32_t)(uint8_t)s[at + 3] << 24;
}

// Bit-at-a-time reflected CRC-32 (polynomial 0xEDB88320, inverted start and
// end), independent of the table-driven one the dump uses.
uint32_t bitwise_crc32(const std::vector<uint8_t>& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t byte : data) {
    crc ^= byte;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only for a set bit, without a branch.
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Dump state and environment variables belong to the whole process, so they are reset after each
// test; otherwise one test's range or pixel switch would shape the next one's dump.
class FrameDumpTest : public HostTempDir {
 protected:
  void TearDown() override {
    framedump_stop();
    unsetenv("QUILLON_FRAMEDUMP_PIXELS");
    unsetenv("QUILLON_FRAMEDUMP_START");
    unsetenv("QUILLON_FRAMEDUMP_END");
    HostTempDir::TearDown();
  }
  // Starts a dump into the test's folder and keeps the line it prints. Variables for the range and
  // for pixels are set before this call.
  void start() {
    testing::internal::CaptureStdout();
    framedump_start(path("dump").c_str());
    banner_ = testing::internal::GetCapturedStdout();
  }
  std::string banner_;
};

TEST_F(FrameDumpTest, WorkRamRecordAndRangeFromTheEnvironment) {
  // Hex 0x10 and octal 020 are both 16, so the range is the single frame 16 and both of its ends
  // are included.
  setenv("QUILLON_FRAMEDUMP_START", "0x10", 1);
  setenv("QUILLON_FRAMEDUMP_END", "020", 1);  // octal: 16
  start();
  EXPECT_EQ(banner_, "framedump: writing to '" + path("dump") + "' frames 16..16\n");
  std::vector<uint8_t> wram(FRAMEDUMP_WRAM_BYTES, 0);
  memcpy(wram.data(), "123456789", 9);
  // Runs past the range on both sides; the neighbours 15 and 17 must leave no file.
  for (uint32_t f = 14; f <= 18; f++) framedump_wram(f, wram.data());
  EXPECT_FALSE(exists(path("dump/frame_000015.json")));
  EXPECT_FALSE(exists(path("dump/frame_000017.json")));
  char expect[128];
  // The expected checksum covers the whole 128 KiB, the zeros after the nine digits included.
  snprintf(expect, sizeof expect,
           "{\n  \"frame\": 16,\n  \"wram_size\": 131072,\n  \"crc32_wram\": \"0x%08X\"\n}\n",
           bitwise_crc32(wram));
  EXPECT_EQ(read(path("dump/frame_000016.json")), expect);
  EXPECT_EQ(read(path("dump/frame_000016_wram.bin")), std::string(wram.begin(), wram.end()));
}

TEST_F(FrameDumpTest, WithoutARangeEveryFrameIsDumped) {
  start();
  // The open end is the largest 32-bit frame number, 2^32 - 1.
  EXPECT_EQ(banner_, "framedump: writing to '" + path("dump") + "' frames 0..4294967295\n");
  std::vector<uint8_t> wram(FRAMEDUMP_WRAM_BYTES, 0xA5);
  framedump_wram(0, wram.data());
  framedump_wram(123456, wram.data());
  // Frame numbers are padded to six digits in file names, as 0 and 123456 show.
  EXPECT_TRUE(exists(path("dump/frame_000000_wram.bin")));
  EXPECT_TRUE(exists(path("dump/frame_123456.json")));
}

// Past a file-size limit the cut work RAM file is named with the reason and
// removed, and the dump stops: no later frame is written.
TEST_F(FrameDumpTest, AFileCutByAFileSizeLimitIsRemovedAndTheDumpStops) {
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The parent reads the child's messages from these files. Exit codes 9 to 6 each name the step
    // that went wrong.
    if (!freopen(path("stderr.txt").c_str(), "w", stderr) || !freopen(path("stdout.txt").c_str(), "w", stdout))
      _exit(9);
    // Without this the oversized write would end the child by signal, before the dump could remove
    // the cut file or report it.
    signal(SIGXFSZ, SIG_IGN);
    // Work RAM needs 131072 bytes and is cut at 102400, while the small JSON record fits.
    const struct rlimit limit = {100 * 1024, 100 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(8);
    if (!framedump_start(path("dump").c_str())) _exit(7);
    std::vector<uint8_t> wram(FRAMEDUMP_WRAM_BYTES, 0x5A);
    framedump_wram(0, wram.data());
    // Must do nothing: the failure on frame 0 has already stopped the dump.
    framedump_wram(1, wram.data());
    fflush(nullptr);
    _exit(framedump_active() ? 6 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string err = read(path("stderr.txt"));
  // Compared whole, so the failure is reported once and frame 1 adds no second message.
  EXPECT_EQ(err, "framedump: cannot write '" + path("dump") +
                     "/frame_000000_wram.bin': File too large; the cut file is removed; the frame dump stops\n");
  // The record of the failed frame stays; only the cut file itself is removed.
  EXPECT_TRUE(exists(path("dump/frame_000000.json")));
  EXPECT_FALSE(exists(path("dump/frame_000000_wram.bin")));
  EXPECT_FALSE(exists(path("dump/frame_000001.json")));
}

// The folder is made with its missing parents; one that cannot be made
// refuses the dump with the folder and the reason, and nothing is dumped.
TEST_F(FrameDumpTest, TheFolderIsMadeOrTheDumpRefused) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(framedump_start(path("a/b/dump").c_str()));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("framedump: writing to '" + path("a/b/dump") + "'"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(path("a/b/dump")));
  framedump_stop();

  // A plain file stands in the way, once as the parent of the wanted folder and once as the folder
  // itself. Both give the same reason.
  write(path("file"), "x");
  struct Case {
    std::string folder;
    const char* reason;
  };
  for (const Case& c : {Case{path("file/dump"), "Not a directory"}, Case{path("file"), "Not a directory"}}) {
    SCOPED_TRACE(c.folder);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(framedump_start(c.folder.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "framedump: cannot make the folder '" + c.folder + "': " + c.reason + "\n");
    EXPECT_FALSE(framedump_active());
    // A dump call after a refused start has to be harmless and write nothing.
    std::vector<uint8_t> wram(FRAMEDUMP_WRAM_BYTES, 0);
    framedump_wram(0, wram.data());
    EXPECT_FALSE(exists(c.folder + "/frame_000000.json"));
  }
}

TEST_F(FrameDumpTest, PictureBmpOnlyWithPixelDumps) {
  std::vector<uint32_t> pic(256 * 224);
  // Every pixel differs from the others, so a swapped row or a shifted column cannot pass the
  // checks on single pixels.
  for (size_t i = 0; i < pic.size(); i++) pic[i] = 0x00102030u + (uint32_t)i;
  struct Case {
    const char* pixels;
    bool written;
  };
  // Only the exact text "1" turns pictures on; "11" shows that a matching first character is not
  // enough.
  const Case cases[] = {{nullptr, false}, {"0", false}, {"11", false}, {"1", true}};
  // Each case gets its own frame number, so a file from one case cannot be mistaken for another's.
  uint32_t frame = 1;
  for (const Case& c : cases) {
    if (c.pixels)
      setenv("QUILLON_FRAMEDUMP_PIXELS", c.pixels, 1);
    else
      unsetenv("QUILLON_FRAMEDUMP_PIXELS");
    start();
    framedump_picture(frame, pic.data(), 256 * 4, 256, 224);
    char name[64];
    snprintf(name, sizeof name, "dump/frame_%06u.bmp", frame);
    EXPECT_EQ(exists(path(name)), c.written) << (c.pixels ? c.pixels : "(unset)");
    if (c.written) {
      const std::string bmp = read(path(name));
      // 54 header bytes + 256 * 224 * 4 = 229376 pixel bytes.
      ASSERT_EQ(bmp.size(), 229430u);
      EXPECT_EQ(bmp.substr(0, 2), "BM");
      EXPECT_EQ(le32(bmp, 2), 229430u);
      EXPECT_EQ(le32(bmp, 10), 54u);
      EXPECT_EQ(le32(bmp, 14), 40u);
      EXPECT_EQ((int32_t)le32(bmp, 18), 256);
      // A negative height marks a BMP whose rows are stored from the top down.
      EXPECT_EQ((int32_t)le32(bmp, 22), -224);
      // Two 16-bit fields read as one: 1 plane in the low half, 32 bits a pixel in the high half.
      EXPECT_EQ(le32(bmp, 26), 1u | 32u << 16);
      EXPECT_EQ(le32(bmp, 30), 0u);
      EXPECT_EQ(le32(bmp, 34), 229376u);
      EXPECT_EQ(le32(bmp, 54), pic[0]);                      // top row first
      // Column 5 of the last row, 223, which proves the order of the rows together with the first
      // pixel.
      EXPECT_EQ(le32(bmp, 54 + 4 * (256 * 223 + 5)), pic[256 * 223 + 5]);
    }
    frame++;
  }
  // Sizes and pitches out of bounds write nothing.
  framedump_picture(10, pic.data(), 255 * 4, 256, 224);
  // The call above passes a pitch of 1020 bytes where 256 pixels need 1024; this one has a width
  // of 0.
  framedump_picture(11, pic.data(), 256 * 4, 0, 224);
  framedump_picture(12, nullptr, 256 * 4, 256, 224);
  for (const char* n : {"dump/frame_000010.bmp", "dump/frame_000011.bmp", "dump/frame_000012.bmp"})
    EXPECT_FALSE(exists(path(n))) << n;
}

TEST_F(FrameDumpTest, PpuDumpWithVideoDumpsOnly) {
  // Zeroed memory on the heap serves as a PPU without a machine; the dump reads the values set
  // below directly from it.
  Ppu* ppu = (Ppu*)calloc(1, sizeof(Ppu));
  ASSERT_NE(ppu, nullptr);
  ppu->vram[0] = 0x1234;
  ppu->vram[32767] = 0xBEEF;
  ppu->cgram[255] = 0x7C1F;
  PpuRegs& r = ppu->r;
  r.bgmode = 1;
  r.bg12nba = 0x21;
  r.bg34nba = 0x03;
  const uint8_t sc[4] = {0x10, 0x14, 0x18, 0x1C};
  for (int i = 0; i < 4; i++) {
    r.bgsc[i] = sc[i];
    r.hofs[i] = (uint16_t)(100 + i);
    r.vofs[i] = (uint16_t)(200 + i);
    r.wh[i] = (uint8_t)(10 * i);
  }
  r.tm = 0x17;
  r.ts = 0x02;
  r.tmw = 0x01;
  r.tsw = 0x04;
  r.cgadsub = 0x81;
  r.cgwsel = 0x02;
  r.fixed_colour = 0x7FFF;
  // The three window selects become one number, lowest byte first: 0x03 | 0x30 << 8 | 0x0C << 16 =
  // 0x0C3003 = 798723.
  r.w12sel = 0x03;
  r.w34sel = 0x30;
  r.wobjsel = 0x0C;
  setenv("QUILLON_FRAMEDUMP_PIXELS", "1", 1);
  start();
  framedump_ppu(3, ppu);  // without QUILLON_FRAMEDUMP_VIDEO: nothing
  EXPECT_FALSE(exists(path("dump/frame_000003_ppu.json")));
  // Set after start() and still effective, so this variable is read when a frame is dumped and not
  // when the dump starts.
  setenv("QUILLON_FRAMEDUMP_VIDEO", "1", 1);
  framedump_ppu(4, ppu);
  // TearDown does not clear this variable, so it is cleared here.
  unsetenv("QUILLON_FRAMEDUMP_VIDEO");
  EXPECT_EQ(read(path("dump/frame_000004_ppu.json")),
            "{\"frame\":4,\"bgmode\":1,\"bg_tile_address\":801,\"bg_maps\":[16,20,24,28],"
            "\"hscroll\":[100,101,102,103],\"vscroll\":[200,201,202,203],\"screen_enabled\":[23,2],"
            "\"screen_windowed\":[1,4],\"cgadsub\":129,\"cgwsel\":2,\"fixed_color\":32767,"
            "\"windowsel\":798723,\"window_positions\":[0,10,20,30]}\n");
  const std::string vram = read(path("dump/frame_000004_vram.bin"));
  ASSERT_EQ(vram.size(), 65536u);
  // VRAM and CGRAM words are written low byte first: 0x1234 becomes 34 12.
  EXPECT_EQ((uint8_t)vram[0], 0x34);
  EXPECT_EQ((uint8_t)vram[1], 0x12);
  EXPECT_EQ((uint8_t)vram[65535], 0xBE);
  const std::string cgram = read(path("dump/frame_000004_cgram.bin"));
  ASSERT_EQ(cgram.size(), 512u);
  EXPECT_EQ((uint8_t)cgram[510], 0x1F);
  EXPECT_EQ((uint8_t)cgram[511], 0x7C);
  free(ppu);
}

TEST(StateDumpName, NamesThatLeaveTheFolderAreRefused) {
  struct Case {
    const char* name;
    bool allowed;
  };
  // A dot inside a name is fine, as in "shot.2"; a slash, ".." and an empty name are refused.
  const Case cases[] = {
      {"boss_room", true}, {"shot.2", true},   {"../up", false}, {"a/../b", false},
      {"/etc/x", false},   {"sub/dir", false}, {"..", false},    {"", false},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(state_dump_name_allowed(c.name), c.allowed) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    // The message must appear for refused names and stay away for allowed ones, so both directions
    // are checked.
    EXPECT_EQ(err.find("state_dump: refusing base name") != std::string::npos, !c.allowed) << c.name;
  }
}

}  // namespace
