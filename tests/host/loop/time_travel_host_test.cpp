// Run-ahead and rewind as host_runtime_use_machine wires them, on the real
// machine running a ca65 image in this process (its field counter is the
// work-RAM word at $10): the ring fills from the loop's after-field
// capture with the field's thumbnail, the main loop opens the film strip
// on the Rewind key and a Return in it loads the chosen snapshot, the ring
// survives its own load, a load elsewhere starts a fresh ring, and a field
// with run-ahead leaves the timeline where an ordinary field does.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/loop/commands.h"
#include "host/config/host_config.h"
#include "host/loop/host_main.h"
#include "host/loop/host_main_runtime.h"
#include "host/loop/host_state.h"
#include "host/loop/main_loop.h"
#include "host/ui/hud.h"
#include "host/ui/modal.h"
#include "host/video/output_method.h"
#include "host/video/present.h"
#include "host/video/present_state.h"
#include "replay/rewind.h"
#include "replay/runahead.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/snes.h"
#include "runtime/exec/frame_driver/frame_driver.h"

namespace {

uint32_t g_buffer[512 * 480];
bool drawable(int32_t* w, int32_t* h) {
  *w = 512;
  *h = 448;
  return true;
}
void acquire(int32_t, int32_t, uint32_t** px, int32_t* pitch) {
  *px = g_buffer;
  *pitch = 512 * 4;
}
void present_fn() {}

uint16_t counter() { return (uint16_t)(g_snes->wram[0x10] | g_snes->wram[0x11] << 8); }

void push_key(SDL_Keycode key) {
  SDL_Event e = {};
  e.type = SDL_EVENT_KEY_DOWN;
  e.key.key = key;
  e.key.scancode = SDL_GetScancodeFromKey(key, nullptr);
  e.key.down = true;
  SDL_PushEvent(&e);
}

// Inside the film strip: three snapshots older, then Return.
void strip_pump(uint32_t pump) {
  if (pump != 1) return;
  for (int i = 0; i < 3; i++) rewind_ops()->step(-1);
  push_key(SDLK_RETURN);
}

std::vector<uint8_t> g_state;
void pass_hook(uint32_t pass) {
  if (pass == 80) push_key(SDLK_F12);
  if (pass == 120) savestate_restore(g_state.data(), g_state.size());  // a load elsewhere
}

class TimeTravelHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS));
    config_defaults(&g_host_settings);
    reload_keymap_section("no-such-config.ini");  // Rewind on F12
    host_runtime_use_machine();
    static const GameOps ops = frame_driver_install("time-travel", "save");
    std::ifstream f(RUNAHEAD_E2E_IMAGE, std::ios::binary);
    image_.assign(std::istreambuf_iterator<char>(f), {});
    const HostRuntime* rt = host_runtime();
    rt->attach_ops(&ops);
    ready_ = rt->init(image_.data(), image_.size());
    g_host.machine = rt->machine;
    static GameDescriptor desc = {};
    desc.display_name = "time travel";
    host_descriptor_install(&desc);
    testing::internal::CaptureStderr();
    rt->time_travel_start(&desc);
    start_log_ = testing::internal::GetCapturedStderr();
  }
  static void TearDownTestSuite() {
    host_runtime()->time_travel_stop();
    host_descriptor_install(nullptr);
    SDL_Quit();
  }
  void SetUp() override { ASSERT_TRUE(ready_) << RUNAHEAD_E2E_IMAGE; }
  // Fields as the main loop runs them, with the after-field capture.
  static void fields(int n) {
    const HostLoopOps* loop = host_runtime_loop_ops();
    for (int i = 0; i < n; i++) {
      g_host.machine->run_frame(0);
      g_host.machine->render_field_picture(i);
      loop->after_field_capture();
    }
  }
  // The main loop over the machine for a number of passes, its stderr
  // answered; the pass hook and the strip's pump step are the caller's.
  static std::string loop(uint32_t passes, void (*hook)(uint32_t), void (*pump)(uint32_t)) {
    RewindOps rw = *rewind_ops();
    rw.selftest_step = pump;
    rewind_ops_set(&rw);
    ModalHostOps modal = {};
    modal.sleep_ms = [](uint32_t) {};
    modal_host_ops_set(&modal);
    g_output_ops = OutputMethodOps{nullptr, nullptr, drawable, acquire, present_fn, nullptr};
    g_picture_geometry = {256, 224, 1, 1};
    g_host_settings.disable_frame_delay = true;
    host_main_loop_pass_hook_set(hook);
    host_main_loop_max_passes_set(passes);
    testing::internal::CaptureStderr();
    host_main_loop();
    std::string err = testing::internal::GetCapturedStderr();
    host_main_loop_pass_hook_set(nullptr);
    host_main_loop_max_passes_set(0);
    rw.selftest_step = nullptr;
    rewind_ops_set(&rw);
    modal_host_ops_set(nullptr);
    g_output_ops = OutputMethodOps{};
    present_shutdown();
    return err;
  }
  static RewindInfo info() {
    RewindInfo i;
    snes_rewind_info(&i);
    return i;
  }
  static inline std::vector<uint8_t> image_;
  static inline bool ready_ = false;
  static inline std::string start_log_;
};

