// The launch gate, the launch request, view switching with the netplay
// service, restore defaults and the small switches.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "input/nes_keybinds.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/gate.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/model/model_init.h"
#include "launcher/model/settings_ops.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/fakes/fake_jobs.h"
#include "tests/launcher/fakes/fake_netplay.h"
#include "tests/launcher/launcher_media_test_util.h"

namespace {

// A chosen, measured and verified ROM of a title with an identity.
void verified_rom(LauncherModel* m) {
  // While this flag is 1 the gate insists on the verified verdict. Tests clear it to turn the same
  // model into a title without an identity.
  m->has_expected_crc32 = 1;
  m->game_image_chosen = 1;
  m->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, "game.sfc");
  // The gate takes any text other than "--" here as a measured size, so a ROM set up without this
  // line would risk being refused for the wrong reason.
  launcher_copy_text(m->game_image_size_text, sizeof m->game_image_size_text, "1.0 MiB");
}

// A host's netplay hooks whose answers and calls the tests can control: ready is what
// session_ready returns, and switches keeps the argument of every service_switch call in order.
// The hooks table holds the object's own address, so pass it by pointer; the table in a copy would
// still act on the original.
struct NetplayHooks {
  LauncherNetplayHooks hooks{};
  int32_t ready = 1;
  std::vector<int32_t> switches;
  NetplayHooks() {
    hooks.user = this;
    hooks.tracks_sessions = 1;
    // Lambdas without captures convert to the plain function pointers the table holds, so the
    // object has to come back in through the user pointer.
    hooks.session_ready = [](void* u) { return static_cast<NetplayHooks*>(u)->ready; };
    hooks.service_switch = [](void* u, int32_t on) { static_cast<NetplayHooks*>(u)->switches.push_back(on); };
  }
};

TEST(Gate, AVerifiedRomPlaysButNotWhileAJobRuns) {
  auto m = new_model();
  EXPECT_FALSE(launcher_can_play(nullptr));
  verified_rom(m.get());
  EXPECT_TRUE(launcher_can_play(m.get()));
  // The fake jobs are reached through one shared accessor, so they are reset before this model is
  // attached to them.
  fake_jobs().reset();
  fake_jobs_install(m.get());
  // Holding keeps the rebuild started next from finishing, which gives the test a stable moment
  // with a job running. Without it the refusal below would depend on timing inside the fake.
  fake_jobs().hold();
  launcher_start_rebuild(m.get());
  EXPECT_FALSE(launcher_can_play(m.get()));
  fake_jobs().release();
  // The model learns of the finished job by polling, so play is asked for again only once the poll
  // reports idle. ASSERT stops here, as the last check means nothing with a job still running.
  ASSERT_TRUE(fake_jobs_poll_until_idle(m.get()));
  EXPECT_TRUE(launcher_can_play(m.get()));
}

TEST(Gate, ATitleWithoutIdentityPlaysUnverified) {
  auto m = new_model();
  verified_rom(m.get());
  m->has_expected_crc32 = 0;
  // The same verdict is tried against both values of has_expected_crc32: not verified passes at 0
  // and is refused at 1, so the flag alone decides.
  m->game_image_verdict = LAUNCHER_IMAGE_NOT_VERIFIED;
  EXPECT_TRUE(launcher_can_play(m.get()));
  m->has_expected_crc32 = 1;
  EXPECT_FALSE(launcher_can_play(m.get()));
}

