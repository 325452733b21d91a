// Layer builder scheduling over scene-runner fields: the layers mode and its
// texts, the builder thread and the main thread, the settings table, the
// comfort re-read, the glide log, the wait statistics and the exit report.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
// g++ 12 reports a false maybe-uninitialized inside <regex>'s automaton.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <string>
#include <vector>

#include "runtime/console/run_frame.h"
#include "tests/title/fake_presenter.h"
#include "tests/title/layers/layer_scene.h"
#include "title/layers.h"
#include "title/layers/layer_builder.h"
#include "title/layers/layer_settings.h"
#include "title/layers/present.h"
#include "title/layers/schedule.h"
#include "title/screen.h"

namespace {

using title_test::LayerScene;

// Checks when layers are built and with which settings, by running scene-runner fields through the
// scheduler and reading back its counters, stderr lines and log. The environment is resolved into
// a stored mode, the first field fixes the thread and motion settings, and later fields alternate
// between two picture slots. With the helper thread a build stays pending until the main thread
// adopts it, which is why a field begins by finishing the one before. Because the resolved values
// are process-wide and kept, tests set variables first and reset the schedule before they resolve
// again.
constexpr const char* kVars[] = {"VHLW_LAYERS",      "VHLW_LAYERS_THREAD", "VHLW_GLIDE",       "VHLW_STEADY_CAMERA",
                                 "VHLW_CAMERA_EASE", "VHLW_RHYTHM_GLIDE",  "VHLW_CALM_SHAKE",  "VHLW_SPRITE_DELAY",
                                 "VHLW_STILL_SOFT",  "VHLW_STILL_SOFT_RADIUS", "VHLW_GLIDE_LOG", "VHLW_PPS",
                                 "VHLW_SCREEN",      "VHLW_TV_LAYERS",     "VHLW_PPUDUMP"};

class ScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVars) unsetenv(v);
    field_capture_reset_for_test();
    layers_schedule_reset_for_test();
    layers_reset_for_test();
    screen_reset_for_test();
    title_test::fake_presenter_reset(2);
  }
  void TearDown() override {
    layers_schedule_reset_for_test();
    // Puts the normal environment lookup back after a test that installed its own reader;
    // otherwise that reader would stay in place for the tests that follow.
    layers_set_getenv_for_test(nullptr);
    field_capture_reset_for_test();
    for (const char* v : kVars) unsetenv(v);
  }
  // The mode resolved with the given environment; its stderr lines.
  static std::string resolve_mode(int* mode) {
    // The text returned also holds what screen_setup() prints, so callers search it for their line
    // instead of comparing the whole.
    testing::internal::CaptureStderr();
    screen_setup();
    *mode = layers_mode();
    return testing::internal::GetCapturedStderr();
  }
  // One field as title_render_frame drives it.
  static void field(LayerScene& s, int number) {
    // Stderr is not captured here, because GoogleTest allows one stderr capturer at a time and the
    // tests wrap whole runs of fields in their own.
    layers_finish_pending();
    // The number has to be set before the build starts, since it is what the glide log writes in
    // its frame column.
    runtime_frame_number_set(number);
    const FieldCapture* c = field_capture_run(layers_mode());
    (void)s;
    layers_start_field(c);
  }
};

