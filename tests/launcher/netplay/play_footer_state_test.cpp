// What the play footer decides without drawing: the play button over model
// set-ups, one check failing at a time and two at once, the automatch facts
// over the fake service with the label and hint, and the band's geometry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/model/cards_paks.h"
#include "launcher/netplay/play_footer_state.h"
#include "tests/launcher/fakes/fake_content.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/fakes/fake_netplay.h"

namespace {

// The model is allocated with calloc, so it has to be released with free; the default deleter
// would call delete on it.
struct Free {
  void operator()(LauncherModel* m) const { std::free(m); }
};

// A chosen, measured and verified ROM of a title with an identity: PLAY.
std::unique_ptr<LauncherModel, Free> playable() {
  // Zeroed memory stands for a model in which nothing is set, so each set-up names just the fields
  // its case needs. No constructor runs, so this holds only while LauncherModel can do without
  // one.
  std::unique_ptr<LauncherModel, Free> m((LauncherModel*)std::calloc(1, sizeof(LauncherModel)));
  m->has_expected_crc32 = 1;
  m->game_image_chosen = 1;
  m->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, "game.sfc");
  // The size text takes part in the decision: the set-up "unreadable" changes nothing but this to
  // "--", and PLAY is refused.
  launcher_copy_text(m->game_image_size_text, sizeof m->game_image_size_text, "1.0 MiB");
  return m;
}

// The hosts' records a set-up points the model at.
struct Hosts {
  FakeGameImages images;
  FakeContent content;
  SystemDescriptor system{};
  // slot_count is 1, so the empty second entry is not offered as a slot.
  HostCardSlotInfo card_slots[2] = {{"Memory Card A", nullptr, nullptr, 0, nullptr}, {}};
  LauncherMemoryCardProvider cards{};
  Hosts() {
    images.add("Disc 1", "/d1.cue", true, true, 2);
    // The provider points into this same object. Copying or moving a Hosts would leave the pointer
    // on the old one, so tests create it in place and pass its address.
    cards.info = card_slots;
    cards.slot_count = 1;
    // The plus turns the captureless lambda into the plain function pointer the provider's field
    // takes. It does nothing and returns 0.
    cards.set = +[](void*, int32_t, const char*, char*, size_t) -> int32_t { return 0; };
  }
};

using FooterSetup = std::function<void(LauncherModel*, Hosts*)>;

// The set-ups below each make a playable model fail one check. Those that use Hosts leave pointers
// to it in the model, so it must outlive the call to play_button_state.
void images_not_ready(LauncherModel* m, Hosts* h) { m->game_image_provider = &h->images.provider; }
void importing(LauncherModel* m, Hosts* h) {
  m->content_provider = &h->content.table;
  // State 1 gives the message about a running import and state 4 the one about a review, both with
  // the content provider present. That is why "reviewing" calls this one first and then changes
  // the state.
  m->content_status.state = 1;
}
void reviewing(LauncherModel* m, Hosts* h) {
  importing(m, h);
  m->content_status.state = 4;
}
void named_bios_missing(LauncherModel* m, Hosts*) {
  m->bios_required = 1;
  // A name given here becomes part of the tooltip, as in "Select the SCPH-1001 BIOS first".
  // Without it the general BIOS sentence is used, with a mention of OpenBIOS if
  // open_bios_available is set.
  m->bios_text = "SCPH-1001 BIOS";
}
void bios_not_accepted(LauncherModel* m, Hosts*) { m->bios_required = 1; }
void bios_not_accepted_open(LauncherModel* m, Hosts*) {
  m->bios_required = 1;
  m->open_bios_available = 1;
}
void no_image(LauncherModel* m, Hosts*) { m->game_image_chosen = 0; }
void unreadable(LauncherModel* m, Hosts*) { launcher_copy_text(m->game_image_size_text, 48, "--"); }
void disc_failed(LauncherModel* m, Hosts*) {
  m->system = launcher_system_profile("psx");
  // The word is built into the refusal, "Select a verified Disc first".
  m->media_word = "Disc";
  m->disc_identity_by_host = 1;
  m->disc_verdict = 3;
}
void pak_missing(LauncherModel* m, Hosts*) {
  m->player_slots = 2;
  m->pak_port_count = 2;
  m->tpak_files_required = 1;
  // Index 1 is the second port, reported as Player 2. Port 0 gets its readable cartridge and save
  // below, so it cannot be the one the tooltip complains of.
  m->settings.pak_kind[1] = 1;
  m->pak_cartridge_readable[0] = m->pak_save_readable[0] = 1;
}
// The tooltip is the slot's name, a colon and the card's text. Both have a fallback: a null name
// becomes "Card 1" and an empty text becomes "This memory card cannot be used."
void host_card(LauncherModel* m, Hosts* h, const char* name, const char* text) {
  h->system.card_kind = 3;
  h->system.id = "snes";
  m->system = &h->system;
  h->card_slots[0].name = name;
  m->memory_card_provider = &h->cards;
  launcher_copy_text(m->settings.memory_card_path[0], LAUNCHER_TEXT_PATH, "/cards/a.mcr");
  m->card_info_ready[0] = 1;
  launcher_copy_text(m->card_info[0].text, sizeof m->card_info[0].text, text);
}
void card_blocks(LauncherModel* m, Hosts* h) { host_card(m, h, "Memory Card A", "The card is full."); }
void card_blocks_unnamed(LauncherModel* m, Hosts* h) { host_card(m, h, nullptr, ""); }
void job(LauncherModel* m, Hosts*) { m->job_running = 1; }
void not_verified(LauncherModel* m, Hosts*) {
  m->game_image_verdict = LAUNCHER_IMAGE_NOT_VERIFIED;
  // The message decides the wording. With it the tooltip reads "ROM not verified" and carries this
  // text as its detail; without it, as in the next set-up, the same verdict gives "Select a valid
  // ROM first".
  launcher_copy_text(m->verdict_message, sizeof m->verdict_message, "CRC32 1234ABCD, expected 0BADF00D.");
}
void not_verified_plain(LauncherModel* m, Hosts*) { m->game_image_verdict = LAUNCHER_IMAGE_NOT_VERIFIED; }

