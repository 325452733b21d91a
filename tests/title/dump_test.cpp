// The "VHLWPPU1" field dumps parsed back: layout, cadence, limits and a
// missing folder; and the render hook with drawing off.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"
#include "runtime/console/run_frame.h"
#include "tests/title/scene_runner.h"
#include "title/capture.h"
#include "title/title.h"

namespace fs = std::filesystem;

namespace {

using title_test::SceneRunner;

// Dumping is on for each test, into a folder named after the process and the test so that parallel
// runs do not mix their files.
class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vhlw_dump_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("VHLW_PPUDUMP", dir.c_str(), 1);
    unsetenv("VHLW_PPUDUMP_MAX");
    // The capture code reads its variables at the first field after a reset. Tests can therefore
    // still change them after SetUp, and Limits resets again for each of its cases.
    field_capture_reset_for_test();
  }
  void TearDown() override {
    unsetenv("VHLW_PPUDUMP");
    unsetenv("VHLW_PPUDUMP_MAX");
    field_capture_reset_for_test();
    fs::remove_all(dir);
  }
  // One field numbered `field`, captured when wanted; the stderr it printed.
  std::string field(SceneRunner&, int32_t number, int wanted = 0) {
    runtime_frame_number_set(number);
    testing::internal::CaptureStderr();
    // The result is null when no dump is due and the caller wants no capture, so tests check last
    // before they read through it.
    last = field_capture_run(wanted);
    return testing::internal::GetCapturedStderr();
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory order is unspecified. The field numbers are padded to six digits, so sorting by
    // name also sorts by field.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<uint8_t> read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir;
  const FieldCapture* last = nullptr;
};

TEST_F(DumpTest, LayoutParsesBack) {
  SceneRunner s;
  s.mode1_scene();
  s.before_line = [](SceneRunner& r, int line) {
    if (line == 100) r.colour(2, 0x1357);
  };
  const std::string err = field(s, 120);
  EXPECT_EQ(err, "[vhlw_ppudump] saving PPU fields to " + dir.string() +
                     " (every 60th field and scene changes, at most 600)\n");
  ASSERT_NE(last, nullptr);  // a dump due makes a capture
  ASSERT_EQ(files(), std::vector<std::string>{"f000120.ppu"});
  const std::vector<uint8_t> b = read("f000120.ppu");
  // 24 header + 224 * 64 line records + 512 palette + 512 + 32 sprite bytes + 1 flag + 65536 VRAM
  // + 12 picture header + 1024 * 240 picture = 326725. Each offset below is the running sum of
  // these parts, so resizing one part moves the offsets after it.
  ASSERT_EQ(b.size(), 326725u);
  EXPECT_EQ(std::memcmp(b.data(), "VHLWPPU1", 8), 0);
  EXPECT_EQ(read_u32_le(&b[8]), 2u);
  EXPECT_EQ(read_u32_le(&b[12]), 120u);
  EXPECT_EQ(read_u32_le(&b[16]), 64u);
  EXPECT_EQ(read_u32_le(&b[20]), 224u);
  EXPECT_EQ(std::memcmp(&b[24], last->lines, 224 * 64), 0);
  EXPECT_EQ(b[24 + 99 * 64 + 2], 0x01);  // line 100's BGMODE
  EXPECT_EQ(b[14360 + 4] | b[14360 + 5] << 8, 0x1357);
  EXPECT_EQ(std::memcmp(&b[14872], s.p->oam, 512), 0);
  EXPECT_EQ(std::memcmp(&b[15384], s.p->oam_hi, 32), 0);
  EXPECT_EQ(b[15416], CAPTURE_FLAG_CGRAM);
  EXPECT_EQ(std::memcmp(&b[15417], s.p->vram, 65536), 0);
  EXPECT_EQ(read_u32_le(&b[80953]), 1024u);
  EXPECT_EQ(read_u32_le(&b[80957]), 240u);
  EXPECT_EQ(read_u32_le(&b[80961]), 0u);
  EXPECT_EQ(std::memcmp(&b[80965], s.picture.data(), 1024 * 240), 0);
}

// A field is saved when it is the first one, when its number is a multiple of 60 or when the scene
// key changes. Fields 6 and 62 meet none of these, so they leave no file.
TEST_F(DumpTest, Cadence) {
  SceneRunner s;
  s.mode1_scene();
  field(s, 5);   // the first drawn field
  field(s, 6);   // same scene
  field(s, 60);  // a multiple of 60 ...
  field(s, 60);  // ... drawn twice
  s.w(0x2C, 0x11);  // TM: a new scene key
  field(s, 61);
  field(s, 62);
  EXPECT_EQ(files(), (std::vector<std::string>{"f000005.ppu", "f000060.ppu", "f000061.ppu"}));
}