TEST_F(ScheduleTest, ModesAndTheirTexts) {
  // A null string leaves its variable unset. The text is a part to be found in the output, so
  // several rows give just the start of a line. The row with "yes" shows that an unknown
  // VHLW_LAYERS value counts as on, and the row with 60 that the rate must be above 60, not equal
  // to it.
  struct Case {
    const char* layers;
    const char* pps;
    const char* screen;
    const char* tv_layers;
    int mode;
    int build_only;
    const char* text;
    bool tv_line;
  } cases[] = {
      {nullptr, "240", nullptr, nullptr, 1, 0,
       "[vhlw_layers] GPU layers ON (field positions, self-checked every field; VHLW_LAYERS=0 = off)\n", false},
      {"0", "240", nullptr, nullptr, 0, 0,
       "[vhlw_layers] GPU layers off (used above 60 pictures/s and in TV mode; VHLW_TV_LAYERS=0 = off in TV)\n", false},
      {"gl", "240", nullptr, nullptr, 0, 0, "[vhlw_layers] GPU layers off (VHLW_LAYERS=gl: OpenGL presenter only)\n",
       false},
      {"nosubmit", "120", nullptr, nullptr, 1, 1,
       "[vhlw_layers] GPU layers BUILD + SELF-CHECK ONLY (VHLW_LAYERS=nosubmit: never shown)\n", false},
      {"yes", "240", nullptr, nullptr, 1, 0, "GPU layers ON (", false},
      {nullptr, "60", nullptr, nullptr, 0, 0, "GPU layers off (used above 60", false},
      {nullptr, "240", "tv", nullptr, 1, 0, "GPU layers ON (", true},
      {nullptr, "240", "tv", "0", 0, 0, "GPU layers off (used above 60", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.layers ? c.layers : "unset") << " " << c.pps << " "
                                    << (c.screen ? c.screen : "monitor"));
    // Variables and stored mode from the previous row must both go, or this row would be answered
    // with the earlier decision.
    for (const char* v : kVars) unsetenv(v);
    layers_schedule_reset_for_test();
    screen_reset_for_test();
    if (c.layers) setenv("VHLW_LAYERS", c.layers, 1);
    setenv("VHLW_PPS", c.pps, 1);
    if (c.screen) setenv("VHLW_SCREEN", c.screen, 1);
    if (c.tv_layers) setenv("VHLW_TV_LAYERS", c.tv_layers, 1);
    int mode = -1;
    const std::string out = resolve_mode(&mode);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(layers_build_only(), c.build_only);
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
    // Presence is compared with tv_line, so the test also fails when the TV line is printed
    // outside TV mode.
    EXPECT_EQ(out.find("[vhlw_layers] TV mode: one picture per field (the field itself, t = 1); still softening off\n") !=
                  std::string::npos,
              c.tv_line)
        << out;
    if (c.mode) {
      EXPECT_EQ(layers_exit_report_registered(), 1);
    }
    // Later calls answer the stored mode without printing.
    testing::internal::CaptureStderr();
    EXPECT_EQ(layers_mode(), c.mode);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

// The host kept OutputMethod = SDL-Software over the screen set-up's switch
// to the OpenGL presenter: the layers are off and their line says why.
TEST_F(ScheduleTest, AKeptSoftwareRendererKeepsTheLayersOff) {
  for (const char* v : kVars) unsetenv(v);
  layers_schedule_reset_for_test();
  screen_reset_for_test();
  setenv("VHLW_PPS", "240", 1);
  ScreenHost h{};
  h.renderer = [] { return "auto"; };
  h.use_opengl_for_session = [] { return (int)SCREEN_GL_KEPT_SOFTWARE; };
  screen_host_set(&h);
  int mode = -1;
  const std::string out = resolve_mode(&mode);
  // The host struct is a local of this test, so it is withdrawn before the function returns and
  // before the expectations are checked.
  screen_host_set(nullptr);
  EXPECT_EQ(mode, 0);
  EXPECT_NE(out.find("[vhlw_layers] GPU layers off (OutputMethod = SDL-Software keeps the SDL software renderer)\n"),
            std::string::npos)
      << out;
  screen_reset_for_test();
}

// The layers follow the pictures shown: with 240 asked on a display found
// too slow for them (one picture per field), they stay off; in TV mode they
// are on at one picture per field all the same.
TEST_F(ScheduleTest, ASlowDisplayKeepsTheLayersOff) {
  for (const char* screen : {"monitor", "tv"}) {
    SCOPED_TRACE(screen);
    for (const char* v : kVars) unsetenv(v);
    layers_schedule_reset_for_test();
    screen_reset_for_test();
    setenv("VHLW_PPS", "240", 1);
    setenv("VHLW_SCREEN", screen, 1);
    testing::internal::CaptureStderr();
    screen_setup();
    // The rate has to be reported between screen_setup() and layers_mode(): the mode is decided
    // once, and a rate that comes later no longer turns the layers off.
    screen_presentation_rate(60.0);
    const int mode = layers_mode();
    const std::string out = testing::internal::GetCapturedStderr();
    const bool tv = std::string(screen) == "tv";
    EXPECT_EQ(mode, tv ? 1 : 0);
    EXPECT_NE(out.find(tv ? "[vhlw_layers] GPU layers ON ("
                          : "[vhlw_layers] GPU layers off (the display shows one picture per field; used above 60 "
                            "pictures/s and in TV mode)\n"),
              std::string::npos)
        << out;
  }
  unsetenv("VHLW_SCREEN");
}

TEST_F(ScheduleTest, OffLayersBuildNothingAndTheHooksDecline) {
  setenv("VHLW_LAYERS", "0", 1);
  setenv("VHLW_PPS", "240", 1);
  int mode = -1;
  resolve_mode(&mode);
  ASSERT_EQ(mode, 0);
  LayerScene s(3);
  s.mode1();
  for (int f = 0; f < 3; f++) field(s, 10 + f);
  EXPECT_EQ(layers_stats()->fields, 0u);
  // -1 means that no thread has been chosen. The choice falls with the first field that reaches
  // the builder, and with the layers off none does.
  EXPECT_EQ(layers_thread_mode(), -1);
  // The source is filled with 7 and the destination with 0, so a hook that copied despite
  // declining would show in the first pixel.
  std::vector<uint32_t> dst(256 * 224), src(256 * 224, 7);
  EXPECT_EQ(layers_present_copy(dst.data(), 1024, src.data(), 256, 224, 0.5), 0);
  EXPECT_EQ(layers_present_submit(dst.data(), 1024, src.data(), 256, 224, 0.5), 0);
  EXPECT_EQ(dst[0], 0u);
  EXPECT_TRUE(title_test::fake_presenter_frames().empty());
}

TEST_F(ScheduleTest, BuildOnlyBuildsChecksAndCountsButNeverSubmits) {
  setenv("VHLW_LAYERS", "nosubmit", 1);
  setenv("VHLW_PPS", "120", 1);
  int mode = -1;
  resolve_mode(&mode);
  ASSERT_EQ(mode, 1);
  LayerScene s(4);
  s.mode1();
  testing::internal::CaptureStderr();
  // Both hooks are tried after each field, while a result is pending or ready, so the empty
  // presenter at the end comes from the build-only mode and not from a lack of pictures.
  for (int f = 0; f < 4; f++) {
    field(s, 20 + f);
    std::vector<uint32_t> dst(256 * 224), src(256 * 224, 7);
    EXPECT_EQ(layers_present_copy(dst.data(), 1024, src.data(), 256, 224, 0.5), 0);
    layers_present_submit(dst.data(), 1024, src.data(), 256, 224, 0.5);
  }
  // The fourth field may still be with the helper thread here; it has to be finished before the
  // counters are read.
  layers_finish_pending();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(layers_stats()->fields, 4u);
  EXPECT_EQ(layers_stats()->exact, 4u);
  EXPECT_EQ(layers_stats()->frames_submitted, 0u);
  EXPECT_TRUE(title_test::fake_presenter_frames().empty());
}

TEST_F(ScheduleTest, BuilderThreadAndMainThread) {
  for (const char* thread : {"1", "0"}) {
    SCOPED_TRACE(thread);
    layers_schedule_reset_for_test();
    layers_reset_for_test();
    setenv("VHLW_PPS", "240", 1);
    setenv("VHLW_LAYERS_THREAD", thread, 1);
    int mode = -1;
    resolve_mode(&mode);
    LayerScene s(5);
    s.mode1();
    testing::internal::CaptureStderr();
    // The builder line appears with the first field and not when the mode is resolved, so this is
    // the call whose output is captured.
    field(s, 30);
    const std::string out = testing::internal::GetCapturedStderr();
    const bool helper = thread[0] == '1';
    EXPECT_NE(out.find(helper ? "[vhlw_layers] builder on a helper thread (VHLW_LAYERS_THREAD=0 = main thread)\n"
                              : "[vhlw_layers] builder on the main thread\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(layers_thread_mode(), helper ? 1 : 0);
    EXPECT_EQ(layers_build_pending(), helper ? 1 : 0);
    // A helper build becomes the latest slot when it is adopted, not when it is started, so after
    // one field there is none (-1). The main thread has slot 0 ready at once.
    EXPECT_EQ(layers_latest(), helper ? -1 : 0);
    field(s, 31);  // the helper adopts the first build and starts the second into slot 1
    EXPECT_EQ(layers_latest(), helper ? 0 : 1);
    layers_finish_pending();
    EXPECT_EQ(layers_latest(), 1);
    // Adoption is counted for helper builds alone; the main thread hands nothing over and stays at
    // 0, while the exact count reaches 2 either way.
    EXPECT_EQ(layers_wait_stats()->adopted, helper ? 2u : 0u);
    EXPECT_EQ(layers_stats()->exact, 2u);
  }
}

TEST_F(ScheduleTest, SlowBuildCountsALongWaitAndFinishesBeforeShutdown) {
  setenv("VHLW_PPS", "240", 1);
  int mode = -1;
  resolve_mode(&mode);
  LayerScene s(6);
  s.mode1();
  testing::internal::CaptureStderr();
  // Long enough that the main thread, however loaded the machine, reaches
  // the wait before the build is done.
  layers_set_build_delay_for_test(0.05);
  field(s, 40);
  layers_finish_pending();
  EXPECT_EQ(layers_wait_stats()->long_waits, 1u);
  // The bound is far below the 50 ms delay, because the main thread may start waiting late and
  // then sees just the rest of the build.
  EXPECT_GE(layers_wait_stats()->longest_seconds, 0.0015);
  // What the host calls before it releases its presentation: the pending
  // build has finished when it returns.
  layers_set_build_delay_for_test(0.05);
  field(s, 41);
  ASSERT_EQ(layers_build_pending(), 1);
  layers_finish_pending();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(layers_build_pending(), 0);
  EXPECT_EQ(layers_stats()->exact, 2u);
  // The second build went to slot 1, so this shows that finishing also adopted it and did not
  // merely wait for the thread.
  EXPECT_EQ(layers_latest(), 1);
}

TEST_F(ScheduleTest, SettingsTable) {
  // Ease takes the leading number, so "1x" is 1; an out-of-range, empty or missing text gives 2.
  EXPECT_EQ(layers_setting_ease("7"), 2);
  EXPECT_EQ(layers_setting_ease("1x"), 1);
  EXPECT_EQ(layers_setting_ease(""), 2);
  EXPECT_EQ(layers_setting_ease(nullptr), 2);
  // Calm shake goes by the number read from the text: a word such as "soft" counts as 0 and turns
  // it off, while 2 leaves it on.
  EXPECT_EQ(layers_setting_calm_shake("soft"), 0);
  EXPECT_EQ(layers_setting_calm_shake("0"), 0);
  EXPECT_EQ(layers_setting_calm_shake("2"), 1);
  EXPECT_EQ(layers_setting_calm_shake(nullptr), 1);
  // Here the text itself decides: "0" turns the setting off, and "off" leaves it on. The opposite
  // kind below needs "1", so "yes" doesn't turn it on.
  EXPECT_EQ(layers_setting_off_by_zero("0"), 0);
  EXPECT_EQ(layers_setting_off_by_zero("off"), 1);
  EXPECT_EQ(layers_setting_off_by_zero(nullptr), 1);
  EXPECT_EQ(layers_setting_on_by_one("1"), 1);
  EXPECT_EQ(layers_setting_on_by_one("yes"), 0);
  // The percentage is limited to 0..100 before it becomes a fraction: 150 gives 1.0, -5 gives 0.0
  // and 25 gives 0.25.
  EXPECT_EQ(layers_setting_still_amount("150"), 1.0f);
  EXPECT_EQ(layers_setting_still_amount("-5"), 0.0f);
  EXPECT_EQ(layers_setting_still_amount("25"), 0.25f);
  EXPECT_EQ(layers_setting_still_amount(nullptr), 0.0f);
  // The radius is held within 1..4, so 9 becomes 4, and 0, -3 and a text without a number become
  // 1.
  EXPECT_EQ(layers_setting_still_radius("9"), 4);
  EXPECT_EQ(layers_setting_still_radius("0"), 1);
  EXPECT_EQ(layers_setting_still_radius("-3"), 1);
  EXPECT_EQ(layers_setting_still_radius("x"), 1);
  EXPECT_EQ(layers_setting_still_radius("3"), 3);
  // Through the job: glide off turns the steady camera and rhythm glide
  // off, the ease level is still read.
  setenv("VHLW_GLIDE", "0", 1);
  setenv("VHLW_CAMERA_EASE", "1", 1);
  setenv("VHLW_CALM_SHAKE", "none", 1);
  LayerMotionSettings job = layers_settings_for_job();
  EXPECT_EQ(job.glide, 0);
  EXPECT_EQ(job.ease_level, 1);
  EXPECT_EQ(job.calm_shake, 0);
  testing::internal::CaptureStderr();
  // Resolving changes the job in place: with glide at 0 it clears the steady camera and rhythm
  // glide, whatever their own variables say, and prints the two lines compared below.
  layers_resolve_glide(&job);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(job.steady_camera, 0);
  EXPECT_EQ(job.rhythm_glide, 0);
  EXPECT_EQ(out,
            "[vhlw_layers] glide (in-between positions) off\n"
            "[vhlw_layers] steady camera off (eased level 1: VHLW_CAMERA_EASE=0 minimal, 1 gentle, 2 soft), "
            "rhythm glide off\n");
}

TEST_F(ScheduleTest, ComfortReReadTakesOnlyResolvedSettingsAndNeverGlide) {
  setenv("VHLW_PPS", "240", 1);
  // Building on the main thread makes each result ready when field() returns, so the composed
  // frames below need no wait for a helper.
  setenv("VHLW_LAYERS_THREAD", "0", 1);
  setenv("VHLW_STILL_SOFT", "40", 1);
  int mode = -1;
  resolve_mode(&mode);
  LayerScene s(7);
  s.mode1();
  testing::internal::CaptureStderr();
  field(s, 50);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("[vhlw_layers] glide (in-between positions) ON (VHLW_GLIDE=0 = off)\n"), std::string::npos);
  EXPECT_NE(out.find("[vhlw_layers] calm shake (battle screen shake not shown) ON (VHLW_CALM_SHAKE=0 = show it)\n"),
            std::string::npos);
  EXPECT_NE(out.find("[vhlw_layers] sprites shown one field later, with the backgrounds they belong to: off "
                     "(VHLW_SPRITE_DELAY=1 = on, experiment)\n"),
            std::string::npos);
  // The first composed frame reads still softening.
  testing::internal::CaptureStderr();
  ASSERT_NE(layers_compose_frame(layers_result(layers_latest()), 1.0f), nullptr);
  out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "[vhlw_layers] still softening 40% (radius 1 px; VHLW_STILL_SOFT=0..100, VHLW_STILL_SOFT_RADIUS=1..4)\n");
  EXPECT_EQ(title_test::fake_presenter_frames().back().frame.soften_amount, 0.4f);

  // Every comfort value is now set to the opposite or to another level, so a setting that follows
  // the environment can be told from one that keeps its first value.
  setenv("VHLW_GLIDE", "0", 1);
  setenv("VHLW_STEADY_CAMERA", "0", 1);
  setenv("VHLW_CAMERA_EASE", "0", 1);
  setenv("VHLW_RHYTHM_GLIDE", "0", 1);
  setenv("VHLW_CALM_SHAKE", "0", 1);
  setenv("VHLW_SPRITE_DELAY", "1", 1);
  setenv("VHLW_STILL_SOFT", "100", 1);
  testing::internal::CaptureStderr();
  field(s, 51);  // without a re-read nothing changes
  EXPECT_EQ(layers_resolved_settings()->ease_level, 2);
  EXPECT_EQ(layers_resolved_settings()->calm_shake, 1);
  // The reload makes the settings due to be read again, and the next field then works with the new
  // values.
  layers_reload_comfort();
  field(s, 52);
  out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");  // nothing resolves a second time
  const LayerMotionSettings& r = *layers_resolved_settings();
  // Glide, steady camera and sprite delay keep what the first field resolved, although their
  // variables changed. Ease level, rhythm glide and calm shake follow the re-read.
  EXPECT_EQ(r.glide, 1);
  EXPECT_EQ(r.steady_camera, 1);
  EXPECT_EQ(r.ease_level, 0);
  EXPECT_EQ(r.rhythm_glide, 0);
  EXPECT_EQ(r.calm_shake, 0);
  EXPECT_EQ(r.sprite_delay, 0);
  testing::internal::CaptureStderr();
  // Still softening belongs to composition, so its new value and its line come with the next
  // composed frame and not with the field.
  layers_compose_frame(layers_result(layers_latest()), 1.0f);
  out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out,
            "[vhlw_layers] still softening 100% (radius 1 px; VHLW_STILL_SOFT=0..100, VHLW_STILL_SOFT_RADIUS=1..4)\n");
}

