// The first-run setup wizard headless over the fake generation hosts: the
// SNES title with local generation offered (with and without the prepare
// job's callback fakes), a PlayStation host with two discs and a BIOS, the
// toolchain step, the headers and rows of each system, the generate step,
// and the hand-over to the progress modal.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/ui/entry_points.h"
#include "launcher/frame/setup_wizard.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/fakes/fake_jobs.h"
#include "tests/launcher/frame/screens_fixture.h"

namespace {

// Draws the setup wizard over the fake hosts and checks each step by its texts, its items and the
// model fields it changes. A test builds its model with snes(), snes_with_jobs() or playstation(),
// or by hand when the config needs more, then adjusts the model and draws through show(). The
// wizard() body also notes which popups are open, so wizard_open_ and progress_open_ describe the
// last frame drawn with it. The jobs go through the shared fake_jobs(), which SetUp resets and
// TearDown drains.
class SetupWizard : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    fake_jobs().reset();
  }
  // The order matters. A held job is released before the poll, or it could not go idle, and the
  // poll comes while the model still exists, as f_ frees it on destruction. The built-in browser's
  // state outlives a test, so an open one is finished here, and the directory goes last.
  void TearDown() override {
    fake_jobs().release();
    if (m_) fake_jobs_poll_until_idle(m_);
    if (builtin_browser_state().open) builtin_browser_finish(nullptr);
    HostTempDir::TearDown();
  }
  // The SNES title with local generation offered and no prepare callback.
  LauncherModel* snes() {
    fake_host_snes(host_);
    host_.config.codegen_enabled = 1;
    m_ = f_.init(host_.get());
    return m_;
  }
  // The same with the prepare job's callback fakes.
  LauncherModel* snes_with_jobs() {
    fake_host_snes(host_);
    fake_jobs_host(&host_.config);
    m_ = f_.init(host_.get());
    return m_;
  }
  LauncherModel* playstation() {
    fake_host_playstation(host_);
    host_.config.codegen_enabled = 1;
    host_.config.game_image_provider = nullptr;
    m_ = f_.init(host_.get());
    return m_;
  }
  std::function<void()> wizard() {
    return [this] {
      draw_setup_wizard_modal(m_, &f_.theme());
      wizard_open_ = ImGui::IsPopupOpen("First-run setup");
      progress_open_ = ImGui::IsPopupOpen("Setup progress");
    };
  }
  void show() { f_.frames(3, wizard()); }
  std::string rom(const char* name = "game.sfc") {
    const std::string p = path(name);
    std::ofstream(p, std::ios::binary) << std::string(64 * 1024, 'x');
    return p;
  }
  // The tooltip of the (disabled) item.
  std::string tooltip_of(const std::string& label) {
    if (!f_.hover(label, wizard())) return "(no item " + label + ")";
    // Copied before the pointer leaves, since move_away draws new frames and each replaces the
    // text. It is the text of the whole frame, so a caller must look for words that only the
    // tooltip has.
    std::string t = f_.text();
    f_.move_away(wizard());
    return t;
  }
  ScreensFixture f_;
  FakeHost host_;
  LauncherModel* m_ = nullptr;
  bool wizard_open_ = false, progress_open_ = false;
};

TEST_F(SetupWizard, SnesWithoutAnImageAsksForTheRom) {
  snes();
  ASSERT_TRUE(m_->setup_wizard_open);
  show();
  EXPECT_TRUE(wizard_open_);
  EXPECT_TRUE(f_.drew("Setup required")) << f_.text();
  EXPECT_TRUE(f_.drew("Host Test needs a playable Super Nintendo ROM before you can launch. Pick your file below "
                      "(you must legally own this dump)."));
  EXPECT_TRUE(f_.drew("1. ROM image"));
  EXPECT_TRUE(f_.drew("Select your Super Nintendo ROM (.sfc / .smc)."));
  EXPECT_TRUE(f_.drew("Needed"));
  EXPECT_TRUE(f_.drew("(none selected)"));
  EXPECT_TRUE(f_.has("Browse ROM##setup"));
  EXPECT_FALSE(f_.drew("Convert raw dump")) << "no prepare callback: no generate step";
  EXPECT_FALSE(f_.has("Back"));
  ASSERT_TRUE(f_.has("Continue to launcher"));
  EXPECT_TRUE(f_.disabled("Continue to launcher"));
  EXPECT_NE(tooltip_of("Continue to launcher").find("Select a ROM first"), std::string::npos);
  f_.click("Continue to launcher", wizard());
  EXPECT_TRUE(m_->setup_wizard_open);
  EXPECT_TRUE(wizard_open_);
  EXPECT_FALSE(f_.drew("Setup progress"));
}