// An archive or a file that cannot be read is no image, also for a title
// that checks no identity: identified from its bytes, PLAY stays refused.
TEST(Gate, ATitleWithoutIdentityRefusesAnArchive) {
  // Each input is an archive signature followed by 65536 zero bytes, 65540 bytes for ZIP and 65542
  // for 7-Zip.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"ZIP", std::string("PK\x03\x04", 4) + std::string(65536, '\0')},
      {"7-Zip", std::string("7z\xBC\xAF\x27\x1C", 6) + std::string(65536, '\0')},
  };
  for (const Case& c : cases) {
    auto m = new_model();
    verified_rom(m.get());
    m->has_expected_crc32 = 0;
    // Identification has to replace the verified verdict that verified_rom set; if it left the
    // verdict alone, the gate would let the archive through.
    launcher_identify_image(m.get(), (const uint8_t*)c.bytes.data(), c.bytes.size());
    EXPECT_EQ(m->game_image_verdict, LAUNCHER_IMAGE_ARCHIVE) << c.name;
    EXPECT_FALSE(launcher_can_play(m.get())) << c.name;
  }
  auto m = new_model();
  verified_rom(m.get());
  m->has_expected_crc32 = 0;
  // This verdict is set by hand because no bytes exist to identify. It shows that clearing
  // has_expected_crc32 excuses a not verified image but not an unreadable one.
  m->game_image_verdict = LAUNCHER_IMAGE_UNREADABLE;
  EXPECT_FALSE(launcher_can_play(m.get()));
}

// Every case starts from a fresh model that is first proven playable, then breaks a single
// condition. The refusal can therefore come only from that condition. A new gate condition needs a
// case here and one in GateOverADiscHost.
TEST(Gate, EachFailingTestAloneRefuses) {
  FakeNetplay netplay;
  NetplayHooks hooks;
  struct Case {
    const char* name;
    // A plain function pointer that sees only the model, so a case that must change something else
    // has to reach it through the model's pointers.
    void (*spoil)(LauncherModel*);
  } cases[] = {
      {"no image", [](LauncherModel* m) { m->game_image_chosen = 0; }},
      {"not measured", [](LauncherModel* m) { launcher_copy_text(m->game_image_size_text, 48, "--"); }},
      {"patch without a path", [](LauncherModel* m) {
         // Offering and enabling the patch while its path stays unset is what refuses; the disc
         // host test below shows that the offer alone does not.
         m->rom_patch_offered = 1;
         m->settings.rom_patch_enabled = 1;
       }},
      {"not verified", [](LauncherModel* m) { m->game_image_verdict = LAUNCHER_IMAGE_NOT_RECOGNIZED; }},
      {"disc verdict 0", [](LauncherModel* m) {
         // The image verdict is still verified here, so the refusal shows that the host's disc
         // verdict counts on its own. Verdicts 0 and 3 refuse, while 1 and 2 are accepted
         // elsewhere in these tests.
         m->disc_identity_by_host = 1;
         m->disc_verdict = 0;
       }},
      {"disc verdict 3", [](LauncherModel* m) {
         m->disc_identity_by_host = 1;
         m->disc_verdict = 3;
       }},
      {"job", [](LauncherModel* m) { m->job_running = 1; }},
      {"session not ready", [](LauncherModel* m) {
         // The hooks table leads back to the NetplayHooks object through user. Casting const away
         // is allowed because the object itself is a non-const local of the test.
         const_cast<NetplayHooks*>(static_cast<const NetplayHooks*>(m->netplay_hooks->user))->ready = 0;
       }},
  };
  // Being in a session makes the ready hook matter for the last case. The unary plus turns the
  // lambda into a plain function pointer.
  netplay.set(16, +[](void*) -> int32_t { return 1; });  // in a session
  for (const Case& c : cases) {
    auto m = new_model();
    verified_rom(m.get());
    m->netplay_service = netplay.table();
    // The hooks object outlives the models of the loop, so a ready value cleared by one case must
    // be set again before the next baseline check.
    hooks.ready = 1;
    m->netplay_hooks = &hooks.hooks;
    ASSERT_TRUE(launcher_can_play(m.get())) << c.name;
    c.spoil(m.get());
    EXPECT_FALSE(launcher_can_play(m.get())) << c.name;
  }
  // A host-identified disc with verdict 1 needs no verified image.
  auto m = new_model();
  verified_rom(m.get());
  // With has_expected_crc32 at 1 this verdict would normally refuse, as the test of a title
  // without identity shows. Here disc_identity_by_host moves the decision to disc_verdict.
  m->game_image_verdict = LAUNCHER_IMAGE_NOT_VERIFIED;
  m->disc_identity_by_host = 1;
  m->disc_verdict = 1;
  EXPECT_TRUE(launcher_can_play(m.get()));
}