// The builder thread never reads the environment, also when the comfort
// menu changes it while a build runs.
std::atomic<int> g_off_main_reads{0};
// Written by the test before the first build starts and not changed while the builder runs, so the
// reader below can compare against it without a lock.
pthread_t g_main_thread;
// Counts calls from other threads and still answers them, so an unwanted read shows up as a failed
// count instead of changing the build. The rule matters because getenv() may not run alongside
// setenv() on another thread.
const char* checked_getenv(const char* name) {
  if (!pthread_equal(pthread_self(), g_main_thread)) g_off_main_reads++;
  return std::getenv(name);
}

TEST_F(ScheduleTest, BuilderNeverReadsTheEnvironment) {
  g_main_thread = pthread_self();
  g_off_main_reads = 0;
  layers_set_getenv_for_test(checked_getenv);
  setenv("VHLW_PPS", "240", 1);
  // The log is switched on so that its code runs under the check as well; its rows are of no
  // interest here.
  setenv("VHLW_GLIDE_LOG", "/dev/null", 1);
  int mode = -1;
  resolve_mode(&mode);
  LayerScene s(8);
  s.mode1();
  testing::internal::CaptureStderr();
  layers_set_build_delay_for_test(0.002);
  for (int f = 0; f < 12; f++) {
    s.scroll(0, (uint16_t)(5 + f), 7);
    field(s, 60 + f);
    if (f == 5) {
      // The variable must change while a build is outstanding, so the pending state is asserted
      // before setenv() and not assumed.
      ASSERT_EQ(layers_build_pending(), 1);
      setenv("VHLW_CAMERA_EASE", "1", 1);  // as the comfort menu does
      layers_reload_comfort();
    }
    float t = 0;
    layers_gate(256, 224);
    // Picking at phase 0.5 takes up the pending build as a real picture would, so presentation is
    // checked for environment reads too; t itself is not used.
    layers_pick_result(0.5, &t);
  }
  layers_finish_pending();
  layers_exit_report();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_off_main_reads.load(), 0);
  EXPECT_EQ(layers_resolved_settings()->ease_level, 1);
  EXPECT_EQ(layers_stats()->exact, 12u);
}