TEST_F(SetupWizard, AValidRomEnablesContinueWhichWritesTheCfgAndCloses) {
  snes();
  const std::string image = rom();
  launcher_set_game_image(m_, image.c_str());
  ASSERT_STRNE(m_->game_image_size_text, "--");
  show();
  EXPECT_TRUE(f_.drew("OK")) << f_.text();
  EXPECT_FALSE(f_.drew("Needed"));
  // disabled() is also false for an item that was not drawn; the click below, which needs the
  // item, settles that it is there.
  EXPECT_FALSE(f_.disabled("Continue to launcher"));
  ASSERT_TRUE(f_.click("Continue to launcher", wizard()));
  EXPECT_FALSE(m_->setup_wizard_open);
  f_.frame(wizard());
  EXPECT_FALSE(wizard_open_);
  std::ifstream cfg(path("rom.cfg"));
  std::string line;
  std::getline(cfg, line);
  EXPECT_NE(line.find(image), std::string::npos) << line;
}

TEST_F(SetupWizard, ATheToolsCheckThatStartsAJobClosesTheDialogInTheSameFrame) {
  fake_host_snes(host_);
  fake_jobs_host(&host_.config);
  host_.config.toolchain_hooks_enabled = 1;
  m_ = f_.init(host_.get());
  ASSERT_TRUE(m_->toolchain_managed);
  m_->setup_wizard_open = 1;
  m_->setup_tools_done = 0;
  m_->toolchain_ready = 0;
  m_->toolchain_auto_download = 1;
  // With no tools present and automatic download on, the check has to start a job. Holding that
  // job keeps it running until the release, so the checks below do not race against its end.
  fake_jobs().tools_present = 0;
  fake_jobs().hold();
  show();
  EXPECT_TRUE(f_.drew("Build tools")) << f_.text();
  EXPECT_TRUE(f_.drew("1. Native build tools"));
  EXPECT_FALSE(f_.drew("Setup required")) << "the rest waits for the tools";
  ASSERT_TRUE(f_.click("Check tools##tc_next", wizard()));
  EXPECT_TRUE(m_->job_running) << m_->media_error << "|" << m_->job_status;
  // No further frame is drawn after the click, so this holds the wizard to giving way to the
  // progress popup in the frame that handles the button.
  EXPECT_FALSE(wizard_open_);
  EXPECT_TRUE(progress_open_);
  fake_jobs().release();
  ASSERT_TRUE(fake_jobs_poll_until_idle(m_));
}

TEST_F(SetupWizard, BackReturnsToTheToolsStepOnlyWhenTheHostManagesAToolchain) {
  snes();
  show();
  EXPECT_FALSE(f_.has("Back"));
  m_->toolchain_managed = 1;
  m_->setup_tools_done = 1;
  // Some text to clear: an empty status would pass the check below without Back having done
  // anything.
  launcher_copy_text(m_->job_status, sizeof m_->job_status, "status");
  show();
  ASSERT_TRUE(f_.click("Back", wizard()));
  EXPECT_FALSE(m_->setup_tools_done);
  EXPECT_STREQ(m_->job_status, "");
  f_.frame(wizard());
  EXPECT_TRUE(f_.drew("Build tools")) << f_.text();
}

