// Headless capture: frame selection, sample counts, the input script, the
// PNG frames and the WAV file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/capture/wav_writer.h"
#include "tests/host/host_test_util.h"

namespace {

// Reads a big-endian word, the byte order PNG uses for chunk lengths and picture sizes. Each char
// goes through uint8_t first, since a signed char of 0x80 or more would otherwise spread ones over
// the higher bytes.
uint32_t be32(const std::string& s, size_t at) {
  return (uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 |
         (uint32_t)(uint8_t)s[at + 2] << 8 | (uint32_t)(uint8_t)s[at + 3];
}
// The little-endian counterpart for WAV header fields. It is also used to read two adjacent 16-bit
// fields at once, the first in the low half and the second in the high half.
uint32_t le32(const std::string& s, size_t at) {
  return (uint32_t)(uint8_t)s[at] | (uint32_t)(uint8_t)s[at + 1] << 8 |
         (uint32_t)(uint8_t)s[at + 2] << 16 | (uint32_t)(uint8_t)s[at + 3] << 24;
}

// The raw image of a PNG whose IDAT holds stored deflate blocks.
std::string png_raw(const std::string& png, uint32_t* w, uint32_t* h) {
  *w = be32(png, 16);
  *h = be32(png, 20);
  // The 8-byte signature is skipped. The first chunk, IHDR, has its data at 16, which is why width
  // and height were read from 16 and 20.
  size_t at = 8;
  std::string z;
  while (at + 8 <= png.size()) {
    const uint32_t len = be32(png, at);
    if (png.compare(at + 4, 4, "IDAT") == 0) z += png.substr(at + 8, len);
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so the next one starts
    // 12 + len further on. The CRC is stepped over, not checked.
    at += 12 + len;
  }
  std::string raw;
  // Two bytes of zlib header come before the first deflate block.
  size_t p = 2;
  for (;;) {
    const uint8_t last = (uint8_t)z[p];
    // A stored block has one header byte, a little-endian 16-bit length, that length's complement
    // and then the plain bytes, hence data at p + 5. A compressed block would be misread here, so
    // a writer that starts to compress needs a real inflater in this helper.
    const uint32_t n = (uint8_t)z[p + 1] | (uint32_t)(uint8_t)z[p + 2] << 8;
    raw += z.substr(p + 5, n);
    p += 5 + n;
    // Bit 0 of the header byte marks the final block; the checksum after it is left unread.
    if (last & 1) break;
  }
  return raw;
}

// A child whose stderr is the file err and whose files may grow to bytes
// (0 in the child, its pid in the parent).
pid_t fork_limited(const std::string& err, rlim_t bytes) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // A child that hangs is ended by SIGALRM after 30 seconds, so the parent's waitpid cannot block
  // for good.
  alarm(30);
  // Messages go to a file because the parent has to read them after the child is gone. The setup
  // steps exit with 2 and 3 and the test bodies with 4 and 5, so the status tells which step
  // failed.
  const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || dup2(fd, 2) != 2) _exit(2);
  // By default a write past the size limit kills the process with SIGXFSZ. Once the signal is
  // ignored the write fails with EFBIG instead, the "File too large" the tests look for.
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Just the soft limit is changed; the hard limit keeps the value read above. The limit holds for
  // each file the child writes, the stderr file included.
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
  return 0;
}

// The capture under test is one set of global state, so TearDown ends it even when an ASSERT left
// the test early, and does so before the base class's own teardown. Tests that already called
// capture_finish call it a second time this way.
class CaptureTest : public HostTempDir {
 protected:
  void TearDown() override {
    capture_finish();
    HostTempDir::TearDown();
  }
  CaptureOptions opts() const {
    CaptureOptions o = {};
    // Here -1 means not set: no first frame, no last frame and no exit frame. Zero would be taken
    // as a frame number, so clearing the struct is not enough.
    o.from = o.to = o.exit_frame = -1;
    return o;
  }
};

// One frame lasts about 798.685 samples at 48000 Hz, so counts switch between 798 and 799 to keep
// the sum from drifting. Over 120 frames, 82 of them have 799: 120 * 798 + 82 = 95842. Rounding
// each frame alone to 799 would give 95880, 38 too many.
TEST(CaptureSamples, PerFrameCountsSumToTheRoundedTotal) {
  uint64_t total = 0;
  for (uint32_t f = 1; f <= 1000; f++) {
    const uint32_t n = capture_samples_for_frame(f);
    ASSERT_TRUE(n == 798 || n == 799) << "frame " << f << ": " << n;
    total += n;
    if (f == 120) {
      EXPECT_EQ(total, 95842u);
    }
  }
  EXPECT_EQ(total, 798685u);
}