// Six hundred fields on the builder thread while the main thread presents
// from the latest slot, with one comfort re-read during a pending build and
// the exit report at the end (clean under ThreadSanitizer).
TEST_F(ScheduleTest, SixHundredThreadedFields) {
  setenv("VHLW_PPS", "240", 1);
  int mode = -1;
  resolve_mode(&mode);
  LayerScene s(11);
  s.mode1();
  s.fill_oam(32);
  testing::internal::CaptureStderr();
  for (int f = 0; f < 600; f++) {
    // BG1 moves one pixel per field and jumps back by 63 after 64 fields, and BG2 moves one pixel
    // every fourth field, so the run mixes steady motion, rest and sudden jumps.
    s.scroll(0, (uint16_t)(5 + f % 64), 7);
    s.scroll(1, (uint16_t)(300 + (f / 4) % 16), 600);
    field(s, 100 + f);
    if (f == 300) {
      setenv("VHLW_RHYTHM_GLIDE", "0", 1);
      layers_reload_comfort();
    }
    for (double phase : {0.0, 0.25, 0.5, 0.75}) layers_present_submit(nullptr, 0, nullptr, 256, 224, phase);
  }
  // No separate finish is needed: the later phases of field 600 have already adopted its build, so
  // the report counts it.
  layers_exit_report();
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("[vhlw_layers] fields 600: built 600, self-check exact 600, WRONG 0, refused 0;"),
            std::string::npos)
      << out;
  EXPECT_EQ(layers_resolved_settings()->rhythm_glide, 0);
  // Six hundred fields with four phases allow 2400 frames at most. The lower bound leaves room for
  // phases without a picture, such as phase 0 of the first field, which has no earlier field to
  // show.
  EXPECT_GT(layers_stats()->frames_submitted, 2000u);
}