TEST_F(TimeTravelHost, StartUpArmsTheRingAndLeavesRunAheadOff) {
  EXPECT_EQ(start_log_, "[snes_rewind] 60 snapshots every 6 frames (6.0s of history)\n");
  EXPECT_EQ(runahead_frames(), 0);
  EXPECT_FALSE(host_runtime_loop_ops()->run_ahead_active());
}

TEST_F(TimeTravelHost, TheFilmStripLoadsASnapshotAndTheRingSurvivesIt) {
  g_host.machine->epoch_changed();  // a fresh ring for this test
  testing::internal::CaptureStderr();
  fields(60);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[snes_rewind] snapshot is "), std::string::npos) << err;
  ASSERT_EQ(info().count, 10);
  // Thumbnails of the field's picture: the image's backdrop, opaque.
  const uint32_t* thumb = snes_rewind_thumbnail(0);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb[0] >> 24, 0xFFu);
  EXPECT_EQ(thumb[0], thumb[128 * 112 - 1]);

  // The main loop over the machine: F12 opens the strip, the pump steps
  // back three snapshots and Return commits.
  uint64_t size = savestate_serialize(nullptr, 0);
  g_state.resize(size);
  ASSERT_EQ(savestate_serialize(g_state.data(), size), size);
  const uint64_t epoch_before = machine_epoch();
  err = loop(150, pass_hook, strip_pump);

  EXPECT_NE(err.find("rewind filmstrip CLOSED after 2 pumps"), std::string::npos) << err;
  EXPECT_GT(machine_epoch(), epoch_before + 1);
  // The ring of the commit survived it: one fresh ring only, from the load
  // at pass 120; 30 fields after it hold 5 snapshots.
  size_t inits = 0;
  for (size_t at = err.find("snapshots every"); at != std::string::npos; at = err.find("snapshots every", at + 1))
    inits++;
  EXPECT_EQ(inits, 1u) << err;
  EXPECT_EQ(info().count, 5);
}

// F12 right after a fresh start of the ring (a load or a reset elsewhere),
// and with rewind switched off, opens no strip: the message line and the
// log say why.
TEST_F(TimeTravelHost, TheRewindKeyWithNothingToRewindSaysSo) {
  struct Case {
    const char* env;
    const char* notice;
  } cases[] = {{nullptr, "Nothing to rewind yet"}, {"0", "Rewind is off"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    if (c.env) setenv("QUILLON_REWIND", c.env, 1);
    testing::internal::CaptureStderr();
    g_host.machine->epoch_changed();
    testing::internal::GetCapturedStderr();
    const std::string err = loop(3, [](uint32_t pass) {
      if (pass == 1) push_key(SDLK_F12);
    }, nullptr);
    unsetenv("QUILLON_REWIND");
    EXPECT_EQ(err.find("rewind filmstrip OPEN"), std::string::npos) << err;
    EXPECT_NE(err.find(std::string("rewind: ") + c.notice), std::string::npos) << err;
    EXPECT_STREQ(hud_toast_text(), c.notice);
  }
  testing::internal::CaptureStderr();
  g_host.machine->epoch_changed();
  testing::internal::GetCapturedStderr();
}

// At depth 2 a field leaves the machine where an ordinary field does, and
// the picture shown is the one two fields ahead.
TEST_F(TimeTravelHost, ARunAheadFieldKeepsTheTimeline) {
  const HostLoopOps* loop = host_runtime_loop_ops();
  testing::internal::CaptureStderr();
  host_runtime()->time_travel_stop();
  runahead_set_frames(2);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(loop->run_ahead_active());
  const uint16_t c0 = counter();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(loop->run_ahead_frame(0));
  ASSERT_TRUE(loop->run_ahead_frame(0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("disabling"), std::string::npos) << err;
  EXPECT_EQ(counter(), (uint16_t)(c0 + 2));
  EXPECT_EQ(runahead_frames(), 2);
  // The shown picture's backdrop names the counter two fields on.
  int32_t pitch = 0;
  const uint32_t shown = host_runtime()->present_source->picture(&pitch)[100 * (pitch / 4)];
  g_host.machine->run_frame(0);
  g_host.machine->run_frame(0);
  g_host.machine->render_field_picture(0);
  EXPECT_EQ(host_runtime()->present_source->picture(&pitch)[100 * (pitch / 4)], shown);
  runahead_set_frames(0);
}

}  // namespace