// One case: the set-ups, applied in the order given to a fresh model, and the exact tooltip and
// detail expected. An empty detail means a tooltip of one line.
struct Row {
  const char* what;
  std::vector<FooterSetup> setups;
  const char* tooltip;
  const char* detail;
};

TEST(PlayButtonState, EachRefusalNamesItsCheckAndTwoRefusalsNameTheFirst) {
  // The combined rows pin the order of the checks: images, import, BIOS, no image, setup job,
  // verification detail, and the Transfer Pak ahead of the host card. A new check needs a row on
  // each side of its place, or its order is untested.
  const Row rows[] = {
      {"images not ready", {images_not_ready}, "Select and verify every required game image on Home first.", ""},
      {"import running", {importing}, "Wait for the current import to finish.", ""},
      {"content review", {reviewing}, "Complete or cancel the content review first.", ""},
      {"named BIOS missing", {named_bios_missing}, "Select the SCPH-1001 BIOS first", ""},
      {"BIOS not accepted", {bios_not_accepted}, "Select a valid BIOS first.", ""},
      {"BIOS, OpenBIOS offered",
       {bios_not_accepted_open},
       "Select a valid BIOS first (or Use OpenBIOS when this build allows it).",
       ""},
      {"no image", {no_image}, "Select a valid ROM first", ""},
      {"unreadable image", {unreadable}, "Select a valid ROM first", ""},
      {"disc failed", {disc_failed}, "Select a verified Disc first", ""},
      {"Transfer Pak", {pak_missing}, "Select a cartridge and battery save for Player 2's Transfer Pak", ""},
      {"host card", {card_blocks}, "Memory Card A: The card is full.", ""},
      {"host card without names", {card_blocks_unnamed}, "Card 1: This memory card cannot be used.", ""},
      {"setup job", {job}, "Wait for the current setup job to finish", ""},
      {"verification detail", {not_verified}, "ROM not verified", "CRC32 1234ABCD, expected 0BADF00D."},
      {"otherwise", {not_verified_plain}, "Select a valid ROM first", ""},
      // Two at once: the earlier check speaks.
      {"images and no image", {no_image, images_not_ready},
       "Select and verify every required game image on Home first.", ""},
      {"images, import, BIOS, job", {job, named_bios_missing, importing, images_not_ready},
       "Select and verify every required game image on Home first.", ""},
      {"import and BIOS", {named_bios_missing, importing}, "Wait for the current import to finish.", ""},
      {"BIOS and no image", {no_image, bios_not_accepted}, "Select a valid BIOS first.", ""},
      {"no image and job", {job, no_image}, "Select a valid ROM first", ""},
      {"pak and card", {card_blocks, pak_missing},
       "Select a cartridge and battery save for Player 2's Transfer Pak", ""},
      {"job and detail", {not_verified, job}, "Wait for the current setup job to finish", ""},
  };
  for (const Row& r : rows) {
    // Model and hosts are new for each row, so a failure set up by one row cannot reach the next.
    auto m = playable();
    Hosts h;
    for (const FooterSetup& s : r.setups) s(m.get(), &h);
    const PlayButtonState st = play_button_state(m.get());
    EXPECT_FALSE(st.enabled) << r.what;
    EXPECT_EQ(st.label, "PLAY") << r.what;
    EXPECT_EQ(st.tooltip, r.tooltip) << r.what;
    EXPECT_EQ(st.tooltip_detail, r.detail) << r.what;
  }
}