TEST_F(SetupWizard, FindOtherDiscsIsEnabledWithOneDiscAndDisabledWithAll) {
  playstation();
  show();
  EXPECT_TRUE(f_.drew("2. Disc images (2)")) << f_.text();
  EXPECT_TRUE(f_.drew("0 of 2 located"));
  EXPECT_TRUE(f_.disabled("Find other discs"));
  EXPECT_NE(tooltip_of("Find other discs").find("Pick one disc first, then this looks for the rest."),
            std::string::npos);
  std::ofstream(path("disc1.cue")) << "disc";
  // One located disc tells the search where to look: 0 of 2 becomes 1 of 2 and the button is
  // enabled. disc2.cue does not exist yet, so the click reports that no siblings were found.
  launcher_set_disc_path(m_, 0, path("disc1.cue").c_str());
  show();
  EXPECT_TRUE(f_.drew("1 of 2 located")) << f_.text();
  EXPECT_FALSE(f_.disabled("Find other discs"));
  ASSERT_TRUE(f_.click("Find other discs", wizard()));
  EXPECT_STREQ(m_->job_status, "No sibling disc images found next to the one you picked -- browse for them.");
  // No click follows. The file now lying beside disc 1 is picked up while the wizard is drawn, so
  // the count goes to 2 of 2 and nothing is left to find.
  std::ofstream(path("disc2.cue")) << "disc";
  show();
  EXPECT_TRUE(f_.drew("2 of 2 located")) << f_.text();
  EXPECT_TRUE(f_.disabled("Find other discs"));
}

// The four headers in their order of choice.
TEST_F(SetupWizard, EachHeaderVariant) {
  snes_with_jobs();
  // A row with offers keeps the generate hooks and gets a confirm header. Without them, a chosen
  // BIOS that needs building comes next, where can_prepare decides between preparing it and asking
  // for a rebuild; the plain setup text is what remains.
  struct Case {
    const char* platform;
    bool bios, offers, needs_build, can_prepare;
    const char* title;
    const char* text;
  } cases[] = {
      {"SUPER NINTENDO", false, true, false, false, "Confirm ROM", "Confirm a playable ROM below"},
      {"PLAYSTATION", true, true, false, false, "Confirm BIOS and ROM",
       "Select a PlayStation BIOS (or keep OpenBIOS) and a Redump-style .cue"},
      {"NINTENDO 64", true, true, false, false, "Confirm BIOS and ROM", "Confirm a BIOS image and a playable ROM"},
      {"PLAYSTATION", true, false, true, true, "Prepare BIOS", "Compiling"},
      {"PLAYSTATION", true, false, true, false, "Rebuild required for this BIOS",
       "Host Test was built against a different BIOS."},
      {"NINTENDO 64", false, false, false, false, "Setup required",
       "Host Test needs a playable ROM before you can launch."},
      {"PLAYSTATION", true, false, false, false, "Setup required", "Host Test needs a ROM to launch."},
      {"GAME BOY ADVANCE", true, false, false, false, "Setup required",
       "Host Test needs a Game Boy Advance BIOS dump and a playable ROM"},
      {"NINTENDO 64", true, false, false, false, "Setup required", "Host Test needs a BIOS image and a playable ROM"},
  };
  // Kept because rows set the model's hooks to null: the first three clear bios_prepare_hook, for
  // example, and the fourth needs it back.
  auto* generate = m_->generate_hook;
  auto* plain = m_->prepare_plain_hook;
  auto* bios_prepare = m_->bios_prepare_hook;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + c.title);
    m_->platform_name = c.platform;
    m_->bios_required = c.bios;
    m_->wizard_manages_generation = 0;
    m_->generate_hook = c.offers ? generate : nullptr;
    m_->prepare_plain_hook = c.offers ? plain : nullptr;
    m_->bios_needs_build = c.needs_build;
    // A rebuild concerns a BIOS that was chosen, so the path is set only in those rows and emptied
    // in the others.
    launcher_copy_text(m_->settings.bios_path, sizeof m_->settings.bios_path, c.needs_build ? "/bios/scph.bin" : "");
    m_->bios_prepare_hook = c.can_prepare ? bios_prepare : nullptr;
    m_->bios_prepare_text = c.can_prepare ? "Compiling the BIOS in." : nullptr;
    show();
    const char* title = c.can_prepare ? launcher_bios_prepare_title(m_) : c.title;
    EXPECT_TRUE(f_.drew(title)) << f_.text();
    EXPECT_TRUE(f_.drew(c.text)) << f_.text();
  }
}