// The PlayStation-like host as initialisation takes it over, with a verified
// disc chosen and its image list complete; each test of the gate alone
// refuses, in the order the gate asks them.
class GateOverADiscHost : public HostTempDir {
 protected:
  // The images, netplay table and hooks are put into the host before launcher_model_init, which
  // takes them from there. The disc, path and size are written afterwards, straight into the
  // model, as if a disc had been picked.
  void SetUp() override {
    HostTempDir::SetUp();
    fake_host_playstation(host_);
    host_.images.add("Disc 1", path("disc1.cue"), true, true);
    host_.images.add("Disc 2", path("disc2.cue"), true, false);
    host_.netplay.set(16, +[](void*) -> int32_t { return 1; });  // in a session
    host_.config.netplay_service = host_.netplay.table();
    host_.config.netplay_hooks = &hooks_.hooks;
    m_.reset(launcher_model_new());
    launcher_model_init(m_.get(), nullptr, host_.get(), nullptr);
    m_->disc_identity_by_host = 1;  // the host's disc identity, until it is read
    m_->disc_verdict = 1;
    m_->game_image_chosen = 1;
    launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, path("disc1.cue").c_str());
    launcher_copy_text(m_->game_image_size_text, sizeof m_->game_image_size_text, "650 MiB");
    use_bios(m_.get(), "/bios/good.bin");  // the fake's hook accepts "good" files
  }
  // Changes the path and checks it in one step, so that the BIOS result the gate sees belongs to
  // the path now in the settings.
  static void use_bios(LauncherModel* m, const char* path) {
    launcher_copy_text(m->settings.bios_path, sizeof m->settings.bios_path, path);
    launcher_verify_bios(m);
  }
  void TearDown() override {
    // The model was initialised over host_ and hooks_, so it is freed first, while both still
    // exist and before the base class tears down.
    m_.reset();
    HostTempDir::TearDown();
  }
  // A model from launcher_model_new has to go back through launcher_model_free, not through
  // delete.
  struct Free {
    void operator()(LauncherModel* m) const { launcher_model_free(m); }
  };
  // Members are destroyed in reverse order, so m_ stays declared last: even if TearDown did not
  // run, the model would go before the host and hooks it uses.
  FakeHost host_;
  NetplayHooks hooks_;
  std::unique_ptr<LauncherModel, Free> m_;
};