TEST(PlayButtonState, LabelsFollowTheGameAndTheMediaSource) {
  auto m = playable();
  PlayButtonState st = play_button_state(m.get());
  EXPECT_TRUE(st.enabled);
  EXPECT_EQ(st.label, "PLAY");
  EXPECT_EQ(st.tooltip, "");
  int source = 0;
  // Any non-null address will do, as only its presence matters for the label. The int is no
  // LauncherSystemSource, so this works as long as play_button_state does not read through the
  // pointer.
  m->system_source = reinterpret_cast<const LauncherSystemSource*>(&source);
  EXPECT_EQ(play_button_state(m.get()).label, "LAUNCH");
  // The source is still set, so this also shows that being in game wins over it: "RESUME", not
  // "LAUNCH".
  m->ingame_mode = 1;
  EXPECT_EQ(play_button_state(m.get()).label, "RESUME");
}

TEST(PlayButtonState, LaunchingIsDisabledWithoutATooltipWhateverElseFails) {
  auto m = playable();
  Hosts h;
  // Three checks fail at once, and a launch under way must still hide all of their tooltips.
  for (FooterSetup s : {images_not_ready, no_image, job}) s(m.get(), &h);
  m->launch_state = 1;
  // Each of the three non-zero launch states gives the same label and the same silence.
  for (int32_t state : {1, 2, 3}) {
    m->launch_state = state;
    const PlayButtonState st = play_button_state(m.get());
    EXPECT_EQ(st.label, "Launching...");
    EXPECT_FALSE(st.enabled);
    EXPECT_EQ(st.tooltip, "");
  }
}

TEST(PlayButtonState, ABiosTheLaunchStopsAtLeavesPlayEnabled) {
  auto m = playable();
  m->bios_required = 1;
  // The set-up bios_not_accepted sets bios_required alone and is refused. With a pending build,
  // policy 1 and a path as well, PLAY stays enabled.
  m->bios_needs_build = 1;
  m->bios_policy = 1;
  launcher_copy_text(m->settings.bios_path, LAUNCHER_TEXT_PATH, "/bios/retail.bin");
  PlayButtonState st = play_button_state(m.get());
  EXPECT_TRUE(st.enabled);
  EXPECT_EQ(st.tooltip, "");
  // Not while a content import holds the launch.
  Hosts h;
  importing(m.get(), &h);
  st = play_button_state(m.get());
  EXPECT_FALSE(st.enabled);
  EXPECT_EQ(st.tooltip, "Wait for the current import to finish.");
}

TEST(PlayButtonState, ThisTitleWithoutAnImageAsksForAValidRom) {
  FakeHost host;
  fake_host_snes(host);
  auto m = playable();
  // This set-up does not touch its second parameter, so null is enough here; those that store
  // pointers to Hosts need a real one.
  no_image(m.get(), nullptr);
  m->media_word = host.config.media_word;
  const PlayButtonState st = play_button_state(m.get());
  EXPECT_FALSE(st.enabled);
  EXPECT_EQ(st.tooltip, "Select a valid ROM first");
}