TEST_F(SetupWizard, EachBiosRow) {
  playstation();
  // The first two rows differ only in open_bios: with it the BIOS is optional and the empty field
  // reads OpenBIOS, without it an image is needed and the field reads (none selected).
  struct Case {
    const char* platform;
    bool open_bios;
    const char* heading;
    const char* explanation;
    const char* empty;
  } cases[] = {
      {"PLAYSTATION", true, "1. PlayStation BIOS (optional)", "OpenBIOS is used unless you browse", "OpenBIOS"},
      {"PLAYSTATION", false, "1. PlayStation BIOS", "This build needs a PlayStation BIOS image", "(none selected)"},
      {"GAME BOY ADVANCE", false, "1. GBA BIOS (required)", "Browse for your gba_bios.bin dump", "(none selected)"},
      {"NINTENDO 64", false, "1. BIOS", "Browse for a BIOS image required by this console.", "(none selected)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    m_->platform_name = c.platform;
    m_->open_bios_available = c.open_bios;
    m_->settings.bios_path[0] = 0;
    m_->bios_usable = 0;
    show();
    EXPECT_TRUE(f_.drew(c.heading)) << f_.text();
    EXPECT_TRUE(f_.drew(c.explanation));
    EXPECT_TRUE(f_.drew(c.empty));
    EXPECT_TRUE(f_.has("Browse BIOS##setup"));
    EXPECT_EQ(f_.has("Use OpenBIOS##setup"), launcher_openbios_available(m_) && c.open_bios);
  }
  // The open BIOS in use: its button is disabled with its reason.
  m_->platform_name = "PLAYSTATION";
  m_->open_bios_available = 1;
  show();
  // The button depends on launcher_openbios_available, so these checks are skipped without it. The
  // path is still empty from the loop, which makes OpenBIOS the one in use.
  if (f_.has("Use OpenBIOS##setup")) {
    EXPECT_TRUE(f_.disabled("Use OpenBIOS##setup"));
    EXPECT_NE(tooltip_of("Use OpenBIOS##setup").find("OpenBIOS is already selected."), std::string::npos);
  }
}

TEST_F(SetupWizard, TheGenerateStepsLabelsAndTooltips) {
  snes_with_jobs();
  m_->wizard_manages_generation = 1;  // generation only inside the wizard
  // The host's own label wins, then a chained build gives Generate & rebuild…, and otherwise the
  // platform decides. The last two rows differ only in host_label, which turns Generate & rebuild…
  // into Build it.
  struct Case {
    const char* platform;
    const char* host_label;
    bool chain;
    const char* heading;
    const char* label;
  } cases[] = {
      {"SUPER NINTENDO", nullptr, false, "2. Convert raw dump (optional)", "Convert raw dump…"},
      {"PLAYSTATION", nullptr, false, "2. Generate from disc", "Prepare disc…"},
      {"SUPER NINTENDO", nullptr, true, "2. Convert raw dump (optional)", "Generate & rebuild…"},
      {"SUPER NINTENDO", "Build it", true, "2. Convert raw dump (optional)", "Build it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    m_->platform_name = c.platform;
    m_->action_label = c.host_label;
    m_->build_after_generate = c.chain;
    show();
    EXPECT_TRUE(f_.drew(c.heading)) << f_.text();
    EXPECT_TRUE(f_.has(c.label));
  }
  m_->platform_name = "SUPER NINTENDO";
  m_->action_label = nullptr;
  m_->build_after_generate = 0;
  m_->generate_step_title = "Generate C sources & rebuild";
  m_->generate_step_enabled = 1;  // generate from the chosen image
  show();
  EXPECT_TRUE(f_.drew("2. Generate C sources & rebuild")) << f_.text();
  ASSERT_TRUE(f_.has("Convert raw dump…"));
  EXPECT_TRUE(f_.disabled("Convert raw dump…"));
  EXPECT_NE(tooltip_of("Convert raw dump…").find("Select a verified ROM first"), std::string::npos);
  // A required BIOS takes a step of its own, so the generate step moves from 2 to 3. The ROM is
  // still missing too, yet the tooltip names the BIOS first.
  m_->bios_required = 1;
  m_->bios_usable = 0;
  m_->open_bios_available = 0;
  show();
  EXPECT_TRUE(f_.drew("3. Generate C sources & rebuild")) << f_.text();
  EXPECT_NE(tooltip_of("Convert raw dump…").find("Select a PlayStation BIOS first"), std::string::npos);
}

// With the wizard managing generation there is no continue button: a
// complete setup closes the dialog by itself, unless a relaunch is due.
TEST_F(SetupWizard, AManagedGenerationClosesByItselfOnceComplete) {
  snes_with_jobs();
  m_->wizard_manages_generation = 1;
  launcher_set_game_image(m_, rom().c_str());
  m_->setup_wizard_open = 1;
  show();
  EXPECT_FALSE(f_.has("Continue to launcher"));
  EXPECT_TRUE(m_->setup_wizard_open) << "no prepare has succeeded yet";
  m_->media_prepared = 1;
  // An action of 3 is the pending relaunch. Setup is complete, but the dialog stays; once action
  // is back at 0, a single frame closes it.
  m_->action = 3;
  show();
  EXPECT_TRUE(m_->setup_wizard_open);
  m_->action = 0;
  f_.frame(wizard());
  EXPECT_FALSE(m_->setup_wizard_open);
}

TEST_F(SetupWizard, ANewMediaErrorScrollsToTheBottom) {
  snes_with_jobs();
  m_->wizard_manages_generation = 1;
  // A short display: the dialog is held at 0.92 of its height and scrolls.
  ImGui::GetIO().DisplaySize = ImVec2(1100, 300);
  show();
  ImGuiWindow* w = ImGui::FindWindowByName("First-run setup");
  ASSERT_NE(w, nullptr);
  // There must be room to scroll, or the later comparison would pass as 0 against 0.
  ASSERT_GT(w->ScrollMax.y, 0.0f);
  EXPECT_FLOAT_EQ(w->Scroll.y, 0.0f);
  // The error goes from empty to set, which is what triggers the scroll. The library applies a
  // scroll request on a following frame, so show() draws several before the position is read.
  launcher_copy_text(m_->media_error, sizeof m_->media_error, "That file is not a ROM.");
  show();
  EXPECT_FLOAT_EQ(w->Scroll.y, w->ScrollMax.y);
  EXPECT_TRUE(f_.drew("That file is not a ROM."));
}

TEST_F(SetupWizard, TheDialogReopensWhileTheFlagStaysSet) {
  snes();
  show();
  ASSERT_TRUE(wizard_open_);
  f_.frame([&] {
    // Closes the popup behind the wizard's back and leaves setup_wizard_open set. The next frame
    // does not draw the wizard, so the popup is seen closed before show() brings it back.
    ImGui::ClosePopupToLevel(0, false);
  });
  f_.frame([&] { wizard_open_ = ImGui::IsPopupOpen("First-run setup"); });
  EXPECT_FALSE(wizard_open_);
  show();
  EXPECT_TRUE(wizard_open_);
}

TEST_F(SetupWizard, NothingWithoutLocalGeneration) {
  fake_host_snes(host_);
  m_ = f_.init(host_.get());
  // Set by hand, since the flag alone must not open anything when the host leaves codegen_enabled
  // off.
  m_->setup_wizard_open = 1;
  show();
  EXPECT_FALSE(wizard_open_);
  EXPECT_FALSE(progress_open_);
}

}  // namespace