// Unlike the test above, all cases share one model, so each mend must make it playable again
// before the next spoil. The second part spoils everything, then mends from the front: before step
// i, cases 0 to i-1 are mended and the rest still refuse.
TEST_F(GateOverADiscHost, EachFailingTestAloneRefusesInOrder) {
  // Initialisation must have picked the psx profile from the host; otherwise the disc, image list
  // and BIOS cases would not be testing this kind of system.
  ASSERT_EQ(m_->system, launcher_system_profile("psx"));
  ASSERT_TRUE(launcher_can_play(m_.get()));
  struct Case {
    const char* name;
    void (*spoil)(LauncherModel*, FakeHost&, NetplayHooks&);
    // A mend need not restore the exact old value, only a playable one. The size comes back as "1
    // B" instead of "650 MiB" and a disc verdict as 2 instead of 1, which also shows that the gate
    // accepts these.
    void (*mend)(LauncherModel*, FakeHost&, NetplayHooks&);
  } cases[] = {
      {"a required image unusable", [](LauncherModel*, FakeHost& h, NetplayHooks&) { h.images.entries[1].state = 2; },
       [](LauncherModel*, FakeHost& h, NetplayHooks&) { h.images.entries[1].state = 1; }},
      {"no image chosen", [](LauncherModel* m, FakeHost&, NetplayHooks&) { m->game_image_chosen = 0; },
       [](LauncherModel* m, FakeHost&, NetplayHooks&) { m->game_image_chosen = 1; }},
      {"not measured",
       [](LauncherModel* m, FakeHost&, NetplayHooks&) { launcher_copy_text(m->game_image_size_text, 48, "--"); },
       [](LauncherModel* m, FakeHost&, NetplayHooks&) { launcher_copy_text(m->game_image_size_text, 48, "1 B"); }},
      {"the patch on without a path",
       [](LauncherModel* m, FakeHost&, NetplayHooks&) {
         // The mend clears only rom_patch_enabled. The offer stays at 1 for the later cases, which
         // proves that an offered patch that is off does not block play.
         m->rom_patch_offered = 1;
         m->settings.rom_patch_enabled = 1;
       },
       [](LauncherModel* m, FakeHost&, NetplayHooks&) { m->settings.rom_patch_enabled = 0; }},
      {"disc not recognised", [](LauncherModel* m, FakeHost&, NetplayHooks&) { m->disc_verdict = 0; },
       [](LauncherModel* m, FakeHost&, NetplayHooks&) { m->disc_verdict = 1; }},
      {"disc verification failed", [](LauncherModel* m, FakeHost&, NetplayHooks&) { m->disc_verdict = 3; },
       [](LauncherModel* m, FakeHost&, NetplayHooks&) { m->disc_verdict = 2; }},
      {"the BIOS unusable", [](LauncherModel* m, FakeHost&, NetplayHooks&) { use_bios(m, "/bios/bad.bin"); },
       [](LauncherModel* m, FakeHost&, NetplayHooks&) { use_bios(m, "/bios/good.bin"); }},
      {"a job runs", [](LauncherModel* m, FakeHost&, NetplayHooks&) { m->job_running = 1; },
       [](LauncherModel* m, FakeHost&, NetplayHooks&) { m->job_running = 0; }},
      {"the session is not ready", [](LauncherModel*, FakeHost&, NetplayHooks& n) { n.ready = 0; },
       [](LauncherModel*, FakeHost&, NetplayHooks& n) { n.ready = 1; }},
  };
  for (const Case& c : cases) {
    c.spoil(m_.get(), host_, hooks_);
    EXPECT_FALSE(launcher_can_play(m_.get())) << c.name;
    c.mend(m_.get(), host_, hooks_);
    EXPECT_TRUE(launcher_can_play(m_.get())) << c.name;
  }
  // Everything spoiled at once: mending them in the gate's order, play is
  // refused until the last one is mended.
  for (const Case& c : cases) c.spoil(m_.get(), host_, hooks_);
  // The two disc cases share disc_verdict: spoiling leaves 3, the first mend makes it 1 and the
  // second 2. Play stays refused in between because the BIOS, the job and the session are still
  // spoiled.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FALSE(launcher_can_play(m_.get())) << cases[i].name;
    cases[i].mend(m_.get(), host_, hooks_);
  }
  EXPECT_TRUE(launcher_can_play(m_.get()));
}

TEST_F(GateOverADiscHost, ModsAndNetplayNeedAVerifiedDisc) {
  EXPECT_TRUE(launcher_can_edit_mods(m_.get()));
  // Verdict 2 is enough to play but not to edit mods, so the two gates must not be merged into one
  // check.
  m_->disc_verdict = 2;
  EXPECT_FALSE(launcher_can_edit_mods(m_.get()));
  m_->disc_verdict = 1;
  m_->game_image_path[0] = 0;
  EXPECT_FALSE(launcher_can_edit_mods(m_.get()));
  // The path is put back before the job flag is set, so that the next refusal comes from the job
  // alone.
  launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "disc1.cue");
  m_->job_running = 1;
  EXPECT_FALSE(launcher_can_edit_mods(m_.get()));
  m_->job_running = 0;
  // Netplay is offered, but no disc identity is confirmed yet.
  ASSERT_EQ(m_->netplay_offered, 1);
  EXPECT_FALSE(launcher_netplay_available(m_.get()));
  // Verdict 1 did not open netplay while the host answered for the disc. Clearing this flag is the
  // only change before netplay becomes available.
  m_->disc_identity_by_host = 0;
  EXPECT_TRUE(launcher_netplay_available(m_.get()));
  m_->netplay_offered = 0;
  EXPECT_FALSE(launcher_netplay_available(m_.get()));
  EXPECT_FALSE(launcher_can_edit_mods(nullptr));
  EXPECT_FALSE(launcher_netplay_available(nullptr));
}

