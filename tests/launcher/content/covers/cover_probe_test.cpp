// The cover picture check over real PNGs and hand-made headers.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "launcher/content/covers/cover_fetch.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/content/covers/cover_fixtures.h"

namespace {

using namespace cover_fixtures;

// Writes small files into a temporary folder and checks the answer and the dimensions
// probe_cover_picture gives for each. The inputs run from real PNGs through hand-built PNG and
// JPEG headers to files of exact sizes and paths that are no regular file. Loops reuse one file
// name, so each row must write its own bytes before it probes. A refusal is the answer 0 with both
// dimensions set to 0.
class CoverProbe : public HostTempDir {};

TEST_F(CoverProbe, RealPngsBySize) {
  struct Case {
    int w, h;
    bool usable;
  };
  // 64 pixels is the smallest side allowed. The last row fails on its height alone, and 300 x 64
  // shows that a picture need not be square.
  const Case cases[] = {{64, 64, true}, {32, 32, false}, {300, 64, true}, {64, 63, false}};
  for (const Case& c : cases) {
    const std::string file = path("cover.png");
    ASSERT_TRUE(write_png(file, c.w, c.h));
    // Without this check a fixture below 1024 bytes would be refused for its file size, and the 32
    // x 32 row would pass without testing dimensions.
    ASSERT_GE(std::filesystem::file_size(file), 1024u) << "the fixture must pass the size floor";
    // Starting at -1 proves that the probe writes both outputs, zeros included, when it refuses.
    int32_t w = -1, h = -1;
    EXPECT_EQ(probe_cover_picture(file.c_str(), &w, &h), c.usable ? 1 : 0) << c.w << "x" << c.h;
    EXPECT_EQ(w, c.usable ? c.w : 0);
    EXPECT_EQ(h, c.usable ? c.h : 0);
  }
}

TEST_F(CoverProbe, HeaderWalks) {
  const std::string sof0 = jpeg_frame(0xC0, 640, 480);
  // A restart marker stands alone, with no length field after it, so the walk must step over just
  // its two bytes.
  const std::string restart = "\xFF\xD0";
  struct Case {
    const char* name;
    std::string bytes;
    int32_t w, h;  // 0: not usable
  };
  // A width of 0 marks a row that must be refused. The two step budget rows have the same file
  // size and differ in their fill bytes, so 4000 passes and 5000 fails on the work done, not on
  // the size.
  const Case cases[] = {
      {"png 4096 square", png_header(4096, 4096), 4096, 4096},
      {"png 4097 wide", png_header(4097, 64), 0, 0},
      {"png 64 x 63", png_header(64, 63), 0, 0},
      {"png with another first chunk", [] {
         std::string s = png_header(64, 64);
         // Offset 12 is 8 bytes of signature plus 4 of chunk length, so this changes the first
         // letter of IHDR.
         s[12] = 'i';
         return s;
       }(), 0, 0},
      {"jpeg baseline", jpeg_file(sof0), 640, 480},
      {"jpeg extended", jpeg_file(jpeg_frame(0xC1, 800, 600)), 800, 600},
      {"jpeg progressive", jpeg_file(jpeg_frame(0xC2, 500, 700)), 500, 700},
      {"jpeg grey, one component", jpeg_file(jpeg_frame(0xC0, 128, 128, 1)), 128, 128},
      {"jpeg 5000 x 3000", jpeg_file(jpeg_frame(0xC0, 5000, 3000)), 0, 0},
      {"jpeg 64 x 63", jpeg_file(jpeg_frame(0xC2, 64, 63)), 0, 0},
      {"jpeg lossless SOF3", jpeg_file(jpeg_frame(0xC3, 640, 480)), 0, 0},
      {"jpeg arithmetic SOF9", jpeg_file(jpeg_frame(0xC9, 640, 480)), 0, 0},
      {"jpeg hierarchical SOF5", jpeg_file(jpeg_frame(0xC5, 640, 480)), 0, 0},
      {"jpeg DAC and JPG segments skipped", jpeg_file(jpeg_segment(0xCC, "ab") + jpeg_segment(0xC8, "") + sof0),
       640, 480},
      {"jpeg fill bytes and restart markers", jpeg_file("\xFF\xFF\xFF" + restart + "\xFF\x01" + sof0), 640, 480},
      {"jpeg five components", jpeg_file(jpeg_frame(0xC0, 640, 480, 5)), 0, 0},
      {"jpeg zero components", jpeg_file(jpeg_frame(0xC0, 640, 480, 0)), 0, 0},
      {"jpeg frame length off by one", [&] {
         std::string f = sof0;
         // Byte 3 is the low half of the segment length, after FF, the marker and the high half.
         // The length must be 8 plus 3 per component, and the zero added below keeps the longer
         // segment filled, so only that mismatch is wrong.
         f[3] = (char)(f[3] + 1);
         return jpeg_file(f + std::string(1, '\0'));
       }(), 0, 0},
      {"jpeg scan before the frame", jpeg_file(jpeg_segment(0xDA, "xx") + sof0), 0, 0},
      {"jpeg end of image before the frame", jpeg_file("\xFF\xD9" + sof0), 0, 0},
      {"jpeg second start of image", jpeg_file("\xFF\xD8" + sof0), 0, 0},
      {"jpeg marker 00", jpeg_file(std::string("\xFF\x00", 2) + sof0), 0, 0},
      {"jpeg no marker byte", jpeg_file("\x12\x34" + sof0), 0, 0},
      {"jpeg segment length 1", jpeg_file(std::string("\xFF\xE1\x00\x01", 4) + sof0), 0, 0},
      {"jpeg segment past the end", padded("\xFF\xD8" + std::string("\xFF\xE1\x7F\xFF", 4), 2048), 0, 0},
      {"jpeg within the step budget", jpeg_file(std::string(4000, '\xFF') + sof0, 8192), 640, 480},
      {"jpeg past the step budget", jpeg_file(std::string(5000, '\xFF') + sof0, 8192), 0, 0},
      {"neither", std::string(2048, 'x'), 0, 0},
  };
  for (const Case& c : cases) {
    const std::string file = path("probe.bin");
    write_bytes(file, c.bytes);
    int32_t w = -1, h = -1;
    EXPECT_EQ(probe_cover_picture(file.c_str(), &w, &h), c.w ? 1 : 0) << c.name;
    EXPECT_EQ(w, c.w) << c.name;
    EXPECT_EQ(h, c.h) << c.name;
  }
}

TEST_F(CoverProbe, FileSizeLimitsAndFileKinds) {
  const std::string file = path("sized.png");
  struct Case {
    off_t size;
    bool usable;
  };
  // Both limits are inclusive: 1024 and 8388608 bytes pass, one byte less or more fails.
  const Case cases[] = {{1023, false}, {1024, true}, {8 << 20, true}, {(8 << 20) + 1, false}};
  for (const Case& c : cases) {
    write_bytes(file, png_header(64, 64, 64));
    ASSERT_EQ(::truncate(file.c_str(), c.size), 0);  // sparse past the header
    // Null outputs are allowed when just the answer is wanted.
    EXPECT_EQ(probe_cover_picture(file.c_str(), nullptr, nullptr), c.usable ? 1 : 0) << c.size;
  }
  std::filesystem::create_directory(path("folder.png"));
  EXPECT_EQ(probe_cover_picture(path("folder.png").c_str(), nullptr, nullptr), 0);
  // Opening a FIFO to read normally blocks until a writer appears, so a probe that opened it that
  // way would hang here.
  ASSERT_EQ(::mkfifo(path("fifo.png").c_str(), 0600), 0);
  EXPECT_EQ(probe_cover_picture(path("fifo.png").c_str(), nullptr, nullptr), 0);  // returns, no writer needed
  EXPECT_EQ(probe_cover_picture(path("missing.png").c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(probe_cover_picture("", nullptr, nullptr), 0);
  EXPECT_EQ(probe_cover_picture(nullptr, nullptr, nullptr), 0);
}

}  // namespace