TEST_F(ScheduleTest, ExitReportLines) {
  testing::internal::CaptureStderr();
  layers_exit_report();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no field reached the builder
  setenv("VHLW_PPS", "240", 1);
  int mode = -1;
  resolve_mode(&mode);
  LayerScene s(9);
  s.mode1();
  testing::internal::CaptureStderr();
  for (int f = 0; f < 4; f++) {
    // The scroll runs 5, 7, 9, 11. The first field has nothing to compare with, so four fields
    // give the three moving fields expected in the glide line.
    s.scroll(0, (uint16_t)(5 + 2 * f), 7);
    field(s, 70 + f);
  }
  s.w(0x06, 0x01);  // mosaic: refused
  field(s, 74);
  layers_finish_pending();
  LayerStats& st = *layers_stats();
  // No picture is presented in this test, so the two counters are written by hand to give the
  // report known numbers: 9 in the first line and 6 in the glide line.
  st.frames_submitted = 9;
  st.inbetween_pictures = 6;
  testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  layers_exit_report();
  const std::string out = testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 7u) << out;
  EXPECT_EQ(lines[0], "[vhlw_layers] fields 5: built 4, self-check exact 4, WRONG 0, refused 1; layer pictures 9");
  // Times differ from run to run, so the pattern fixes the wording and the three decimals but not
  // the values.
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\[vhlw_layers\] main-thread time per built field: build [0-9]+\.[0-9]{3} ms, self-check [0-9]+\.[0-9]{3} ms \(mean\), max [0-9]+\.[0-9]{3} ms)")))
      << lines[1];
  EXPECT_TRUE(std::regex_match(
      lines[2], std::regex(R"(\[vhlw_layers\] glide: 3 moving fields \(sprite groups [0-9]+\.[0-9]{2} mean\), 6 pictures drawn at in-between positions)")))
      << lines[2];
  EXPECT_EQ(lines[3].rfind("[vhlw_layers] steady camera: ", 0), 0u);
  EXPECT_NE(lines[3].find(" fields shown off the real camera; rhythm glide: "), std::string::npos);
  EXPECT_NE(lines[3].find(" object steps spread over 2-4 fields; trailing map edges kept from the previous field: 9"),
            std::string::npos);
  EXPECT_EQ(lines[4], "[vhlw_layers] calm shake: 0 battle background shake moves not shown");
  // Five adoptions against four built fields: the refused field also went through the helper
  // thread and was taken over from it.
  EXPECT_EQ(lines[5].rfind("[vhlw_layers] helper thread: 5 fields adopted, ", 0), 0u) << lines[5];
  EXPECT_EQ(lines[6], "[vhlw_layers] refused: mosaic 1,");
}