// Without a sensor the setters leave the settings untouched. With one, text is trimmed and cut to
// its field, and numbers are clamped instead of rejected.
TEST(Gate, SolarSwitchesOnlyWithASensor) {
  auto m = new_model();
  launcher_set_solar_postal_code(m.get(), "12345");
  launcher_set_solar_level(m.get(), 3);
  EXPECT_STREQ(m->settings.solar_postal_code, "");
  EXPECT_EQ(m->settings.solar_level, 0);
  m->solar_sensor_offered = 1;
  // Blanks and tabs at both ends go first, then the text is cut to 15 characters, A to O.
  launcher_set_solar_postal_code(m.get(), " \t  ABCDEFGHIJKLMNOPQRST \t");  // 20 characters
  EXPECT_STREQ(m->settings.solar_postal_code, "ABCDEFGHIJKLMNO");
  // Trimming comes before cutting: "united states" cut to 7 characters keeps the blank after
  // "united". Cutting first would have given "unite" after the trim.
  launcher_set_solar_country(m.get(), "  united states ");
  EXPECT_STREQ(m->settings.solar_country, "united ");
  launcher_set_solar_country(m.get(), nullptr);
  EXPECT_STREQ(m->settings.solar_country, "");
  // One input goes to both setters: the level is held to 0 to 8 and full sun to 300 to 1200. So
  // 900 gives level 8 but stays 900 as full sun, and 1201 becomes 1200.
  struct Case {
    int in, level, full_sun;
  } cases[] = {{-3, 0, 300}, {5, 5, 300}, {9, 8, 300}, {299, 8, 300}, {900, 8, 900}, {1201, 8, 1200}};
  for (const Case& c : cases) {
    launcher_set_solar_level(m.get(), c.in);
    launcher_set_solar_full_sun(m.get(), c.in);
    EXPECT_EQ(m->settings.solar_level, c.level) << c.in;
    EXPECT_EQ(m->settings.solar_full_sun, c.full_sun) << c.in;
  }
  // Any nonzero argument is stored as mode 1, as 7 shows here.
  launcher_set_solar_fixed(m.get(), 7);
  EXPECT_EQ(m->settings.solar_mode, 1);
  launcher_set_solar_fixed(m.get(), 0);
  EXPECT_EQ(m->settings.solar_mode, 0);
}

TEST(Gate, AudioDeviceHdPackAndRendererId) {
  auto m = new_model();
  EXPECT_STREQ(launcher_audio_device_label(m.get()), "(system default)");
  launcher_set_audio_device(m.get(), "USB Speakers");
  EXPECT_STREQ(launcher_audio_device_label(m.get()), "USB Speakers");
  // An empty name means the system's own device, so the label falls back to the default text
  // instead of showing a blank.
  launcher_set_audio_device(m.get(), "");
  EXPECT_STREQ(launcher_audio_device_label(m.get()), "(system default)");
  EXPECT_STREQ(launcher_audio_device_label(nullptr), "(system default)");

  launcher_set_hd_pack_path(m.get(), "packs/hd");
  EXPECT_STREQ(m->settings.hd_pack_path, "packs/hd");
  // The limit is tested from both sides: 512 characters are refused and the earlier path stays,
  // while 511 are stored whole. A null path, by contrast, clears the setting.
  const std::string too_long(512, 'p');
  launcher_set_hd_pack_path(m.get(), too_long.c_str());
  EXPECT_STREQ(m->settings.hd_pack_path, "packs/hd");  // a cut path would name another folder
  const std::string longest(511, 'p');
  launcher_set_hd_pack_path(m.get(), longest.c_str());
  EXPECT_EQ(m->settings.hd_pack_path, longest);
  launcher_set_hd_pack_path(m.get(), nullptr);
  EXPECT_STREQ(m->settings.hd_pack_path, "");

  // The model keeps only the pointer to this table, so the table has to live at least as long as
  // the model uses it.
  static const char* const kIds[] = {"auto", "opengl"};
  m->renderer_ids = kIds;
  m->renderer_count = 2;
  m->settings.renderer_index = 1;
  launcher_store_renderer_id(m.get());
  EXPECT_STREQ(m->settings.renderer_id, "opengl");
  // With two renderers the valid indexes are 0 and 1. Index 2 must empty the stored id, not read
  // past the table or leave the old "opengl" behind.
  m->settings.renderer_index = 2;
  launcher_store_renderer_id(m.get());
  EXPECT_STREQ(m->settings.renderer_id, "");
}