TEST_F(CaptureTest, FrameSelection) {
  struct Case {
    int64_t from, to;
    int32_t every;
    std::vector<uint32_t> wanted, unwanted;
  };
  // The interval is counted from the first frame of the range, not from zero: from 100 by 10 takes
  // 110 but not 105, and an unset start counts from frame 1, so by 2 takes the odd frames. An
  // interval of 0 takes each frame, and both ends of the range are included.
  const Case cases[] = {
      {100, -1, 10, {100, 110, 120, 1000}, {99, 101, 105, 1}},
      {-1, -1, 2, {1, 3, 5, 99}, {2, 4, 100}},
      {-1, 5, 0, {1, 2, 5}, {6, 100}},
      {3, 4, 1, {3, 4}, {2, 5}},
  };
  for (const Case& c : cases) {
    CaptureOptions o = opts();
    const std::string dir = path("frames");
    o.png_dir = dir.c_str();
    o.width = 4;
    o.height = 2;
    o.from = c.from;
    o.to = c.to;
    o.every = c.every;
    ASSERT_TRUE(capture_start(&o));
    for (uint32_t f : c.wanted) EXPECT_TRUE(capture_frame_wanted(f)) << c.from << "/" << c.every << " " << f;
    for (uint32_t f : c.unwanted) EXPECT_FALSE(capture_frame_wanted(f)) << c.from << "/" << c.every << " " << f;
    capture_finish();
  }
}

TEST_F(CaptureTest, WithoutOutputsCaptureStaysOffButTheScriptLoads) {
  write(path("s.txt"), "3 A\n");
  CaptureOptions o = opts();
  const std::string s = path("s.txt");
  o.script_path = s.c_str();
  testing::internal::CaptureStdout();
  // False here means that there is nothing to capture, not that something went wrong;
  // capture_failed tells the two apart. The script works without a capture, with A held as bit 256
  // from frame 3, and finishing prints no summary.
  EXPECT_FALSE(capture_start(&o));
  EXPECT_FALSE(capture_active());
  EXPECT_FALSE(capture_failed());
  EXPECT_EQ(input_script_pads(3), 256u);
  capture_finish();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(CaptureTest, Failures) {
  CaptureOptions o = opts();
  const std::string missing = path("no-such-script");
  o.script_path = missing.c_str();
  const std::string wav = path("a.wav");
  o.wav_path = wav.c_str();
  testing::internal::CaptureStderr();
  // A script that cannot be opened makes capture_start return false, although a WAV was asked for.
  EXPECT_FALSE(capture_start(&o));
  EXPECT_TRUE(capture_failed());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("input-script: cannot open '" + missing + "': No such file or directory\n"),
            std::string::npos);
  capture_finish();

  // A plain file used as a parent folder gives ENOTDIR for any user, root included, where a
  // permission test would not.
  write(path("file"), "x");
  o = opts();
  const std::string bad_dir = path("file/frames");
  o.png_dir = bad_dir.c_str();
  testing::internal::CaptureStderr();
  // Unlike the script case, an output that cannot be made still returns true. A caller has to ask
  // capture_failed as well as look at the return value.
  EXPECT_TRUE(capture_start(&o));
  EXPECT_TRUE(capture_failed());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("capture: cannot create frame directory '" + bad_dir +
                                                        "': Not a directory\n"),
            std::string::npos);
  capture_finish();

  o = opts();
  const std::string bad_wav = path("file/a.wav");
  o.wav_path = bad_wav.c_str();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(capture_start(&o));
  EXPECT_TRUE(capture_failed());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("capture: cannot start WAV '" + bad_wav + "': Not a directory\n"),
            std::string::npos);
  capture_finish();

  o = opts();
  const std::string dir = path("frames");
  o.png_dir = dir.c_str();
  o.width = 2;
  o.height = 2;
  ASSERT_TRUE(capture_start(&o));
  // The failure of the capture before does not carry over into a new one.
  EXPECT_FALSE(capture_failed());
  testing::internal::CaptureStderr();
  capture_write_png(nullptr, 0, 0, 0, 0, 0, 0, 0, 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("capture: no presented pixels for frame 1"),
            std::string::npos);
  EXPECT_TRUE(capture_failed());
}

