// The main loop over a fake machine, a fake clock and a fake output method:
// pacing with and without DisableFrameDelay, decoupled 120 Hz presentation,
// the stall re-anchor, pausing, turbo, the stop frame, the input word, the
// guest worker path and the quit event.
#include "host/loop/main_loop.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <filesystem>
#include <string.h>
#include <string>
#include <vector>

#include "host/base/game_descriptor.h"
#include "host/loop/frame_pacer.h"
#include "host/loop/guest_worker.h"
#include "host/config/host_config.h"
#include "host/loop/host_input.h"
#include "host/loop/host_state.h"
#include "host/ui/modal.h"
#include "host/video/output_method.h"
#include "host/video/present.h"
#include "host/video/present_state.h"
#include "host/loop/present_timing.h"
#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/out/audio_out_host.h"

namespace {

constexpr double kRate = 60.098811862;

std::atomic<int64_t> g_us{0};
double now_s() { return (double)g_us.load() / 1e6; }
std::vector<uint32_t> g_delays;
void delay(uint32_t ms) {
  g_delays.push_back(ms);
  g_us += ms ? (int64_t)ms * 1000 : 100;
}

struct FieldRun {
  double time;
  uint32_t input;
  bool on_guest_thread;
};
std::vector<FieldRun> g_fields;  // written by whichever thread runs fields, read after the loop
int64_t g_field_cost_us = 0;
int64_t g_stall_at = -1;
uint32_t g_renders = 0;

int64_t g_key_at = -1;  // the field during which a key comes (-1: none)

void run_frame(uint32_t input) {
  char name[16] = "";
  pthread_getname_np(pthread_self(), name, sizeof name);
  g_fields.push_back({now_s(), input, std::string(name) == "guest"});
  g_us += g_field_cost_us;
  if ((int64_t)g_fields.size() == g_stall_at) g_us += 2000000;
  if ((int64_t)g_fields.size() == g_key_at) {
    SDL_Event e = {};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = SDL_SCANCODE_A;
    e.key.down = true;
    SDL_PushEvent(&e);
  }
}
void render(uint32_t) { g_renders++; }
const HostLoopMachine kMachine = {run_frame, nullptr, render, nullptr, nullptr};

struct Presented {
  double time;
  uint32_t field;
  double blend;
};
std::vector<Presented> g_presents;
uint32_t g_buffer[512 * 480];
bool drawable(int32_t* w, int32_t* h) {
  *w = 640;
  *h = 480;
  return true;
}
void acquire(int32_t, int32_t, uint32_t** px, int32_t* pitch) {
  *px = g_buffer;
  *pitch = 512 * 4;
}
int64_t g_present_cost_us = 0;
void present_fn() {
  g_presents.push_back({now_s(), g_host_field_counter, g_blend_factor});
  g_us += g_present_cost_us;
}

double g_presentation_rate = 0;
double presentation_rate(double) { return g_presentation_rate; }
int g_fields_per_picture = 1;
int fields_per_picture() { return g_fields_per_picture; }
int g_use_worker = 0;
int use_worker() { return g_use_worker; }
uint32_t g_field_begins = 0, g_field_begins_during_job = 0;
void field_begin() {
  g_field_begins++;
  if (guest_worker_state() == GUEST_RUNNING) g_field_begins_during_job++;
}

std::vector<uint32_t> g_pause_at, g_resume_at;
std::vector<size_t> g_fields_at_pass;  // fields run before each pass
void pass_hook(uint32_t pass) {
  g_fields_at_pass.push_back(g_fields.size());
  for (uint32_t p : g_pause_at)
    if (p == pass) host_pause_set(true);
  for (uint32_t p : g_resume_at)
    if (p == pass) host_pause_set(false);
}

uint32_t g_script = 0;
uint32_t script_word(uint32_t) { return g_script; }

// The lines the loop gave the message box, with the fields run by then.
std::vector<std::pair<std::string, size_t>> g_notices;
void notice(const char* text) { g_notices.push_back({text, g_fields.size()}); }

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    g_us = 1000000;
    g_delays.clear();
    g_fields.clear();
    g_fields.reserve(4096);
    g_presents.clear();
    g_field_cost_us = 0;
    g_present_cost_us = 0;
    g_stall_at = -1;
    g_key_at = -1;
    g_renders = 0;
    g_presentation_rate = 0;
    g_fields_per_picture = 1;
    g_use_worker = 0;
    g_field_begins = g_field_begins_during_job = 0;
    g_pause_at.clear();
    g_resume_at.clear();
    g_fields_at_pass.clear();
    g_script = 0;
    present_timing_clock_set(now_s, delay);
    config_defaults(&g_host_settings);
    g_host_settings.vsync = 0;
    host_input_reset();
    reload_gamepad_map_section("no-such-config.ini");  // empty pad tables, default bindings
    desc_ = GameDescriptor{};
    desc_.display_name = "loop test";
    desc_.presentation_rate = presentation_rate;
    desc_.fields_per_picture = fields_per_picture;
    desc_.use_guest_worker = use_worker;
    desc_.on_field_begin = field_begin;
    host_descriptor_install(&desc_);
    const GuestWorkerOps worker = {run_frame, nullptr};
    guest_worker_ops_set(&worker);
    g_host = HostState{};
    g_host.machine = &kMachine;
    g_output_ops = OutputMethodOps{nullptr, nullptr, drawable, acquire, present_fn, nullptr};
    g_picture_geometry = {256, 224, 1, 1};
    host_main_loop_pass_hook_set(pass_hook);
    host_main_loop_max_passes_set(20000);
    host_turbo_set(false);
    host_loop_ops_set(nullptr);
  }
  void TearDown() override {
    guest_worker_stop();
    guest_worker_ops_set(nullptr);
    host_main_loop_pass_hook_set(nullptr);
    host_main_loop_max_passes_set(0);
    host_turbo_set(false);
    host_loop_ops_set(nullptr);
    save_menu_ops_set(nullptr);
    present_timing_clock_set(nullptr, nullptr);
    g_output_ops = OutputMethodOps{};
    present_shutdown();
    host_descriptor_install(nullptr);
  }
  // A table's next case: no fields, pictures or notices yet, the frame
  // count from 0.
  void again() {
    g_fields.clear();
    g_presents.clear();
    g_notices.clear();
    g_host.frame_counter = 0;
  }
  void run(uint32_t stop) {
    g_host.stop_frame = stop;
    testing::internal::CaptureStderr();
    host_main_loop();
    log_ = testing::internal::GetCapturedStderr();
  }
  GameDescriptor desc_;
  std::string log_;
};

