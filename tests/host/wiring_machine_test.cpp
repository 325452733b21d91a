// The tables host_runtime_use_machine installs, on the real machine running
// a ca65 image in this process: the render-skip byte keeps the field's
// picture from being drawn, the worker's counters follow the bridge, the
// frame stretch, and players 3-8 reach the console's seats.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "host/loop/commands.h"
#include "host/loop/host_input.h"
#include "host/loop/host_main.h"
#include "host/loop/host_main_runtime.h"
#include "host/ui/hud.h"
#include "runtime/audio/out/audio_out_host.h"
#include "runtime/console/input.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "runtime/exec/contract/game_ops.h"

namespace {

class WiringMachine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host_runtime_use_machine();
    static const GameOps ops = frame_driver_install("wiring", "save");
    std::ifstream f(WIRING_PADS_IMAGE, std::ios::binary);
    image_.assign(std::istreambuf_iterator<char>(f), {});
    rt_ = host_runtime();
    rt_->attach_ops(&ops);
    ready_ = rt_->init(image_.data(), image_.size());
  }
  void SetUp() override { ASSERT_TRUE(ready_) << WIRING_PADS_IMAGE; }
  static void fields(int n) {
    for (int i = 0; i < n; i++) rt_->machine->run_frame(0);
  }

  static inline std::vector<uint8_t> image_;
  static inline const HostRuntime* rt_ = nullptr;
  static inline bool ready_ = false;
};

// Counts the first 224 rows' pixels that differ from value.
size_t pixels_not(uint32_t value) {
  int32_t pitch = 0;
  const uint32_t* pic = host_runtime()->present_source->picture(&pitch);
  size_t n = 0;
  for (int y = 0; y < 224; y++)
    for (int x = 0; x < 256; x++) n += pic[y * (pitch / 4) + x] != value;
  return n;
}

void fill_picture(uint32_t value) {
  int32_t pitch = 0;
  uint32_t* pic = const_cast<uint32_t*>(host_runtime()->present_source->picture(&pitch));
  for (int i = 0; i < 240 * pitch / 4; i++) pic[i] = value;
}

TEST_F(WiringMachine, RenderSkipLeavesThePictureUndrawn) {
  const HostLoopOps* loop = host_runtime_loop_ops();
  ASSERT_NE(loop->render_skip_set, nullptr);
  fields(5);
  const uint32_t kMark = 0x123456;
  const struct {
    bool skip;
    bool drawn;
  } cases[] = {{true, false}, {false, true}, {true, false}};
  for (const auto& c : cases) {
    loop->render_skip_set(c.skip);
    fields(1);
    fill_picture(kMark);
    rt_->machine->render_field_picture(0);
    EXPECT_EQ(pixels_not(kMark) == 256u * 224u, c.drawn) << "skip " << c.skip;
  }
  // Drawing is switched per thread: a field run on another thread follows
  // the byte too.
  loop->render_skip_set(true);
  int drawing = -1;
  std::thread([&] {
    rt_->machine->run_frame(0);
    drawing = ppu_draw_enabled();
  }).join();
  EXPECT_EQ(drawing, 0);
  loop->render_skip_set(false);
  std::thread([&] {
    rt_->machine->run_frame(0);
    drawing = ppu_draw_enabled();
  }).join();
  EXPECT_EQ(drawing, 1);
  // The blue backdrop, drawn.
  fill_picture(kMark);
  rt_->machine->render_field_picture(0);
  int32_t pitch = 0;
  const uint32_t first = rt_->present_source->picture(&pitch)[0];
  EXPECT_NE(first, kMark);
  EXPECT_EQ(pixels_not(first), 0u);
}

TEST_F(WiringMachine, WorkerCountersFollowTheBridge) {
  const GuestWorkerOps* worker = host_runtime_worker_ops();
  ASSERT_NE(worker->counters, nullptr);
  uint64_t i0 = 0, r0 = 0, i1 = 0, r1 = 0;
  worker->counters(&i0, &r0);
  fields(3);
  worker->counters(&i1, &r1);
  // The image runs in the interpreter: every field interprets its NMI.
  EXPECT_GT(i1, i0);
  EXPECT_GE(r1, r0);
  EXPECT_GE(i1 - i0, r1 - r0);
}

TEST_F(WiringMachine, FrameStretchIsOneUnlessPaced) {
  const HostLoopOps* loop = host_runtime_loop_ops();
  ASSERT_NE(loop->frame_stretch, nullptr);
  rt_->frame_paced_crediting(false);
  fields(2);
  EXPECT_EQ(loop->frame_stretch(), 1.0);
  rt_->frame_paced_crediting(true);
  fields(3);
  const double s = loop->frame_stretch();
  EXPECT_GT(s, 0.5);
  EXPECT_LT(s, 2.0);
  rt_->frame_paced_crediting(false);
}