// launch_state goes from 0 to 1 on a request, to 2 on the first advance and to 3 on the second,
// and only that last advance returns true. A repeated request does not push it further.
TEST(Gate, TheLaunchRequestOverTwoFrames) {
  auto m = new_model();
  EXPECT_FALSE(launcher_launch_requested(m.get()));
  launcher_request_launch(m.get());
  launcher_request_launch(m.get());
  EXPECT_EQ(m->launch_state, 1);
  EXPECT_FALSE(launcher_advance_launch_request(m.get()));
  EXPECT_EQ(m->launch_state, 2);
  // A pending action holds the launch back: the advance returns false and the state stays at 2,
  // since the next call, with the action cleared, reaches 3.
  m->action = 2;
  EXPECT_FALSE(launcher_advance_launch_request(m.get()));
  m->action = 0;
  EXPECT_TRUE(launcher_advance_launch_request(m.get()));
  EXPECT_EQ(m->launch_state, 3);
  EXPECT_TRUE(launcher_launch_requested(m.get()));
  // Reporting that the launch is not ready drops the request completely, so a new launch must
  // start again from state 1.
  launcher_set_launch_ready(m.get(), false);
  EXPECT_EQ(m->launch_state, 0);
}

TEST(Gate, ViewsSwitchTheNetplayService) {
  FakeNetplay netplay;
  netplay.set(16, +[](void*) -> int32_t { return 0; });  // no session
  NetplayHooks hooks;
  auto m = new_model();
  m->netplay_service = netplay.table();
  m->netplay_hooks = &hooks.hooks;
  m->netplay_offered = 1;
  m->selected_lobby = 4;
  // A view number out of range, or the custom content view without a provider, leaves the current
  // view as it was.
  launcher_set_view(m.get(), 11);
  EXPECT_EQ(m->current_view, 0);
  launcher_set_view(m.get(), LAUNCHER_VIEW_CUSTOM_CONTENT);
  EXPECT_EQ(m->current_view, 0);
  launcher_set_view(m.get(), LAUNCHER_VIEW_NETPLAY);
  EXPECT_EQ(m->current_view, LAUNCHER_VIEW_NETPLAY);
  EXPECT_EQ(m->selected_lobby, -1);
  EXPECT_EQ(m->netplay_service_running, 1);
  m->netplay_auto_opened = 1;
  launcher_set_view(m.get(), LAUNCHER_VIEW_LOBBY);
  EXPECT_EQ(m->netplay_auto_opened, 0);
  // The service runs on through the lobby and settings and stops at the dashboard. The hook hears
  // only real changes, so four view changes produce just the two entries 1 and 0.
  launcher_set_view(m.get(), LAUNCHER_VIEW_SETTINGS);
  EXPECT_EQ(m->netplay_service_running, 1);
  launcher_set_view(m.get(), LAUNCHER_VIEW_DASHBOARD);
  EXPECT_EQ(m->netplay_service_running, 0);
  EXPECT_EQ(hooks.switches, (std::vector<int32_t>{1, 0}));
  // Only a non-null pointer is needed to make the view available. The object is not a content
  // provider, so nothing may be read through it.
  m->content_provider = reinterpret_cast<const LauncherContentProvider*>(&hooks);
  launcher_set_view(m.get(), LAUNCHER_VIEW_CUSTOM_CONTENT);
  EXPECT_EQ(m->current_view, LAUNCHER_VIEW_CUSTOM_CONTENT);
  // Player 12 is held to index 7, the last one, and the controller view still opens.
  launcher_open_player_controller(m.get(), 12);
  EXPECT_EQ(m->selected_player, 7);
  EXPECT_EQ(m->current_view, LAUNCHER_VIEW_CONTROLLER);
}