TEST_F(MainLoop, PacedFieldsFollowTheFieldRate) {
  run(120);
  ASSERT_EQ(g_fields.size(), 120u);
  EXPECT_STREQ(g_host.exit_reason, "RUN_FRAMES reached");
  EXPECT_EQ(g_host.frame_counter, 120u);
  EXPECT_EQ(g_presents.size(), 120u);
  // Field n starts at its deadline (the first at once).
  for (size_t i = 1; i < g_fields.size(); i++)
    EXPECT_NEAR(g_fields[i].time - g_fields[0].time, i / kRate, 0.0002) << i;
}

TEST_F(MainLoop, DisableFrameDelayNeverSleepsAndResetsThePacerEveryField) {
  g_host_settings.disable_frame_delay = true;
  g_field_cost_us = 1000;
  run(50);
  EXPECT_EQ(g_fields.size(), 50u);
  EXPECT_TRUE(g_delays.empty());
  EXPECT_EQ(host_frame_pacer()->guest_periods, 0u);
  EXPECT_DOUBLE_EQ(host_frame_pacer()->guest_deadline, g_fields.back().time + 0.001);
}

TEST_F(MainLoop, At120HzInBetweenPicturesBlendRisingOverTheGuestPeriod) {
  g_presentation_rate = 120.0;
  run(120);
  ASSERT_EQ(g_fields.size(), 120u);
  EXPECT_GE(g_presents.size(), 230u);
  EXPECT_LE(g_presents.size(), 245u);
  size_t between = 0;
  for (size_t i = 0; i < g_presents.size(); i++) {
    const Presented& p = g_presents[i];
    EXPECT_GE(p.blend, 0.0);
    EXPECT_LE(p.blend, 1.0);
    if (p.blend < 1.0) between++;
    if (i > 0 && g_presents[i - 1].field == p.field) {
      EXPECT_GE(p.blend, g_presents[i - 1].blend) << i;
    }
  }
  EXPECT_GE(between, 100u);
  // Pictures keep the display's period.
  for (size_t i = 20; i < g_presents.size(); i++)
    EXPECT_LT(g_presents[i].time - g_presents[i - 1].time, 1.0 / 120 + 0.0015) << i;
}

