// The audio page on a headless page: the rate and volume rows, the
// soundtrack rules, the MSU-1 pickers through the built-in browser and the
// audio-buffer option's bounds.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "launcher/model/players.h"
#include "launcher/pages/settings/audio_page.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"
#include "tests/launcher/pages/settings/settings_fakes.h"

namespace {

// Draws the audio controls on a test page and checks which rows appear and what a click writes
// into the settings or sends to a fake provider. Each test builds an AudioModel, which turns the
// pickers over to the built-in browser, and a PartsPage that draws and clicks. A click on a picker
// leaves the browser open, and answer_browser then plays the user's reply, with null for Cancel.
// The browser's state and the environment variable are shared by the whole process, so AudioModel
// resets both when it goes.
const LauncherTheme& kTheme = parts_theme();

struct AudioModel : PartsModel {
  AudioModel() {
    // Must be set before a picker is opened; the tests can answer the built-in browser but not a
    // desktop dialog.
    setenv("QUORVEX_BUILTIN_FILE_PICKER", "1", 1);  // pickers answer through the test
    // Closes a browser that an earlier test may have left open, so that an open one later comes
    // from this test's click.
    answer_browser(nullptr);
  }
  ~AudioModel() {
    answer_browser(nullptr);
    unsetenv("QUORVEX_BUILTIN_FILE_PICKER");
  }
  void draw() { draw_audio_controls(m, &kTheme); }
};

TEST(AudioPage, SnesShowsHeadingSampleRateAndVolumeOnly) {
  AudioModel a;
  a.m->settings.sample_rate = 48000;
  PartsPage page;
  page.frames(2, [&] { a.draw(); });
  EXPECT_TRUE(page.drew("Sample rate"));
  EXPECT_TRUE(page.drew("Volume"));
  for (const char* absent : {"Output device", "High-quality SPU", "MSU-1", "LOCALIZATION", "Audio Buffer",
                             "Applies at next game start."})
    EXPECT_FALSE(page.drew(absent)) << absent;
}

TEST(AudioPage, SampleRateHiddenAtZeroAndCyclesFromAnyRate) {
  AudioModel a;
  a.m->settings.sample_rate = 0;
  PartsPage page;
  auto body = [&] { a.draw(); };
  page.frame(body);
  EXPECT_FALSE(page.drew("Sample rate"));
  a.m->settings.sample_rate = 22050;
  // 22050 is not in the cycle and leads to its first rate, 32000; from there come 44100, 48000 and
  // 32040, and the last click wraps round to 32000.
  const int32_t want[] = {32000, 44100, 48000, 32040, 32000};
  for (int32_t w : want) {
    // The button's label is the current rate, so it is asked for again before each click.
    page.click(launcher_sample_rate_label(a.m), body);
    EXPECT_EQ(a.m->settings.sample_rate, w);
  }
}

TEST(AudioPage, VolumeStopsAtZeroAndHundred) {
  struct Case {
    int32_t start;
    const char* button;
    int32_t after;
  };
  // One step is 5: 80 goes to 85 or 75, while 0 and 100 stay where they are instead of leaving the
  // range.
  for (const Case c : {Case{0, "-", 0}, Case{100, "+", 100}, Case{80, "+", 85}, Case{80, "-", 75}}) {
    AudioModel a;
    a.m->settings.volume = c.start;
    PartsPage page;
    page.click(c.button, [&] { a.draw(); });
    EXPECT_EQ(a.m->settings.volume, c.after) << c.start << c.button;
  }
}

// The empty entry in the middle has no name that could be stored, and "Chiptune" behind it shows
// whether the later entries still answer to their own names.
const char* const kTitleTracks[] = {"Orchestral", "", "Chiptune"};

TEST(AudioPage, InstalledPackPreviewRules) {
  struct Case {
    const char* current;
    const char* preview;
  };
  // Three states of the current id: none, one that no installed pack has, and a known one, which
  // is shown by its pack's name and not as "p2".
  for (const Case c : {Case{"", "Installed pack music"}, Case{"gone", "Previously selected soundtrack (not installed)"},
                       Case{"p2", "Second Pack"}}) {
    AudioModel a;
    SettingsFakeSoundtracks packs;
    packs.add("p1", "First Pack");
    packs.add("p2", "Second Pack");
    packs.current = c.current;
    a.m->msu1_mode = 1;
    a.m->soundtrack_provider = &packs.table;
    PartsPage page;
    auto body = [&] { a.draw(); };
    page.frame(body);
    EXPECT_TRUE(page.drew(c.preview)) << c.current;
    page.click("##managed_soundtrack", body);
    page.click("First Pack", body);
    ASSERT_FALSE(packs.selected.empty());
    // The provider is given the pack's id, not the name that was clicked.
    EXPECT_EQ(packs.selected.back(), "p1");
  }
}

TEST(AudioPage, CustomClearsTheSelectionBeforeTheFilePickerAndCancelKeepsTheFolder) {
  AudioModel a;
  a.m->msu1_mode = 1;
  a.m->soundtracks = kTitleTracks;
  a.m->soundtrack_count = 3;
  // An old folder and a named track are both set, so the test can tell which of them Custom gives
  // up.
  std::snprintf(a.m->settings.msu1_folder, sizeof a.m->settings.msu1_folder, "%s", "/music/old.msu");
  std::snprintf(a.m->settings.soundtrack_name, sizeof a.m->settings.soundtrack_name, "%s", "Chiptune");
  PartsPage page;
  auto body = [&] { a.draw(); };
  page.frame(body);
  EXPECT_FALSE(page.drew("/music/old.msu")) << "the path row waits for Custom";
  page.click("##msu_soundtrack", body);
  page.click("Custom...", body);
  // Already empty while the browser is still open: choosing Custom drops the named track at once
  // and does not wait for a file.
  EXPECT_STREQ(a.m->settings.soundtrack_name, "");
  // A reference to the shared state, so it always shows the browser as it is now.
  const BuiltinBrowserState& b = builtin_browser_state();
  ASSERT_TRUE(b.open);
  EXPECT_STREQ(b.title, "Select MSU-1 music file");
  EXPECT_EQ(b.patterns, std::vector<std::string>{"*.msu"});
  answer_browser(nullptr);
  // Cancel leaves the folder alone but does not bring the track's name back, so the page now stays
  // on Custom and draws the path row.
  EXPECT_STREQ(a.m->settings.msu1_folder, "/music/old.msu");
  EXPECT_STREQ(a.m->settings.soundtrack_name, "");
  page.frame(body);
  EXPECT_TRUE(page.drew("/music/old.msu"));
}

TEST(AudioPage, TitleTrackWithEmptyIdCannotBeChosen) {
  AudioModel a;
  a.m->msu1_mode = 1;
  a.m->soundtracks = kTitleTracks;
  a.m->soundtrack_count = 3;
  PartsPage page;
  auto body = [&] { a.draw(); };
  page.click("##msu_soundtrack", body);
  // The third entry lies behind the empty one and must store its own name.
  page.click("Chiptune", body);
  EXPECT_STREQ(a.m->settings.soundtrack_name, "Chiptune");
}

TEST(AudioPage, BrowsePicksAFolderWithoutTitleListAndAnMsuFileWithOne) {
  for (bool list : {false, true}) {
    AudioModel a;
    a.m->msu1_mode = 1;
    if (list) {
      a.m->soundtracks = kTitleTracks;
      a.m->soundtrack_count = 3;
    }
    PartsPage page;
    page.click("Browse", [&] { a.draw(); });
    const BuiltinBrowserState& b = builtin_browser_state();
    ASSERT_TRUE(b.open);
    // Mode 0 asks for a file and mode 2 for a folder; with a title list the user points at an .msu
    // file instead of a whole folder.
    EXPECT_EQ(b.mode, list ? 0 : 2);
    EXPECT_STREQ(b.title, list ? "Select MSU-1 music file" : "Select MSU-1 music folder");
    answer_browser("/music/pack");
    EXPECT_STREQ(a.m->settings.msu1_folder, "/music/pack");
  }
}

TEST(AudioPage, AnMsuPathThatDoesNotFitIsRefusedWithAMessage) {
  AudioModel a;
  a.m->msu1_mode = 1;
  std::snprintf(a.m->settings.msu1_folder, sizeof a.m->settings.msu1_folder, "%s", "/music/kept");
  PartsPage page;
  page.click("Browse", [&] { a.draw(); });
  // 600 characters in all. The path is refused whole and not cut, since a shortened path would
  // name some other place.
  answer_browser(("/" + std::string(599, 'm')).c_str());
  EXPECT_STREQ(a.m->settings.msu1_folder, "/music/kept");
  EXPECT_STREQ(a.m->status_line, "The selected path is too long.");
  // 511 characters, which take 512 bytes with the terminator: the longest path that this test
  // expects to be kept.
  const std::string fits = "/" + std::string(510, 'm');
  page.click("Browse", [&] { a.draw(); });
  answer_browser(fits.c_str());
  EXPECT_EQ(fits, a.m->settings.msu1_folder) << "511 characters still fit";
}

TEST(AudioPage, AudioBufferOnlyForTheExactBounds) {
  struct Case {
    int64_t min, max, step;
    bool shown;
  };
  // The last three cases each change one number of 20, 180 and 5, so a check that skips one of the
  // bounds would fail here.
  for (const Case c : {Case{20, 180, 5, true}, Case{10, 180, 5, false}, Case{20, 200, 5, false}, Case{20, 180, 10, false}}) {
    AudioModel a;
    SettingsFakeProvider mods;
    mods.features.push_back({"psx.audio.low-latency", "low-latency-audio", "", true, {{"target_ms", "70", c.min, c.max, c.step}}});
    a.m->mod_provider = &mods.table;
    PartsPage page;
    page.frames(2, [&] { a.draw(); });
    EXPECT_EQ(page.drew("Audio Buffer"), c.shown) << c.min << " " << c.max << " " << c.step;
    // Expected in all four cases: the note depends on the feature and not on the bounds of its
    // option.
    EXPECT_TRUE(page.drew("Applies at next game start."));
  }
  AudioModel a;
  PartsPage page;
  page.frame([&] { a.draw(); });
  EXPECT_FALSE(page.drew("Applies at next game start.")) << "no feature, no note";
}

TEST(AudioPage, AudioBufferResetWritesThroughTheProviderAndReportsARefusal) {
  AudioModel a;
  SettingsFakeProvider mods;
  // The value starts at 120, away from the default of 70, so the write below can only come from
  // the reset.
  mods.features.push_back({"psx.audio.low-latency", "low-latency-audio", "", true, {{"target_ms", "120", 20, 180, 5}}});
  // The fake still records the write that it refuses, so the test sees both the request and the
  // message it leads to.
  mods.refuse = true;
  a.m->mod_provider = &mods.table;
  PartsPage page;
  page.click("Reset to Defaults", [&] { a.draw(); });
  // An assertion, because the next line reads the first element.
  ASSERT_EQ(mods.writes.size(), 1u);
  EXPECT_EQ(mods.writes[0], "psx.audio.low-latency/low-latency-audio/target_ms=70");
  EXPECT_STREQ(a.m->status_line, "refused by the fake");
}

// The low-latency feature's "diagnostics" option is drawn as its option row
// beside the buffer; its other keys are not shown.
TEST(AudioPage, TheDiagnosticsOptionIsAnOptionRow) {
  AudioModel a;
  SettingsFakeProvider mods;
  mods.features.push_back({"psx.audio.low-latency", "low-latency-audio", "", true,
                           {{"target_ms", "70", 20, 180, 5},
                            {"diagnostics", "0", 0, 1, 1, "Buffer diagnostics"},
                            {"other", "0", 0, 1, 1, "Hidden knob"}}});
  a.m->mod_provider = &mods.table;
  PartsPage page;
  page.frames(2, [&] { a.draw(); });
  EXPECT_TRUE(page.drew("Audio Buffer"));
  EXPECT_TRUE(page.drew("Buffer diagnostics"));
  EXPECT_FALSE(page.drew("Hidden knob"));
}

}  // namespace