TEST(Gate, RestoreDefaultsKeepsIntervalThirtyAndTheReplaySwitch) {
  auto m = new_model();
  // With has_default_settings at 0 there is nothing to restore, so the request is not even
  // recorded.
  launcher_request_restore_defaults(m.get());
  EXPECT_EQ(m->restore_defaults_requested, 0);
  m->has_default_settings = 1;
  m->memory_card_provider = reinterpret_cast<const LauncherMemoryCardProvider*>(m.get());
  m->default_settings.rewind_depth = 77;
  m->default_settings.rewind_interval = 30;
  m->default_settings.run_ahead = 9;
  // The two card values do not pass through unchanged: a default of 0 comes out as 1 and a default
  // of -1 as 0. A default left at zero therefore switches the card on.
  m->default_settings.host_card_enabled[0] = 0;
  m->default_settings.host_card_enabled[1] = -1;
  m->default_settings.window_scale = 3;
  m->settings.record_replay = 1;
  m->settings.window_scale = 5;
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, "game.sfc");
  launcher_request_restore_defaults(m.get());
  EXPECT_EQ(m->restore_defaults_requested, 1);
  // Defaults are corrected on the way in: depth 77 becomes 50 and run-ahead 9 becomes 4, while
  // interval 30 is kept. The replay switch and the chosen image survive, but window scale 5 gives
  // way to the default 3.
  launcher_restore_defaults(m.get());
  EXPECT_EQ(m->restore_defaults_requested, 0);
  EXPECT_EQ(m->settings.rewind_interval, 30);
  EXPECT_EQ(m->settings.rewind_depth, 50);
  EXPECT_EQ(m->settings.run_ahead, 4);
  EXPECT_EQ(m->settings.record_replay, 1);
  EXPECT_EQ(m->settings.window_scale, 3);
  EXPECT_EQ(m->settings.host_card_enabled[0], 1);
  EXPECT_EQ(m->settings.host_card_enabled[1], 0);
  EXPECT_STREQ(m->game_image_path, "game.sfc");
  // An interval of 7 is not accepted and turns into 15. Restoring also works here without a
  // request before it.
  m->default_settings.rewind_interval = 7;
  launcher_restore_defaults(m.get());
  EXPECT_EQ(m->settings.rewind_interval, 15);
}

TEST(Gate, TheScalingFilterCycle) {
  auto m = new_model();
  launcher_cycle_scaling_filter(m.get());
  EXPECT_EQ(m->settings.linear_filtering, 0);  // no sharp fractional: nothing
  launcher_toggle_linear_filter(m.get());
  EXPECT_EQ(m->settings.linear_filtering, 1);
  m->sharp_fractional_offered = 1;
  m->settings.linear_filtering = 0;
  // Starting from nearest, the cycle has three stops; the fourth step shows that it wraps round to
  // linear.
  const char* names[] = {"Linear", "Sharp fractional", "Nearest", "Linear"};
  for (const char* name : names) {
    launcher_cycle_scaling_filter(m.get());
    // scaling_filter is looked at first, since sharp fractional takes precedence over whatever
    // linear_filtering holds.
    std::string now = m->settings.scaling_filter ? "Sharp fractional" : m->settings.linear_filtering ? "Linear" : "Nearest";
    EXPECT_EQ(now, name);
  }
  m->settings.scaling_filter = 1;
  m->settings.linear_filtering = 0;
  // The plain toggle must also leave sharp fractional, or its change to linear_filtering would
  // have no visible effect.
  launcher_toggle_linear_filter(m.get());
  EXPECT_EQ(m->settings.scaling_filter, 0);
}