TEST_F(MainLoop, AStallReanchorsInsteadOfCatchingUp) {
  g_presentation_rate = 120.0;
  g_stall_at = 30;
  run(150);
  ASSERT_EQ(g_fields.size(), 150u);
  const double resume = g_fields[30].time;
  EXPECT_GE(resume - g_fields[29].time, 1.999);
  // No burst: a second after the stall saw a second's worth of fields, not
  // the 120 the stall missed as well.
  size_t in_second = 0;
  for (const FieldRun& f : g_fields) in_second += f.time >= resume && f.time < resume + 1.0;
  EXPECT_LE(in_second, 62u);
  EXPECT_GE(in_second, 58u);
  for (size_t i = 32; i < g_fields.size(); i++)
    EXPECT_GT(g_fields[i].time - g_fields[i - 1].time, 0.9 / kRate) << i;
  // The display skipped the periods of the stall and counted them.
  EXPECT_GE(host_frame_pacer()->skipped_display_periods, 235u);
}

// The pictures shown between the last field before a pause and the first
// after it.
size_t paused_pictures(size_t* resume_index) {
  size_t k = 1;
  while (k < g_fields.size() && g_fields[k].time - g_fields[k - 1].time < 0.5) k++;
  *resume_index = k;
  if (k >= g_fields.size()) return 0;
  size_t n = 0;
  for (const Presented& p : g_presents) n += p.time > g_fields[k - 1].time && p.time < g_fields[k].time;
  return n;
}

TEST_F(MainLoop, PausingSleeps16MsResetsThePacerAndDrawsTheStillPictureOnce) {
  g_pause_at = {40};
  g_resume_at = {80};
  run(60);
  ASSERT_EQ(g_fields.size(), 60u);
  // Find the pause: 16 ms sleeps, no fields.
  size_t sixteen = 0;
  for (uint32_t d : g_delays) sixteen += d == 16;
  EXPECT_GE(sixteen, 39u);
  // Resuming after 0.6 s runs no burst of catch-up fields.
  size_t k = 0;
  const size_t still = paused_pictures(&k);
  ASSERT_LT(k, g_fields.size()) << "no pause seen";
  const double resume = g_fields[k].time;
  size_t soon = 0;
  for (const FieldRun& f : g_fields) soon += f.time >= resume && f.time < resume + 0.1;
  EXPECT_LE(soon, 7u);
  // The still picture is drawn once when the pause begins, not every pass.
  EXPECT_EQ(still, 1u);
}

// While paused, a picture comes only when something over it changed: the
// overlays, an event (a key, the window exposed); and none at all while the
// window is hidden (SDL's test drivers keep no minimised state; a minimised
// window is unseen the same way).
uint32_t g_overlay_every = 0;
uint32_t g_overlay_pass = 0;
bool overlays_changed() { return g_overlay_every && ++g_overlay_pass % g_overlay_every == 0; }
uint32_t g_event_pass = 0;
uint32_t g_menu_pass = 0;
bool g_menu_asked = false;
bool menu_asked_once() {
  const bool asked = g_menu_asked;
  g_menu_asked = false;
  return asked;
}
bool g_held_key = false;  // a key pressed at pass 60, repeating until its release at pass 90
void pause_event_hook(uint32_t pass) {
  if (g_menu_pass && pass == g_menu_pass) g_menu_asked = true;
  pass_hook(pass);
  if (pass == g_event_pass) {
    SDL_Event e = {};
    e.type = SDL_EVENT_WINDOW_EXPOSED;
    SDL_PushEvent(&e);
  }
  if (g_held_key && pass >= 60 && pass <= 90) {
    SDL_Event e = {};
    e.type = pass == 90 ? SDL_EVENT_KEY_UP : SDL_EVENT_KEY_DOWN;
    e.key.scancode = SDL_SCANCODE_A;
    e.key.key = SDLK_A;
    e.key.down = pass != 90;
    e.key.repeat = pass != 60 && pass != 90;
    SDL_PushEvent(&e);
  }
}