TEST_F(DumpTest, Limits) {
  struct Case {
    const char* max;
    const char* said;  // at the start
    std::vector<std::string> files;
  } const cases[] = {
      {"1", "[vhlw_ppudump] 1 fields saved; stopping\n", {"f000001.ppu"}},
      {"0", "[vhlw_ppudump] at most 0 fields: none saved\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    fs::remove_all(dir);
    fs::create_directories(dir);
    field_capture_reset_for_test();
    setenv("VHLW_PPUDUMP_MAX", c.max, 1);
    SceneRunner s;
    s.mode1_scene();
    const std::string first = field(s, 1);
    EXPECT_NE(first.find(c.said), std::string::npos) << first;
    // Field 60 is due by its number and field 61 by its new BGMODE, so the silence and the
    // unchanged file list come from the limit alone.
    EXPECT_EQ(field(s, 60), "");
    s.w(0x05, 0x03);
    field(s, 61);
    EXPECT_EQ(files(), c.files);
  }
}

TEST_F(DumpTest, MissingFolderSwitchesDumpingOffOnce) {
  const std::string missing = (dir / "absent").string();
  setenv("VHLW_PPUDUMP", missing.c_str(), 1);
  SceneRunner s;
  s.mode1_scene();
  const std::string err = field(s, 60, 1);
  EXPECT_NE(err.find("[vhlw_ppudump] cannot write " + missing + "/f000060.ppu: No such file or directory; stopping\n"),
            std::string::npos)
      << err;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->visible_lines, 224u);
  EXPECT_EQ(field(s, 120, 1), "");
  EXPECT_NE(last, nullptr);
  // 180 is a multiple of 60, so a dump would be due if dumping were still on. Nobody wants the
  // capture either, and the null result shows that the failure at field 60 switched dumping off
  // for good.
  EXPECT_EQ(field(s, 180, 0), "");
  EXPECT_EQ(last, nullptr);  // no dump due any more, none wanted
  EXPECT_TRUE(files().empty());
}

// A dump cut short by a file-size limit is removed and named with the
// reason, and dumping stops; the field is still captured.
TEST_F(DumpTest, ADumpCutByAFileSizeLimitIsRemovedAndNamed) {
  // fork copies unflushed stdio buffers, so they are emptied first to keep the same text from
  // being written twice.
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (!freopen((dir / "stderr.txt").c_str(), "w", stderr)) _exit(9);
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write fails
    // with EFBIG instead, which is the "File too large" in the message.
    signal(SIGXFSZ, SIG_IGN);
    // 102400 bytes hold everything up to the picture, which starts at 80965, but not the full
    // 326725, so the write breaks partway. The limit is set in the child because an unprivileged
    // process cannot raise a lowered hard limit again.
    const struct rlimit limit = {100 * 1024, 100 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(8);
    SceneRunner s;
    s.mode1_scene();
    runtime_frame_number_set(60);
    const FieldCapture* captured = field_capture_run(1);
    runtime_frame_number_set(120);
    // Field 120 would be due as well; that it leaves no file shows that dumping stopped at the
    // first failure.
    field_capture_run(0);
    fflush(stderr);
    // _exit skips the exit handlers inherited from the test process. The codes 9, 8 and 7 tell
    // which step failed: the redirect, the limit or the capture.
    _exit(captured ? 0 : 7);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(dir / "stderr.txt");
  const std::string err{std::istreambuf_iterator<char>(in), {}};
  const std::string cut = (dir / "f000060.ppu").string();
  EXPECT_NE(err.find("[vhlw_ppudump] cannot write " + cut + ": File too large; the cut file is removed; stopping\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(files(), std::vector<std::string>{"stderr.txt"});
}

TEST_F(DumpTest, RenderHookWithDrawingOffCapturesAndDumpsNothing) {
  SceneRunner s;
  s.mode1_scene();
  field(s, 1);  // decides dumping and writes the first dump
  ASSERT_EQ(files().size(), 1u);
  // A copy, because a further capture may write to the storage that last points to; comparing the
  // bytes later shows whether one did.
  const FieldCapture before = *last;
  s.w(0x2C, 0x12);  // a new scene: a dump would be due
  runtime_frame_number_set(120);
  ppu_set_draw_enabled(0);
  title_render_frame();
  // The switch is global, so it has to go back on for the final render and for later tests.
  ppu_set_draw_enabled(1);
  EXPECT_EQ(files().size(), 1u);
  EXPECT_EQ(std::memcmp(&before, last, sizeof before), 0);
  EXPECT_EQ(s.line_callbacks, 224);  // only the first field's
  // Drawing on again: the due dump is written.
  title_render_frame();
  // The number is still 120 and the scene change has not been saved yet, so the dump skipped while
  // drawing was off is still due.
  EXPECT_EQ(files().size(), 2u);
}

}  // namespace
