// The host's HD line capture on the real machine in this process, through
// the tables host_runtime_use_machine installs (those of host-test): with
// the OpenGL output method and Mode7Enabled every rendered field of the
// mode-7 floor image leaves a completed history of the picture; any other
// output method, Mode7Enabled off or a title with its own line history
// detaches it; an epoch change clears it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/base/game_descriptor.h"
#include "host/config/host_config.h"
#include "host/loop/host_main.h"
#include "host/loop/host_main_runtime.h"
#include "host/loop/host_state.h"
#include "runtime/console/ppu/line_capture.h"
#include "runtime/console/snes.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "runtime/exec/contract/game_ops.h"

namespace {

// Returns no history on purpose: a title that merely sets this hook already detaches the host's
// capture.
const LineHistory* title_history() { return nullptr; }

// One machine, loaded once, serves the whole suite. The tests therefore share its state and run
// fields on from wherever the previous test left it.
class HdCapture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host_runtime_use_machine();
    // Static because attach_ops gets its address and fields run long after this function has
    // returned.
    static const GameOps ops = frame_driver_install("hd-capture", "save");
    std::ifstream f(MODE7_FLOOR_IMAGE, std::ios::binary);
    image_.assign(std::istreambuf_iterator<char>(f), {});
    rt_ = host_runtime();
    rt_->attach_ops(&ops);
    g_host_settings.mode7_enabled = true;
    g_host_settings.mode7_supersample = 2;
    g_host.output_method = HOST_OUTPUT_OPENGL;
    // Only stored here; SetUp asserts it, so each test fails with the image's path if the load did
    // not work.
    ready_ = rt_->init(image_.data(), image_.size());
  }
  static void TearDownTestSuite() {
    if (rt_ && rt_->hd_capture_free) rt_->hd_capture_free();
  }
  void SetUp() override {
    ASSERT_TRUE(ready_) << MODE7_FLOOR_IMAGE;
    // Both settings are put back before each test, since the detaching test changes them and may
    // stop early.
    g_host_settings.mode7_enabled = true;
    g_host.output_method = HOST_OUTPUT_OPENGL;
  }
  // Runs one field of the machine, then renders its picture. Changes to the settings or the
  // descriptor are checked only after such a field.
  static void field() {
    rt_->machine->run_frame(0);
    rt_->machine->render_field_picture(0);
  }
  static LineCapture* capture() { return host_runtime_line_capture(); }

  static inline std::vector<uint8_t> image_;
  static inline const HostRuntime* rt_ = nullptr;
  static inline bool ready_ = false;
};

TEST_F(HdCapture, OpenGlAndMode7LeaveAHistoryOfEveryField) {
  for (int f = 0; f < 4; f++) field();
  for (int f = 0; f < 3; f++) {
    field();
    ASSERT_NE(capture(), nullptr);
    EXPECT_EQ(capture()->ppu, g_snes->ppu);
    LineHistoryView view;
    ASSERT_TRUE(history_describe(line_capture_completed(capture()), &view)) << "field " << f;
    EXPECT_EQ(view.width, 256u);
    EXPECT_EQ(view.lines, 224u) << "the picture height";
    EXPECT_EQ(view.scale, 2u) << "Mode7Supersample";
    int32_t pitch = 0;
    const uint32_t* picture = rt_->present_source->picture(&pitch);
    // The pitch is in bytes, hence the division by 4 to step in pixels. Rows are compared one at a
    // time because the picture's rows may be longer than the 256 captured pixels.
    for (uint32_t y = 0; y < view.lines; y++)
      ASSERT_EQ(std::memcmp(view.line[y].colour, picture + (size_t)y * (pitch / 4), view.width * 4), 0)
          << "row " << y;
    EXPECT_EQ(view.line[150].kind, HISTORY_MODE7_REGS);
  }
  // An epoch change drops the histories; the next field fills it again.
  rt_->machine->epoch_changed();
  // The completed history is gone, but the capture stays attached to the PPU.
  EXPECT_EQ(line_capture_completed(capture()), nullptr);
  EXPECT_EQ(capture()->ppu, g_snes->ppu);
  field();
  EXPECT_NE(line_capture_completed(capture()), nullptr);
}

TEST_F(HdCapture, DetachedUnlessOpenGlMode7AndNoTitleHistory) {
  field();
  ASSERT_NE(capture(), nullptr);
  // Makes sure the capture is attached first, so that the null checks below show a detach.
  ASSERT_EQ(g_snes->ppu->line_capture, capture());
  const struct {
    const char* name;
    int32_t method;
    bool mode7;
    bool title_history;
  } cases[] = {
      {"the SDL renderer", HOST_OUTPUT_SDL, true, false},
      {"the software renderer", HOST_OUTPUT_SDL_SOFTWARE, true, false},
      {"Mode7Enabled off", HOST_OUTPUT_OPENGL, false, false},
      {"the title's own history", HOST_OUTPUT_OPENGL, true, true},
  };
  // Each case breaks one condition, checks the detach, then restores everything and checks that
  // the next field attaches the capture again.
  for (const auto& c : cases) {
    g_host.output_method = c.method;
    g_host_settings.mode7_enabled = c.mode7;
    GameDescriptor d{};
    d.display_name = "HD capture";
    d.hd_line_history = c.title_history ? title_history : nullptr;
    host_descriptor_install(&d);
    field();
    // Both directions of the link must be cleared, the PPU's pointer to the capture and the
    // capture's to the PPU, and no old history may remain readable.
    EXPECT_EQ(g_snes->ppu->line_capture, nullptr) << c.name;
    EXPECT_EQ(capture()->ppu, nullptr) << c.name;
    EXPECT_EQ(line_capture_completed(capture()), nullptr) << c.name;
    // Uninstalls the descriptor before it goes out of scope at the end of this pass.
    host_descriptor_install(nullptr);
    g_host.output_method = HOST_OUTPUT_OPENGL;
    g_host_settings.mode7_enabled = true;
    field();
    EXPECT_EQ(g_snes->ppu->line_capture, capture()) << c.name << ": attached again";
  }
}

}  // namespace