TEST_F(MainLoop, APausedGameDrawsOnlyWhatChangedAndNothingUnseen) {
  ASSERT_TRUE(SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy"));
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS));
  struct Case {
    const char* what;
    uint32_t overlay_every;  // passes; 0 never
    uint32_t event_pass;     // 0 none
    uint32_t menu_pass;      // the save-state menu asked for; 0 never
    SDL_WindowFlags window;  // 0 no window
    size_t min, max;
    bool held_key = false;
  };
  const Case cases[] = {
      {"nothing changes", 0, 0, 0, 0, 1, 1},
      {"the overlays change every 10th paused pass", 10, 0, 0, 0, 6, 8},
      {"the window is exposed", 0, 70, 0, 0, 2, 2},
      {"a menu over the picture closes", 0, 0, 70, 0, 2, 2},
      {"a hidden window", 10, 70, 70, SDL_WINDOW_HIDDEN, 0, 0},
      // Its press and its release; its repeats change nothing.
      {"a key held", 0, 0, 0, 0, 3, 3, true},
  };
  SaveMenuOps menu = {};
  menu.requested = menu_asked_once;
  save_menu_ops_set(&menu);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    again();
    g_pause_at = {40};
    g_resume_at = {110};
    g_overlay_every = c.overlay_every;
    g_overlay_pass = 0;
    g_event_pass = c.event_pass;
    g_menu_pass = c.menu_pass;
    g_held_key = c.held_key;
    HostLoopOps ops = {};
    ops.overlays_changed = overlays_changed;
    host_loop_ops_set(&ops);
    host_main_loop_pass_hook_set(pause_event_hook);
    SDL_Window* window = c.window ? SDL_CreateWindow("paused", 64, 64, c.window) : nullptr;
    if (c.window) {
      ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    g_host.window = window;
    run(60);
    g_host.window = nullptr;
    if (window) SDL_DestroyWindow(window);
    ASSERT_EQ(g_fields.size(), 60u);
    size_t k = 0;
    const size_t still = paused_pictures(&k);
    ASSERT_LT(k, g_fields.size()) << "no pause seen";
    EXPECT_GE(still, c.min);
    EXPECT_LE(still, c.max);
  }
  host_loop_ops_set(nullptr);
  SDL_Quit();
}

// A game that plays on in a window nobody sees draws nothing, and its
// fields keep the console's rate by the clock alone.
TEST_F(MainLoop, APlayingGameInAnUnseenWindowDrawsNothingAndKeepsTheRate) {
  ASSERT_TRUE(SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy"));
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS));
  SDL_Window* window = SDL_CreateWindow("unseen", 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  g_host.window = window;
  run(120);
  g_host.window = nullptr;
  SDL_DestroyWindow(window);
  SDL_Quit();
  ASSERT_EQ(g_fields.size(), 120u);
  EXPECT_EQ(g_presents.size(), 0u);
  EXPECT_EQ(host_presentations(), 0u);
  for (size_t i = 1; i < g_fields.size(); i++)
    EXPECT_NEAR(g_fields[i].time - g_fields[0].time, i / kRate, 0.0002) << i;
}

// Fields that fall behind the console's rate for some seconds get one line,
// in the log and the message box, naming what costs the time: a picture
// costlier than its field asks for a smaller window or fewer pictures.

TEST_F(MainLoop, FallingBehindIsToldOnceWithWhatCostsTheTime) {
  struct Case {
    const char* what;
    int64_t field_us, picture_us;
    const char* line;  // null: nothing said
    SDL_WindowFlags window;  // 0 no window
  } const cases[] = {
      {"a costly picture", 1000, 40000,
       "Slow: 24.4 of 60.10 fields/s; picture 40.0 ms, field 1.0 ms, of 16.6 ms. Ctrl+Down (smaller window) helps", 0},
      {"a costly field", 40000, 1000,
       "Slow: 24.4 of 60.10 fields/s; field 40.0 ms, picture 1.0 ms, of 16.6 ms. Fewer programs beside it help", 0},
      {"a costly picture in fullscreen", 1000, 40000,
       "Slow: 24.4 of 60.10 fields/s; picture 40.0 ms, field 1.0 ms, of 16.6 ms. Alt+Return (leaving fullscreen) helps",
       SDL_WINDOW_FULLSCREEN},
      {"on time", 4000, 10000, nullptr, 0},
      {"behind by less than 5 %", 1000, 16200, nullptr, 0},
  };
  ASSERT_TRUE(SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy"));
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    again();
    g_field_cost_us = c.field_us;
    g_present_cost_us = c.picture_us;
    HostLoopOps ops = {};
    ops.notice = notice;
    host_loop_ops_set(&ops);
    SDL_Window* window = c.window ? SDL_CreateWindow("slow", 64, 64, c.window) : nullptr;
    if (c.window) {
      ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    g_host.window = window;
    run(240);
    g_host.window = nullptr;
    if (window) SDL_DestroyWindow(window);
    host_loop_ops_set(nullptr);
    ASSERT_EQ(g_fields.size(), 240u);
    if (!c.line) {
      EXPECT_TRUE(g_notices.empty()) << g_notices[0].first;
      EXPECT_EQ(log_.find("pace: "), std::string::npos) << log_;
      continue;
    }
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].first, c.line);
    // After the seconds of watching, not at the first slow field.
    EXPECT_GE(g_notices[0].second, 70u);
    EXPECT_LE(g_notices[0].second, 110u);
    EXPECT_NE(log_.find(std::string("pace: ") + c.line), std::string::npos) << log_;
  }
  SDL_Quit();
}