// The words and the port count pass through the thread that runs the
// fields: a word set now reaches the console with the next field.
TEST_F(WiringMachine, SeatsFollowTheConsolesPorts) {
  const PadSeatSink* seats = host_runtime_seat_sink();
  const struct {
    bool tap1, tap2;
    int ports;
  } cases[] = {{false, false, 2}, {false, true, 5}, {true, false, 5}, {true, true, 8}};
  for (const auto& c : cases) {
    input_multitap_set(0, c.tap1);
    input_multitap_set(1, c.tap2);
    fields(1);
    EXPECT_EQ(seats->connected_ports(), c.ports);
  }
  // The console cancels opposite directions of a seat's word.
  seats->set_pad(6, SNES_UP | SNES_DOWN | SNES_A);
  EXPECT_EQ(input_get_pad(6), 0);
  std::thread([] { fields(1); }).join();
  EXPECT_EQ(input_get_pad(6), SNES_A);
  // The latest word of a seat wins; an unchanged seat keeps its word.
  seats->set_pad(5, SNES_X);
  seats->set_pad(5, SNES_L);
  fields(1);
  EXPECT_EQ(input_get_pad(5), SNES_L);
  EXPECT_EQ(input_get_pad(6), SNES_A);
  seats->set_pad(5, 0);
  seats->set_pad(6, 0);
  fields(1);
  EXPECT_EQ(input_get_pad(6), 0);
  // No capture runs: no script presses.
  EXPECT_EQ(seats->script_word(2, 10), 0u);
  input_multitap_set(0, false);
  input_multitap_set(1, false);
  fields(1);
}

// The guest worker's case: the main thread sets the words and reads the
// port count while another thread runs fields (clean under ThreadSanitizer).
TEST_F(WiringMachine, SeatWordsCrossToARunningField) {
  const PadSeatSink* seats = host_runtime_seat_sink();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    fields(20);
    done = true;
  });
  uint16_t last = 0;
  int ports = 0;
  for (uint16_t i = 0; !done; i = (uint16_t)((i + 1) & 0x0F0F)) {
    seats->set_pad(3, i);
    last = i;
    ports = seats->connected_ports();
  }
  worker.join();
  EXPECT_EQ(ports, 2);
  fields(1);
  EXPECT_EQ(input_get_pad(3), last);
  seats->set_pad(3, 0);
  fields(1);
}

// A Save command (45-64), as the input script and the keys issue it, writes
// the slot's thumbnail file beside the state file, taken from the last field.
TEST_F(WiringMachine, SaveCommandWritesTheSlotThumbnail) {
  char tmpl[] = "/tmp/wiring_save_XXXXXX";
  const char* dir = mkdtemp(tmpl);
  ASSERT_NE(dir, nullptr);
  // The folder goes and the save folder comes back even when a check stops
  // the test early.
  struct Restore {
    std::string dir, folder;
    ~Restore() {
      save_folder_set_application(folder.c_str());
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } restore{dir, save_folder_application()};
  ASSERT_TRUE(rt_->save_folder_set(dir));
  fields(2);
  rt_->machine->render_field_picture(0);
  const HostLoopOps* loop = host_runtime_loop_ops();
  ASSERT_NE(loop->after_field_capture, nullptr);
  loop->after_field_capture();
  int32_t pitch = 0;
  const uint32_t backdrop = rt_->present_source->picture(&pitch)[0] | 0xFF000000u;
  const CommandMachineOps* cmd = command_machine_ops();
  ASSERT_NE(cmd->slot_command, nullptr);
  testing::internal::CaptureStdout();
  cmd->slot_command(45 + 3);
  testing::internal::GetCapturedStdout();
  char path[SAVE_SLOT_PATH_SIZE];
  save_slot_path(3, path, sizeof path);
  ASSERT_NE(path[0], 0);
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  std::ifstream thumb(std::string(path) + ".thumb", std::ios::binary);
  ASSERT_TRUE(thumb.good()) << path << ".thumb";
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(thumb)), {});
  ASSERT_EQ(bytes.size(), 12u + 128u * 112u * 4u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "STHB");
  uint32_t first = 0;
  for (int i = 0; i < 4; i++) first |= (uint32_t)bytes[12 + i] << (8 * i);
  EXPECT_EQ(first, backdrop);
}

}  // namespace

namespace {

// A volume step shows the HUD's volume bar.
TEST_F(WiringMachine, VolumeStepShowsTheVolumeBar) {
  hud_reset();
  EXPECT_FALSE(volume_bar_visible());
  volume_step(-1);
  EXPECT_TRUE(volume_bar_visible());
  volume_step(1);
}

}  // namespace