TEST_F(CaptureTest, PngScalesTheSourceIntoTheDestinationRectangle) {
  CaptureOptions o = opts();
  const std::string dir = path("frames");
  o.png_dir = dir.c_str();
  o.width = 6;
  o.height = 4;
  ASSERT_TRUE(capture_start(&o));
  // 2 x 2 source, alpha bits set to show they are ignored.
  const uint32_t src[4] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
  // The arguments are pixels, row pitch in bytes (2 pixels * 4), source size, destination x, y,
  // width and height, then the frame number. The 2 x 2 source goes to a 4 x 2 rectangle at 1,1, so
  // each pixel doubles sideways, rows stay single and the border is black.
  capture_write_png(src, 8, 2, 2, 1, 1, 4, 2, 7);
  EXPECT_FALSE(capture_failed());
  const std::string png = read(dir + "/frame_000007.png");
  ASSERT_GT(png.size(), 30u);
  EXPECT_EQ(png.compare(1, 3, "PNG"), 0);
  uint32_t w, h;
  const std::string raw = png_raw(png, &w, &h);
  ASSERT_EQ(w, 6u);
  ASSERT_EQ(h, 4u);
  // Each PNG row is one filter byte followed by 6 * 3 colour bytes, 19 in all. Pixel 1,1 therefore
  // starts at 19 + 1 + 3 = 23.
  ASSERT_EQ(raw.size(), 4u * (1 + 18));
  auto px = [&](int x, int y) {
    const size_t at = (size_t)y * 19 + 1 + (size_t)x * 3;
    return (uint32_t)(uint8_t)raw[at] << 16 | (uint32_t)(uint8_t)raw[at + 1] << 8 | (uint8_t)raw[at + 2];
  };
  const uint32_t expect[4][6] = {
      {0, 0, 0, 0, 0, 0},
      {0, 0x112233, 0x112233, 0x445566, 0x445566, 0},
      {0, 0x778899, 0x778899, 0xAABBCC, 0xAABBCC, 0},
      {0, 0, 0, 0, 0, 0},
  };
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 6; x++) EXPECT_EQ(px(x, y), expect[y][x]) << x << "," << y;

  // An empty destination means the whole canvas; unwanted frames are skipped.
  capture_write_png(src, 8, 2, 2, 0, 0, 0, 0, 8);
  const std::string whole = png_raw(read(dir + "/frame_000008.png"), &w, &h);
  EXPECT_EQ((uint8_t)whole[1], 0x11);
  // Stretched over the whole 6 x 4 canvas, each source pixel covers 3 x 2. The last pixel, at 5,3,
  // has its red byte at 57 + 1 + 15 = 73 and comes from the bottom right source pixel.
  EXPECT_EQ((uint8_t)whole[3 * 19 + 1 + 5 * 3], 0xAA);
  EXPECT_EQ(capture_frames_written(), 2u);
  testing::internal::CaptureStdout();
  capture_finish();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "capture: 2 frames written, 0 audio samples, present size 6x4\n");
}

TEST_F(CaptureTest, PngOfACanvasWidePictureKeepsEveryColourByte) {
  // Widths around the four-pixel step, rows padded past the picture, alpha
  // bytes that must not leak into the colours.
  for (const int32_t width : {1, 3, 4, 7, 9}) {
    CaptureOptions o = opts();
    const std::string dir = path("frames" + std::to_string(width));
    o.png_dir = dir.c_str();
    o.width = width;
    o.height = 3;
    ASSERT_TRUE(capture_start(&o));
    // Two extra pixels per row make the pitch differ from the picture's width; code that took
    // width * 4 as the step would read padding from the second row on.
    const int32_t stride = width + 2;
    std::vector<uint32_t> src((size_t)stride * 3);
    // The multiplier spreads the index over all four bytes, so swapped channels, shifted pixels or
    // a leaked alpha byte show up as a mismatch.
    for (size_t i = 0; i < src.size(); i++) src[i] = (uint32_t)(i * 0x9E3779B9u);
    capture_write_png(src.data(), stride * 4, width, 3, 0, 0, 0, 0, 1);
    uint32_t w, h;
    const std::string raw = png_raw(read(dir + "/frame_000001.png"), &w, &h);
    ASSERT_EQ(raw.size(), 3u * (1 + 3 * (size_t)width)) << width;
    for (int32_t y = 0; y < 3; y++)
      for (int32_t x = 0; x < width; x++) {
        const size_t at = (size_t)y * (1 + 3 * (size_t)width) + 1 + (size_t)x * 3;
        const uint32_t got = (uint32_t)(uint8_t)raw[at] << 16 | (uint32_t)(uint8_t)raw[at + 1] << 8 |
                             (uint8_t)raw[at + 2];
        EXPECT_EQ(got, src[(size_t)y * stride + x] & 0xFFFFFFu) << width << ": " << x << "," << y;
      }
    capture_finish();
  }
}