TEST_F(ScheduleTest, GlideLogRows) {
  // TempDir() ends with a path separator, so the file name can be appended directly.
  const std::string path = testing::TempDir() + "glide_log.csv";
  setenv("VHLW_GLIDE_LOG", path.c_str(), 1);
  setenv("VHLW_PPS", "240", 1);
  setenv("VHLW_LAYERS_THREAD", "0", 1);
  int mode = -1;
  resolve_mode(&mode);
  LayerScene s(10);
  s.mode1();
  testing::internal::CaptureStderr();
  s.scroll(0, 5, 7);
  field(s, 80);
  s.scroll(0, 8, 7);
  field(s, 81);
  s.w(0x06, 0x01);
  field(s, 82);
  testing::internal::GetCapturedStderr();
  // The log has to be closed before it is read, or rows still in the stream's buffer could be
  // absent from the file.
  layers_log_close_for_test();
  std::ifstream f(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(f, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "frame,status,bg1_h,bg1_v,cam_dx,cam_dy,lag_x,lag_y,groups,ms,spr_lag_groups,spr_lag_max,still_sprites,"
            "still_shift_max,still_shift_slot");
  // BG1 went from 5 to 8, so cam_dx is 3 and cam_dy is 0. Position and step are exact, while the
  // horizontal lag, the group values and the times are checked for their form.
  const std::regex row(R"(81,ok,8,7,3,0,-?[0-9]+\.[0-9]{3},0\.000,[0-9]+,[0-9]+\.[0-9]{3},[0-9]+,[0-9]+\.[0-9]{3},[0-9]+,[0-9]+\.[0-9]{3},-?[0-9]+)");
  EXPECT_TRUE(std::regex_match(lines[2], row)) << lines[2];
  // The first field has no predecessor, so camera step and lag are 0 and there is a single sprite
  // group, whatever the scroll position.
  EXPECT_EQ(lines[1].rfind("80,ok,5,7,0,0,0.000,0.000,1,", 0), 0u) << lines[1];
  // The refused field keeps the motion values of the last field that got so far, and 0 ms.
  const std::string refused = lines[3];
  EXPECT_EQ(refused.rfind("82,mosaic,8,7,3,0,", 0), 0u) << refused;
  EXPECT_NE(refused.find(",0.000,"), std::string::npos);
  std::remove(path.c_str());
}

}  // namespace