TEST(Gate, WindowScaleAndSwitches) {
  auto m = new_model();
  launcher_set_window_scale(m.get(), 0);
  EXPECT_EQ(m->settings.window_scale, 1);
  // Every scale the game opens at, 1 to 10.
  launcher_set_window_scale(m.get(), 9);
  EXPECT_EQ(m->settings.window_scale, 9);
  launcher_set_window_scale(m.get(), 11);
  EXPECT_EQ(m->settings.window_scale, 10);
  // Setting clamps at the ends, but cycling wraps: from 10 the next scale is 1.
  launcher_cycle_window_scale(m.get());
  EXPECT_EQ(m->settings.window_scale, 1);
  launcher_cycle_window_scale(m.get());
  EXPECT_EQ(m->settings.window_scale, 2);
  // In a fullscreen mode the window scale has no window to act on, so cycling leaves it at 2.
  m->settings.fullscreen_mode = 1;
  launcher_cycle_window_scale(m.get());
  EXPECT_EQ(m->settings.window_scale, 2);
  launcher_toggle_integer_scaling(m.get());
  EXPECT_EQ(m->settings.integer_scaling, 0);
  m->integer_scaling_offered = 1;
  launcher_toggle_integer_scaling(m.get());
  EXPECT_EQ(m->settings.integer_scaling, 1);
}

class Zapper : public HostTempDir {};

TEST_F(Zapper, RecordedForTheHostOrWrittenAtOnce) {
  // The key bindings and zapper options are shared by the whole process, so they are reset before
  // and after to keep this test and others apart.
  nes_keybinds_reset_for_test();
  auto m = new_model();
  m->zapper_offered = 1;
  m->input_changes_later = 1;
  launcher_toggle_zapper_mouse(m.get());
  EXPECT_EQ(m->zapper_mouse_change, 1);
  // The second toggle works from the recorded change, not from the stored option: it records -1
  // for off instead of falling back to 0, which means no change.
  launcher_toggle_zapper_mouse(m.get());
  EXPECT_EQ(m->zapper_mouse_change, -1);
  launcher_toggle_zapper_crosshair(m.get());
  EXPECT_EQ(m->zapper_crosshair_change, 1);
  m->input_changes_later = 0;
  m->zapper_crosshair_change = 0;
  launcher_toggle_zapper_mouse(m.get());
  EXPECT_EQ(m->zapper_mouse_change, -1);  // unchanged: written at once instead
  // Both start at -1, a value the options do not take here, so the checks cannot pass unless the
  // call really writes them.
  int mouse = -1, crosshair = -1;
  nes_zapper_options(&mouse, &crosshair);
  EXPECT_EQ(mouse, 1);
  EXPECT_EQ(crosshair, 1);
  nes_keybinds_reset_for_test();
}

TEST(Gate, ScrollKeepsATallItemsTopVisible) {
  struct Case {
    // With the view at 0 to 100 and margin 4, an item above moves by -20 - 4 = -24 and one below
    // by 130 + 4 - 100 = 34. The tall item would need 304 to show its bottom but is held to 40 - 4
    // = 36, which keeps its top in view.
    float top, bottom, view_top, view_bottom, margin, delta;
  } cases[] = {
      {50, 80, 0, 100, 4, 0},       // visible
      {-20, 10, 0, 100, 4, -24},    // above: scroll up
      {90, 130, 0, 100, 4, 34},     // below: scroll down
      {40, 400, 0, 100, 4, 36},     // taller than the view: its top stays
      {2, 400, 0, 100, 4, 0},       // top already at the edge
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(scroll_delta_to_show(c.top, c.bottom, c.view_top, c.view_bottom, c.margin), c.delta) << c.top;
}

}  // namespace