TEST_F(CaptureTest, WavHoldsTheSamplesOfTheRange) {
  CaptureOptions o = opts();
  const std::string wav = path("a.wav");
  o.wav_path = wav.c_str();
  o.from = 2;
  o.to = 3;
  o.every = 5;  // the interval does not apply to audio
  ASSERT_TRUE(capture_start(&o));
  // The header is in the file from the start, with a data size of 0 until samples are counted in.
  ASSERT_EQ(read(wav).size(), 44u);
  EXPECT_EQ(le32(read(wav), 40), 0u);
  std::vector<int16_t> s(2 * 800);
  for (size_t i = 0; i < s.size(); i++) s[i] = (int16_t)(i * 37 - 20000);
  // Frames 1 and 4 lie outside the range and must add nothing. The buffer has room for 800 stereo
  // pairs, enough for the 798 or 799 a frame takes.
  for (uint32_t f = 1; f <= 4; f++) capture_write_audio(s.data(), capture_samples_for_frame(f), f);
  const uint64_t n = capture_samples_for_frame(2) + capture_samples_for_frame(3);
  EXPECT_EQ(capture_samples_written(), n);
  testing::internal::CaptureStdout();
  capture_finish();
  testing::internal::GetCapturedStdout();
  const std::string f = read(wav);
  ASSERT_EQ(f.size(), 44 + n * 4);
  EXPECT_EQ(f.compare(0, 4, "RIFF"), 0);
  // The RIFF size leaves out its own 8-byte start: 44 - 8 = 36, plus 4 bytes for each stereo pair.
  EXPECT_EQ(le32(f, 4), 36 + n * 4);
  EXPECT_EQ(f.compare(8, 8, "WAVEfmt "), 0);
  EXPECT_EQ(le32(f, 16), 16u);
  // Format 1 (PCM) in the low half, 2 channels in the high half. Further on, 192000 is 48000 * 4
  // bytes a second, and the word at 32 holds 4 bytes per pair and 16 bits per sample.
  EXPECT_EQ(le32(f, 20), 1u | 2u << 16);
  EXPECT_EQ(le32(f, 24), 48000u);
  EXPECT_EQ(le32(f, 28), 192000u);
  EXPECT_EQ(le32(f, 32), 4u | 16u << 16);
  EXPECT_EQ(f.compare(36, 4, "data"), 0);
  EXPECT_EQ(le32(f, 40), n * 4);
  EXPECT_EQ(memcmp(f.data() + 44, s.data(), 8), 0);  // little-endian samples
}