// A pause, however long, is no slowness.
TEST_F(MainLoop, APauseIsNotFallingBehind) {
  g_pause_at = {20};
  g_resume_at = {400};
  HostLoopOps ops = {};
  ops.notice = notice;
  again();
  host_loop_ops_set(&ops);
  run(400);
  host_loop_ops_set(nullptr);
  EXPECT_TRUE(g_notices.empty()) << g_notices[0].first;
}

TEST_F(MainLoop, TurboRunsBackToBackAndDrawsEverySixteenth) {
  host_turbo_set(true);
  g_fields_per_picture = 3;  // turbo runs one field per pass regardless
  run(64);
  EXPECT_EQ(g_fields.size(), 64u);
  EXPECT_EQ(g_renders, 4u);
  ASSERT_EQ(g_presents.size(), 4u);
  EXPECT_EQ(g_presents[0].field, 16u);
  EXPECT_EQ(g_presents[3].field, 64u);
  EXPECT_TRUE(g_delays.empty());
}

TEST_F(MainLoop, StopFrameIsExactAndTheLastFieldIsPresented) {
  g_presentation_rate = 120.0;
  g_fields_per_picture = 2;
  run(37);
  EXPECT_EQ(g_host.frame_counter, 37u);
  EXPECT_EQ(g_fields.size(), 74u);  // two guest fields per shown field
  ASSERT_FALSE(g_presents.empty());
  EXPECT_EQ(g_presents.back().field, 37u);
  EXPECT_NE(log_.find("[ff] 2 guest fields per shown field"), std::string::npos);
}