TEST(AutomatchFacts, WithoutAServiceOrItsSlotsNothingIsOffered) {
  const AutomatchFacts none = automatch_facts(nullptr);
  EXPECT_FALSE(none.supported);
  EXPECT_FALSE(none.offered);
  // One comparison covers all three numbers, which should be zero without a service.
  EXPECT_EQ(none.state + none.waiting + none.seconds, 0);
  EXPECT_EQ(automatch_hint(none), "This build has no automatch support yet");
  FakeNetplay bare;  // no automatch slots at all
  // The service exists here but lacks the automatch functions, and this has to count as
  // unsupported just like a null service.
  const AutomatchFacts b = automatch_facts(bare.table());
  EXPECT_FALSE(b.supported);
  EXPECT_FALSE(b.pressable());
}

TEST(AutomatchFacts, TheServiceStatesGiveTheirHintsAndTheButtonsState) {
  FakeNetplay fake;
  fake.script_automatch();
  const struct {
    int32_t offered, state, waiting;
    bool pressable;
    const char* hint;
  } rows[] = {
      {0, 0, 0, false, "This lobby server does not offer automatch"},
      {1, 2, 0, false, "Answer the match offer to continue"},
      {1, 3, 4, false, "Answer the match offer to continue"},
      {1, 1, 3, true, "Others are waiting in this queue - click to leave"},
      {1, 1, 0, true, "Nobody else is waiting yet - click to leave"},
      {1, 0, 5, true, "Queue for a match against anyone else waiting"},
  };
  for (const auto& r : rows) {
    fake.automatch_offered = r.offered;
    fake.automatch = r.state;
    fake.automatch_waiting = r.waiting;
    fake.automatch_seconds = 65;
    const AutomatchFacts f = automatch_facts(fake.table());
    EXPECT_TRUE(f.supported);
    EXPECT_EQ(f.pressable(), r.pressable) << r.hint;
    EXPECT_EQ(f.queued(), r.state == 1) << r.hint;
    EXPECT_EQ(f.waiting, r.waiting);
    EXPECT_EQ(f.seconds, 65);
    EXPECT_EQ(automatch_hint(f), r.hint);
  }
}

TEST(AutomatchLabel, QueuedShowsMinutesAndTwoDigitSeconds) {
  // 125 seconds are 2 whole minutes and 5 left over, padded to two digits. Minutes are not split
  // into hours, and a negative count is shown as 0:00.
  EXPECT_EQ(automatch_label(true, 125), "\xE2\x9A\xA1 Queued 2:05");
  EXPECT_EQ(automatch_label(true, 0), "\xE2\x9A\xA1 Queued 0:00");
  EXPECT_EQ(automatch_label(true, 3599), "\xE2\x9A\xA1 Queued 59:59");
  EXPECT_EQ(automatch_label(true, -7), "\xE2\x9A\xA1 Queued 0:00");
  // The space after the last escape is needed: an "A" directly behind it would be read as one more
  // hex digit.
  EXPECT_EQ(automatch_label(false, 125), "\xE2\x9A\xA1 Automatch");
  // The largest count still fits the 64-byte label.
  EXPECT_EQ(automatch_label(true, 2147483647), "\xE2\x9A\xA1 Queued 35791394:07");
  EXPECT_EQ(automatch_waiting_caption(3), "3 waiting");
}

TEST(FooterGeometry, ButtonsAreCentredBelowTheLineAndStandFromTheRightEdge) {
  const FooterGeometry g = footer_geometry(8.0f, 700.0f, 1084.0f, 92.0f);
  // The line takes 1.5 and the rest of the band is shared evenly above and below the buttons: (92
  // - 47.5) / 2 = 22.25, so the row starts at 723.75.
  EXPECT_FLOAT_EQ(g.row_top, 700.0f + 1.5f + (92.0f - 47.5f) / 2.0f);
  EXPECT_FLOAT_EQ(g.play_x, 8.0f + 1084.0f - 210.0f);
  // 392 is PLAY's 210, a gap of 12 and the side button's 170, which puts the side button at 700.
  EXPECT_FLOAT_EQ(g.side_x, 8.0f + 1084.0f - 392.0f);
  EXPECT_FLOAT_EQ(g.right, 1092.0f);
  // A band of exactly 47.5 leaves nothing to share, so the row starts right below the line.
  EXPECT_FLOAT_EQ(footer_geometry(0, 0, 500, 47.5f).row_top, 1.5f);
}

}  // namespace