// A file-size limit met in the middle of a capture (FAT's 4 GiB, here a
// small one): the line names the file and the reason, and the header names
// the whole frames the file holds, a part frame gone.
TEST_F(CaptureTest, AWavCutShortKeepsATrueHeader) {
  const std::string wav = path("cut.wav"), err = path("err.txt");
  const pid_t pid = fork_limited(err, 44 + 10001);  // three frames of 3200 bytes, then one odd byte
  if (pid == 0) {
    CaptureOptions o = opts();
    o.wav_path = wav.c_str();
    if (!capture_start(&o)) _exit(4);
    std::vector<int16_t> s(2 * 800, 7);
    // Three calls write 9600 bytes and the fourth has room for 401, that is 100 pairs and a stray
    // byte: 2400 + 100 = 2500 pairs, or 10000 bytes. The two calls after it must not add a second
    // message, as the parent compares the whole text.
    for (uint32_t f = 1; f <= 6; f++) capture_write_audio(s.data(), 800, f);
    capture_finish();
    // The child leaves through _exit: returning would run the remaining tests a second time in the
    // forked process. Failure must still be reported after capture_finish for the code to be 0.
    _exit(capture_failed() ? 0 : 5);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  // On a mismatch the raw wait status is printed, in which exit code 4 appears as 4 * 256 = 1024.
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  EXPECT_EQ(read(err), "capture: WAV '" + wav + "' cut short after 2500 audio samples: File too large\n");
  const std::string f = read(wav);
  ASSERT_EQ(f.size(), 44u + 10000u);
  EXPECT_EQ(le32(f, 4), 36u + 10000u);
  EXPECT_EQ(le32(f, 40), 10000u);
}

// A frame cut by a file-size limit: the line names the file and the
// reason, the cut picture is removed, and the capture stops as failed.
TEST_F(CaptureTest, APngCutShortIsRemovedAndNamed) {
  const std::string dir = path("frames"), err = path("err.txt");
  const pid_t pid = fork_limited(err, 100);  // less than the picture's PNG
  if (pid == 0) {
    CaptureOptions o = opts();
    o.png_dir = dir.c_str();
    o.width = 64;
    o.height = 64;
    if (!capture_start(&o)) _exit(4);
    std::vector<uint32_t> src(64 * 64);
    // The raw image is 64 * (1 + 192) = 12352 bytes, far over the limit of 100, so the write is
    // bound to fail.
    for (size_t i = 0; i < src.size(); i++) src[i] = (uint32_t)(i * 2654435761u);
    capture_write_png(src.data(), 64 * 4, 64, 64, 0, 0, 0, 0, 1);
    _exit(capture_failed() ? 0 : 5);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  const std::string frame = dir + "/frame_000001.png";
  EXPECT_EQ(read(err), "capture: failed to write frame '" + frame + "' (File too large)\n");
  EXPECT_FALSE(exists(frame)) << "a cut picture is left";
}

TEST(InputScript, LinesAndPlayback) {
  const std::string text =
      "# comment line\n"
      "120 2:A+START\r\n"
      "130 2:-\n"
      "  10\tb y   select  # pressed by player 1\n"
      "\t \n"
      "20 1:UP+r\n"
      "7\n"
      "40 3:L\n";
  ASSERT_TRUE(input_script_load_text("s.txt", text.data(), text.size()));
  const CaptureScriptEntry* e;
  // Eight lines give six entries: the comment and the blank line add none, while a bare "7" counts
  // as an entry with no buttons.
  ASSERT_EQ(input_script_entries(&e), 6u);
  EXPECT_EQ(e[0].frame, 7);  // sorted by frame
  struct Row {
    int64_t frame;
    uint32_t p1, p2, p3;
  };
  // Buttons stay held until the same player's next line, which replaces them: player 1 has
  // B+Y+SELECT (7) from 10 to 19, then UP+R at 20. Lines for players 2 and 3 leave the others
  // alone.
  const Row rows[] = {
      {1, 0, 0, 0},     {7, 0, 0, 0},          {10, 1 | 2 | 4, 0, 0}, {19, 7, 0, 0},
      {20, 16 | 2048, 0, 0}, {40, 16 | 2048, 0, 1024}, {120, 16 | 2048, 264, 1024},
      {129, 16 | 2048, 264, 1024}, {130, 16 | 2048, 0, 1024},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(input_script_buttons(0, r.frame), r.p1) << r.frame;
    EXPECT_EQ(input_script_buttons(1, r.frame), r.p2) << r.frame;
    EXPECT_EQ(input_script_buttons(2, r.frame), r.p3) << r.frame;
    // Players are counted from 0 here and from 1 in the script, so index 4 is past the last player
    // and reads as nothing pressed.
    EXPECT_EQ(input_script_buttons(4, r.frame), 0u);
    // The pads word has 12 bits for each of the first two players. At frame 120 it is 264 * 4096 +
    // 2064 = 1083408; player 3's L is not in it.
    EXPECT_EQ(input_script_pads(r.frame), r.p2 << 12 | r.p1) << r.frame;
  }
  input_script_free();
  EXPECT_FALSE(input_script_has_entries());
}

// A byte-order mark and lone CR line ends (an older editor's) read as the
// same lines.
TEST(InputScript, AByteOrderMarkAndCrLineEndsAreTaken) {
  // The literal is split after the mark because a hex escape takes every hex digit that follows,
  // and the 1 would become part of it.
  const std::string text = "\xEF\xBB\xBF" "1 UP\r2 DOWN\r";
  ASSERT_TRUE(input_script_load_text("s.txt", text.data(), text.size()));
  EXPECT_EQ(input_script_pads(1), 16u);
  EXPECT_EQ(input_script_pads(2), 32u);
  input_script_free();
}

// The script is checked whole, as --script is: every line that is not
// "<frame> [P:]BUTTONS", a comment or blank is named as FILE:LINE with the
// reason, and one refuses the script, which then presses nothing.
TEST(InputScript, EveryLineThatIsNoInputIsNamedAndRefusesTheScript) {
  // The given length of 6 takes in the embedded NUL and also the literal's own terminator, so that
  // line is shown as "3 A?B?". The number case is 2^63, one past the largest int64_t.
  const struct {
    std::string line, why;
  } cases[] = {
      {"5 STRAT", "unknown button 'STRAT' (B, Y, SELECT, START, UP, DOWN, LEFT, RIGHT, A, X, L, R)"},
      {"five A", "a line begins with its frame number"},
      {"x 1:A", "a line begins with its frame number"},
      {"5 0:A", "no player 0: players are 1 to 4"},
      {"40 5:X", "no player 5: players are 1 to 4"},
      {"20 1:UP+bogus+r", "unknown button 'bogus' (B, Y, SELECT, START, UP, DOWN, LEFT, RIGHT, A, X, L, R)"},
      {"30 2:- A", "'-' (no buttons) stands alone"},
      {"9223372036854775808 A", "the frame number is past 9223372036854775807"},
      {std::string("3 \x1b[2J", 6), "unknown button '?[2J' (B, Y, SELECT, START, UP, DOWN, LEFT, RIGHT, A, X, L, R)"},
      {std::string("3 A\0B", 6), "a NUL byte inside the line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The bad line stands second, between valid ones, so the expected line number is 2 and the "1
    // A" before it shows that an accepted line is dropped with the rest.
    const std::string text = "1 A\r\n" + c.line + "\r\n# fine\n2 B\n";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(input_script_load_text("s.txt", text.data(), text.size()));
    std::string shown = c.line;
    // Control bytes are expected as '?' in the message, so an escape sequence in a script does not
    // reach the terminal. The unsigned cast keeps bytes from 0x80 up from counting as below 0x20.
    for (char& ch : shown)
      if ((unsigned char)ch < 0x20) ch = '?';
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "s.txt:2: " + c.why + ": " + shown + "\n");
    EXPECT_FALSE(input_script_has_entries());
    EXPECT_EQ(input_script_pads(1), 0u);
  }
  // Each refused line is named, not only the first.
  const std::string two = "1 A\n5 STRAT\nfive A\n";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(input_script_load_text("s.txt", two.data(), two.size()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("s.txt:2: "), std::string::npos) << err;
  EXPECT_NE(err.find("s.txt:3: a line begins with its frame number: five A\n"), std::string::npos) << err;
}

TEST_F(CaptureTest, VideoDriverChoice) {
  const char* saved[3] = {getenv("SDL_VIDEODRIVER"), getenv("DISPLAY"), getenv("WAYLAND_DISPLAY")};
  // The values are copied because setenv and unsetenv may invalidate what getenv returned;
  // afterwards the saved pointers serve just to tell set from unset.
  const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_STREQ(capture_video_driver(true), "offscreen");
  EXPECT_STREQ(getenv("SDL_VIDEODRIVER"), "offscreen");
  // The call above put its choice into the environment, so it is removed before the next case.
  unsetenv("SDL_VIDEODRIVER");
  setenv("DISPLAY", ":9", 1);
  // With a display named, no driver is forced and the variable stays unset.
  EXPECT_EQ(capture_video_driver(true), nullptr);
  EXPECT_EQ(getenv("SDL_VIDEODRIVER"), nullptr);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // With false the answer is "dummy", even over a driver already chosen in the environment.
  EXPECT_STREQ(capture_video_driver(false), "dummy");
  EXPECT_STREQ(getenv("SDL_VIDEODRIVER"), "dummy");
  const char* names[3] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
  for (int i = 0; i < 3; i++) {
    if (saved[i]) {
      setenv(names[i], keep[i].c_str(), 1);
    } else {
      // A variable that was unset is removed again rather than left empty, since later tests in
      // this process share the environment.
      unsetenv(names[i]);
    }
  }
}

}  // namespace