// The field count per picture sets the audio speed multiple and prints its
// line on stderr; a count of 1 from the start changes nothing.
TEST_F(MainLoop, FieldsPerPictureSetTheAudioSpeed) {
  const struct {
    int hook;
    int speed;
    const char* line;
  } cases[] = {{2, 2, "[ff] 2 guest fields per shown field\n"},
               {9, 4, "[ff] 4 guest fields per shown field\n"},
               {0, 1, nullptr},
               {1, 1, nullptr}};
  for (const auto& c : cases) {
    audio_set_speed(1);
    g_host.frame_counter = 0;
    g_fields.clear();
    g_fields_per_picture = c.hook;
    run(3);
    EXPECT_EQ(audio_speed(), c.speed) << c.hook;
    const size_t at = log_.find("[ff] ");
    if (!c.line) {
      EXPECT_EQ(at, std::string::npos) << log_;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << log_;
    EXPECT_TRUE(at == 0 || log_[at - 1] == '\n') << log_;
    EXPECT_EQ(log_.compare(at, strlen(c.line), c.line), 0) << log_;
  }
  // Turbo runs one field per picture at normal speed.
  audio_set_speed(1);
  g_fields_per_picture = 3;
  host_turbo_set(true);
  run(2);
  EXPECT_EQ(audio_speed(), 1);
  host_turbo_set(false);
  audio_set_speed(1);
}

TEST_F(MainLoop, InputWordLayout) {
  ASSERT_TRUE(config_apply_key(CONFIG_SECTION_GAMEPADMAP, "Controls",
                               "DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb"));
  g_host_settings.source[0] = 0;
  g_host_settings.source[1] = 0;
  g_host_settings.gamepad_deadzone = 3277;
  port1_presence_set(true);
  pad_button_change(0, SDL_GAMEPAD_BUTTON_EAST, true);   // SNES A
  pad_button_change(0, SDL_GAMEPAD_BUTTON_NORTH, true);  // SNES X, held over from a menu
  input_suppress_add(SNES_X);
  pad_axis_change(1, PAD_AXIS_LY, 20000);  // player 2: Down
  g_script = 0x008000;                     // a script's player 2 button
  HostLoopOps ops = {};
  ops.script_word = script_word;
  host_loop_ops_set(&ops);
  run(1);
  port1_presence_set(false);
  ASSERT_EQ(g_fields.size(), 1u);
  const uint32_t want = SNES_A | ((uint32_t)SNES_DOWN << 12) | 0x008000u | (1u << 30);
  EXPECT_EQ(g_fields[0].input, want) << std::hex << g_fields[0].input;
}

// A port the input script drives counts as connected without a pad.
TEST_F(MainLoop, ScriptDrivenPortsAreMarkedConnected) {
  g_host_settings.source[0] = 0;
  g_host_settings.source[1] = 0;
  const struct {
    bool port1, port2;
    uint32_t bits;
  } cases[] = {{false, false, 0}, {true, false, 1u << 30}, {false, true, 1u << 31}, {true, true, 3u << 30}};
  for (const auto& c : cases) {
    g_fields.clear();
    port1_presence_set(c.port1);
    port2_presence_set(c.port2);
    run(1);
    ASSERT_EQ(g_fields.size(), 1u);
    EXPECT_EQ(g_fields[0].input & (3u << 30), c.bits) << c.port1 << c.port2;
  }
  port1_presence_set(false);
  port2_presence_set(false);
}

TEST_F(MainLoop, GuestWorkerRunsTheFieldsWhilePicturesContinue) {
  g_presentation_rate = 120.0;
  g_use_worker = 1;
  run(60);
  ASSERT_EQ(g_fields.size(), 60u);
  EXPECT_FALSE(g_fields[0].on_guest_thread);  // no job yet: inline
  size_t on_worker = 0;
  for (const FieldRun& f : g_fields) on_worker += f.on_guest_thread;
  EXPECT_EQ(on_worker, 59u);
  EXPECT_GE(g_presents.size(), 110u);
  EXPECT_EQ(guest_worker_state(), GUEST_IDLE);
  // Once per job (one field each), and never while the worker runs one.
  EXPECT_EQ(g_field_begins, 60u);
  EXPECT_EQ(g_field_begins_during_job, 0u);
}

// TV mode on a display whose presents return at once (no real VSync): the
// console's rate paces the fields, one picture each at even spacing, on the
// worker and on the main thread alike.
TEST_F(MainLoop, TvModeWithoutBlockingVsyncKeepsTheConsoleRate) {
  for (const int worker : {1, 0}) {
    SCOPED_TRACE(worker ? "guest worker" : "main thread");
    again();
    g_use_worker = worker;
    vsync_lock_reset();
    tv_mode_set(true);
    run(360);
    tv_mode_set(false);
    ASSERT_EQ(g_fields.size(), 360u);
    const double span = g_fields.back().time - g_fields[10].time;
    EXPECT_NEAR((g_fields.size() - 11) / span, kRate, kRate * 0.005);
    ASSERT_GE(g_presents.size(), 350u);
    for (size_t i = 11; i < g_presents.size(); i++) {
      EXPECT_EQ(g_presents[i].field, g_presents[i - 1].field + 1) << i;
      EXPECT_NEAR(g_presents[i].time - g_presents[i - 1].time, 1.0 / kRate, 0.0015) << i;
    }
  }
}

TEST_F(MainLoop, FieldBeginOncePerFieldOnTheMainThread) {
  run(30);
  ASSERT_EQ(g_fields.size(), 30u);
  EXPECT_EQ(g_field_begins, 30u);
}

std::vector<uint32_t> g_field_px(256 * 224, 0x00204080);
const uint32_t* field_picture(int32_t* pitch) {
  *pitch = 256 * 4;
  return g_field_px.data();
}

TEST_F(MainLoop, ScreenshotAtItsFieldOnceAndThePresentLog) {
  char dir[] = "/tmp/quillon_loop_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string shot = std::string(dir) + "/shot.ppm", log = std::string(dir) + "/log.csv";
  setenv("QUILLON_SCREENSHOT", shot.c_str(), 1);
  setenv("QUILLON_SCREENSHOT_FRAME", "0x10", 1);
  setenv("QUILLON_PRESENT_LOG", log.c_str(), 1);
  present_dumps_reset();
  PresentSource src = {};
  src.picture = field_picture;
  present_source_set(&src);
  run(20);
  present_dumps_reset();
  present_source_set(nullptr);
  unsetenv("QUILLON_SCREENSHOT");
  unsetenv("QUILLON_SCREENSHOT_FRAME");
  unsetenv("QUILLON_PRESENT_LOG");
  EXPECT_NE(log_.find("screenshot: wrote " + shot + " (256x224) at frame 16"), std::string::npos) << log_;
  EXPECT_EQ(log_.find("screenshot: wrote", log_.find("screenshot: wrote") + 1), std::string::npos);
  FILE* f = fopen(shot.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char header[16] = {};
  ASSERT_EQ(fread(header, 1, 15, f), 15u);
  EXPECT_STREQ(header, "P6\n256 224\n255\n");
  unsigned char rgb[3];
  ASSERT_EQ(fread(rgb, 1, 3, f), 3u);
  EXPECT_EQ(rgb[0], 0x20);
  EXPECT_EQ(rgb[1], 0x40);
  EXPECT_EQ(rgb[2], 0x80);
  fclose(f);
  f = fopen(log.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[128];
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "present,frame,alpha,crc32,luma\n");
  int rows = 0;
  while (fgets(line, sizeof line, f)) {
    unsigned index = 0, frame = 0;
    ASSERT_EQ(sscanf(line, "%u,%u,", &index, &frame), 2) << line;
    EXPECT_EQ(index, (unsigned)rows);
    EXPECT_EQ(frame, (unsigned)rows + 1);
    if (rows == 0) {
      EXPECT_NE(strstr(line, ",1.0000,"), nullptr) << line;
    }
    rows++;
  }
  fclose(f);
  EXPECT_EQ(rows, 20);
  std::error_code ec;
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);  // no per-present pictures without SCREENSHOT_DIR
  std::filesystem::remove_all(dir, ec);
}

TEST_F(MainLoop, VolumeDemoStepsDownOnceAtItsFrame) {
  volume_set_setting(100);
  setenv("QUILLON_VOLUME_DEMO", "10", 1);
  run(20);  // paced: many passes see frame 10
  unsetenv("QUILLON_VOLUME_DEMO");
  EXPECT_EQ(volume_setting(), 95);
  EXPECT_EQ(g_host_settings.volume, 95);  // what shutdown writes to config.ini
  volume_set_setting(100);
}

// The save-state menu asked for (its key, or the title's pad binding) on a
// pass that only waits for the field's deadline: it opens before the next
// field rather than being lost with that pass.
int g_ask_pass = -1;
std::vector<size_t> g_menu_opens;  // fields run when the menu opened
bool ask_once() {
  if (g_ask_pass >= 0 || g_fields.size() != 3) return false;
  g_ask_pass = (int)g_fields_at_pass.size() - 1;
  return true;
}
void menu_open() { g_menu_opens.push_back(g_fields.size()); }

TEST_F(MainLoop, AMenuRequestOnAWaitingPassOpensTheMenuAtTheNextField) {
  for (const bool shortcut : {false, true}) {
    SCOPED_TRACE(shortcut ? "pad shortcut" : "request");
    g_ask_pass = -1;
    g_menu_opens.clear();
    g_fields.clear();
    g_fields_at_pass.clear();
    SaveMenuOps menu = {};
    (shortcut ? menu.pad_shortcut : menu.requested) = ask_once;
    menu.open = menu_open;
    save_menu_ops_set(&menu);
    run(6);
    ASSERT_GE(g_ask_pass, 0);
    // The pass that asked ran no field: the next one starts after the same
    // three.
    ASSERT_LT((size_t)g_ask_pass + 1, g_fields_at_pass.size());
    EXPECT_EQ(g_fields_at_pass[(size_t)g_ask_pass + 1], 3u);
    EXPECT_EQ(g_menu_opens, std::vector<size_t>{3u});
  }
}

TEST_F(MainLoop, EventsThatMayWaitForTheWorker) {
  g_pad_slots[0].instance_id = 7;  // a gamepad in player 1's slot
  g_pad_slots[1].instance_id = 9;  // a raw joystick in player 2's
  g_pad_slots[1].raw = 1;
  g_pad_slots[0].raw_buttons = 1u << PAD_TRIGGER_RIGHT;  // right trigger held
  auto gaxis = [](uint32_t which, uint8_t axis, int16_t value) {
    SDL_Event e = {};
    e.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
    e.gaxis.which = which;
    e.gaxis.axis = axis;
    e.gaxis.value = value;
    return e;
  };
  auto jaxis = [](uint32_t which, uint8_t axis, int16_t value) {
    SDL_Event e = {};
    e.type = SDL_EVENT_JOYSTICK_AXIS_MOTION;
    e.jaxis.which = which;
    e.jaxis.axis = axis;
    e.jaxis.value = value;
    return e;
  };
  auto plain = [](uint32_t type) {
    SDL_Event e = {};
    e.type = type;
    return e;
  };
  struct Case {
    SDL_Event e;
    bool can_wait;
    const char* what;
  };
  const Case cases[] = {
      {plain(SDL_EVENT_MOUSE_MOTION), true, "mouse motion"},
      {plain(SDL_EVENT_SENSOR_UPDATE), true, "sensor"},
      {plain(SDL_EVENT_KEY_DOWN), false, "key down"},
      {plain(SDL_EVENT_QUIT), false, "quit"},
      {gaxis(7, PAD_AXIS_LX, 30000), true, "stick"},
      {gaxis(7, PAD_AXIS_LT, 20000), false, "left trigger pressed"},
      {gaxis(7, PAD_AXIS_LT, 14000), true, "left trigger between the thresholds"},
      {gaxis(7, PAD_AXIS_LT, 5000), true, "left trigger stays released"},
      {gaxis(7, PAD_AXIS_RT, 5000), false, "right trigger released"},
      {gaxis(7, PAD_AXIS_RT, 30000), true, "right trigger stays pressed"},
      {jaxis(9, PAD_AXIS_LT, 20000), false, "raw joystick trigger pressed"},
      {jaxis(7, PAD_AXIS_LT, 20000), true, "a gamepad's own joystick event"},
      {gaxis(42, PAD_AXIS_LT, 20000), true, "a pad in no slot"},
  };
  for (const Case& c : cases) EXPECT_EQ(host_event_can_wait(&c.e), c.can_wait) << c.what;
}

// What the field the run stops at asked for is carried out before the exit:
// a key that came during it reaches its binding, and the script's commands
// due at the stop run, once. A run the user ends runs no more of them.
std::vector<size_t> g_keys_at;  // fields run when a key reached its binding
void key_binding(const SDL_Event* e) {
  if (e->type == SDL_EVENT_KEY_DOWN) g_keys_at.push_back(g_fields.size());
}
std::vector<size_t> g_stops_at;  // fields run when the script's stop step ran
void script_at_stop() { g_stops_at.push_back(g_fields.size()); }

TEST_F(MainLoop, WhatTheStopFieldAskedForIsCarriedOut) {
  ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS));
  HostLoopOps ops = {};
  ops.key_binding = key_binding;
  ops.script_at_stop = script_at_stop;
  host_loop_ops_set(&ops);
  g_keys_at.clear();
  g_stops_at.clear();
  g_key_at = 10;
  run(10);
  EXPECT_STREQ(g_host.exit_reason, "RUN_FRAMES reached");
  EXPECT_EQ(g_fields.size(), 10u);
  EXPECT_EQ(g_keys_at, std::vector<size_t>{10});
  EXPECT_EQ(g_stops_at, std::vector<size_t>{10});

  again();
  g_stops_at.clear();
  g_key_at = -1;
  SDL_Event quit = {};
  quit.type = SDL_EVENT_QUIT;
  ASSERT_TRUE(SDL_PushEvent(&quit));
  run(10);
  EXPECT_STREQ(g_host.exit_reason, "SDL_QUIT event");
  EXPECT_TRUE(g_stops_at.empty());
  SDL_Quit();
}

TEST_F(MainLoop, QuitEventEndsTheLoop) {
  ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS));
  SDL_Event quit = {};
  quit.type = SDL_EVENT_QUIT;
  ASSERT_TRUE(SDL_PushEvent(&quit));
  run(0);
  EXPECT_STREQ(g_host.exit_reason, "SDL_QUIT event");
  EXPECT_TRUE(g_fields.empty());
  SDL_Quit();
}

}  // namespace
