/*
 * Checks how the launcher model picks disc slots, reads a disc's identity and accepts or refuses a
 * BIOS file. The tests call model functions on a model built by the fixture and then read its
 * plain fields back, since those fields are where results, messages and pending requests end up.
 * Disc rows are lent to the model by the fixture, while BIOS, SBI and identity answers come from
 * hooks that a test installs before the call that uses them. Without a hook the model falls back
 * to answers of its own, which are tested as well. State carries over from one call to the next
 * inside a test, so the order of the steps matters.
 */
#include "launcher/model/discs_bios.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "launcher/model/identity.h"
#include "launcher/model/media_files.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/launcher_media_test_util.h"

namespace {

// Hook::read is a plain function pointer and cannot capture, so the test hands it the wanted
// close_launcher answer through this global.
int32_t g_close_flag = 0;

// A recording BIOS hook: files named "*good*" are retail BIOSes this build
// carries, "*build*" ones must be compiled in first, "*junk*" ones are no
// BIOS; the empty path (the open replacement) is accepted as open.
std::vector<std::string> g_bios_calls;
// The words are looked for independently and in the whole path, directories included:
// "/bios/good-build.bin" sets both retail_accepted and needs_build. "junk" still returns true,
// meaning the check ran and found no BIOS, while "fail" returns false, meaning the check itself
// did not work.
bool bios_hook(const char* path, void* record) {
  // Recorded before the path is judged, so refused and failing files count too. ChoosingTheBios
  // relies on this to tell whether a call reached the hook.
  g_bios_calls.push_back(path);
  auto* check = static_cast<LauncherBiosCheck*>(record);
  const std::string p = path;
  if (p.empty()) {
    check->is_open = 1;
    return true;
  }
  if (p.find("good") != std::string::npos) check->retail_accepted = 1;
  if (p.find("build") != std::string::npos) check->needs_build = 1;
  if (p.find("junk") != std::string::npos) std::snprintf(check->message, sizeof check->message, "No BIOS.");
  // For "fail.bin" the record is left without a message, so the text the test then sees has to
  // come from the model.
  return p.find("fail") == std::string::npos;
}

class DiscsBios : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    // The list is global and outlives the fixture; without this, calls from an earlier test would
    // break the check that it is empty.
    g_bios_calls.clear();
    m_ = new_model();
    m_->system = launcher_system_profile("psx");
    m_->cfg_writes_forbidden = 1;
    // Deliberately outside the slot range, so that NumbersLabelsAndPaths can see the selection
    // being clamped to 0.
    m_->selected_disc = -1;
  }
  // The model receives a bare pointer into rows_, so rows_ has to be filled first and must not
  // grow or be replaced while the model still uses the old table. The strings in the rows are
  // borrowed too: whatever a row points at must live as long as the row is in use.
  void discs(std::vector<LauncherDiscRow> rows) {
    rows_ = std::move(rows);
    m_->disc_slots = rows_.data();
    m_->disc_slot_count = (int32_t)rows_.size();
  }
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before the function returns.
  void touch(const std::string& name) { std::ofstream(name) << "disc"; }
  ModelPtr m_;
  std::vector<LauncherDiscRow> rows_;
};

// A row's own label wins. Without one the label is built from the row's number, and a number of 0
// falls back to the index plus one: index 1 with number 0 gives "Disc 2". An index past the last
// row gives an empty label and number 0.
TEST_F(DiscsBios, NumbersLabelsAndPaths) {
  discs({{3, "", "/discs/a.cue"}, {0, nullptr, "/discs/b.cue"}, {0, "Bonus", "c/d\\bonus.cue"}});
  EXPECT_STREQ(launcher_disc_label(m_.get(), 0), "Disc 3");
  EXPECT_STREQ(launcher_disc_label(m_.get(), 1), "Disc 2");
  EXPECT_STREQ(launcher_disc_label(m_.get(), 2), "Bonus");
  EXPECT_STREQ(launcher_disc_label(m_.get(), 3), "");
  EXPECT_EQ(launcher_disc_number(m_.get(), 3), 0);
  // Both kinds of slash separate directories, so "c/d\bonus.cue" is cut after the backslash.
  EXPECT_STREQ(launcher_disc_default_name(m_.get(), 2), "bonus.cue");
  EXPECT_STREQ(launcher_disc_path(m_.get(), 1), "/discs/b.cue");
  EXPECT_EQ(launcher_selected_disc(m_.get()), 0);  // clamped
}

TEST_F(DiscsBios, ThePickedImageFindsItsSlot) {
  // Slots 0 and 1 have the same stem once case is ignored, "game", while slot 2's stem is unique.
  // That gives one ambiguous and one clear match.
  discs({{1, "", "/x/Game.cue"}, {2, "", "/y/game.bin"}, {3, "", "/z/Other (Disc 3).cue"}});
  struct Case {
    const char* pick;
    int selected_before;
    int selected_after;
    int stored_in;  // -1: no slot path written
  } cases[] = {
      {"/z/Other (Disc 3).iso", 0, 2, -1},  // same path without extension
      {"/w/other (disc 3).chd", 0, 2, -1},  // one slot with that lower-case stem
      {"/w/GAME.iso", 2, 2, 2},             // two slots share the stem: neither, stored in the selected one
  };
  for (const Case& c : cases) {
    // A path stored by the previous case would otherwise show up in the slot checks below.
    for (auto& p : m_->disc_slot_paths) p[0] = 0;
    m_->selected_disc = c.selected_before;
    launcher_set_game_image(m_.get(), c.pick);
    EXPECT_EQ(m_->selected_disc, c.selected_after) << c.pick;
    // The rows are numbered 1, 2 and 3 in order, so the expected number is the index plus one.
    EXPECT_EQ(m_->selected_disc_number, c.selected_after + 1) << c.pick;
    // Looking at the three slots also catches a path written to the wrong one. With stored_in at
    // -1 no index matches, so each slot must be empty.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(std::string(m_->disc_slot_paths[i]), i == c.stored_in ? c.pick : "") << c.pick << " slot " << i;
  }
}

// The guess swaps the disc number in the first image's name for the other slot's number and keeps
// the spelling around it: "(DISC1)" becomes "(DISC2)" and "_cd1" becomes "_cd2". The number must
// stand alone: in "Disc 10" the 1 is not taken for disc 1, so neither of the two files lying
// beside it is picked.
TEST_F(DiscsBios, GuessingTheOtherDiscs) {
  struct Case {
    const char* first;
    std::vector<const char*> files;  // besides the first
    const char* expected;            // slot 2's path afterwards, "" = not filled
  } cases[] = {
      {"Game (Disc 1).cue", {"Game (Disc 2).cue"}, "Game (Disc 2).cue"},
      {"Game (DISC1).cue", {"Game (DISC2).cue"}, "Game (DISC2).cue"},
      {"game_cd1.bin", {"game_cd2.bin"}, "game_cd2.bin"},
      {"Game (Disc 10).cue", {"Game (Disc 20).cue", "Game (Disc 2)0.cue"}, ""},
      {"Game (Disc 1).cue", {}, ""},  // the guess does not open
  };
  int n = 0;
  for (const Case& c : cases) {
    // A directory of its own keeps the cases apart. The last case expects no match, but would find
    // the "Game (Disc 2).cue" that the first one created.
    const std::string dir = "case" + std::to_string(n++);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    touch(dir + "/" + c.first);
    for (const char* f : c.files) touch(dir + "/" + f);
    const std::string first = dir + "/" + c.first;
    // The row keeps the pointer from first.c_str(), so first has to stay alive until the guess is
    // done. No case creates missing.cue, which leaves slot 2 open for a guess.
    discs({{1, "", first.c_str()}, {2, "", "missing.cue"}});
    std::memset(m_->disc_slot_paths, 0, sizeof m_->disc_slot_paths);
    m_->selected_disc = 0;
    const bool filled = c.expected[0];
    EXPECT_EQ(launcher_guess_other_discs(m_.get()), filled ? 1 : 0) << c.first;
    EXPECT_EQ(std::string(m_->disc_slot_paths[1]), filled ? dir + "/" + c.expected : "") << c.first;
  }
}

TEST_F(DiscsBios, SbiFilesAndLongPaths) {
  discs({{1, "", "/d/one.cue"}, {2, "", "/d/two.cue"}});
  // Slot 1 is selected so that the changes to slot 0 are changes to a slot that is not selected;
  // the last step then changes the selected one.
  m_->selected_disc = 1;
  // No SBI hook is installed yet, so the file is refused with a message instead of being stored as
  // the disc's path.
  launcher_set_disc_path(m_.get(), 0, "/d/one.sbi");
  EXPECT_STREQ(m_->media_error, "Select a supported disc first, then select its matching SBI file.");
  struct Sbi {
    // Joining both arguments in the output shows that the hook was given the slot's current disc
    // path as well as the SBI path, and that its output is what the slot stores.
    static int32_t hook(void*, const char* disc, const char* sbi, char* out, size_t n, char*, size_t) {
      std::snprintf(out, n, "%s+%s", disc, sbi);
      return 1;
    }
  };
  m_->sbi_hook = Sbi::hook;
  launcher_set_disc_path(m_.get(), 0, "/d/one.sbi");
  EXPECT_STREQ(m_->disc_slot_paths[0], "/d/one.cue+/d/one.sbi");
  EXPECT_STREQ(m_->media_error, "");
  // A path the slot cannot hold whole changes nothing.
  const std::string long_path = "/" + std::string(LAUNCHER_IMAGE_PATH - 1, 'p');
  // The text has exactly LAUNCHER_IMAGE_PATH characters, so with its terminator it is one byte
  // longer than that. It is refused whole rather than cut short.
  launcher_set_disc_path(m_.get(), 0, long_path.c_str());
  EXPECT_STREQ(m_->disc_slot_paths[0], "/d/one.cue+/d/one.sbi");
  EXPECT_STREQ(m_->media_error, "The path is too long.");
  // The selected slot's change becomes the game image.
  launcher_set_disc_path(m_.get(), 1, "/d/two-b.cue");
  EXPECT_STREQ(m_->game_image_path, "/d/two-b.cue");
}

TEST_F(DiscsBios, IdentityThroughTheHostHook) {
  struct Hook {
    static int32_t read(const char*, LauncherDiscIdentity* id) {
      std::strcpy(id->serial, "SLUS-01234");
      std::strcpy(id->expected_serial, "SLUS-09999");
      // Any nonzero value would do; 7 is used to show that the model turns it into 1.
      id->serial_found = 7;
      id->verdict = 3;
      id->serial_state = 2;
      id->close_launcher = g_close_flag;
      return 1;
    }
  };
  m_->disc_identity_hook = Hook::read;
  g_close_flag = 0;
  // Choosing an image is what runs the identity hook, so the hook and the close flag must be set
  // before this call.
  launcher_set_game_image(m_.get(), "/d/game.cue");
  EXPECT_STREQ(m_->disc_identity.serial, "SLUS-01234");
  EXPECT_EQ(m_->disc_identity.serial_found, 1);
  EXPECT_EQ(m_->disc_verdict, 3);
  EXPECT_TRUE(launcher_disc_serial_mismatch(m_.get()));
  EXPECT_FALSE(launcher_disc_serial_ok(m_.get()));
  EXPECT_EQ(m_->mods_locked, 0);
  // The same notice twice, then not again until it changes.
  char text[256];
  bool flag = false;
  EXPECT_STREQ(launcher_disc_serial_notice(m_.get(), text, sizeof text, &flag),
               "This disc is SLUS-01234. This build needs SLUS-09999.");
  EXPECT_TRUE(flag);
  EXPECT_TRUE(launcher_take_disc_serial_notice(m_.get()));
  EXPECT_TRUE(launcher_take_disc_serial_notice(m_.get()));
  EXPECT_FALSE(launcher_take_disc_serial_notice(m_.get()));
  // Without an expected serial the notice gets another wording. The changed text counts as a new
  // notice, so it can be taken again although the earlier one was used up.
  m_->disc_identity.expected_serial[0] = 0;
  EXPECT_TRUE(launcher_take_disc_serial_notice(m_.get()));
  EXPECT_STREQ(m_->serial_notice, "This disc is SLUS-01234. This build is made for another disc.");
  m_->disc_identity.serial[0] = 0;
  std::strcpy(m_->disc_identity.expected_serial, "SLUS-09999");
  EXPECT_STREQ(launcher_disc_serial_notice(m_.get(), text, sizeof text, &flag),
               "No serial was found on this disc. This build needs SLUS-09999.");
  // The close flag locks the mods and quits.
  g_close_flag = 1;
  launcher_set_game_image(m_.get(), "/d/other.cue");
  EXPECT_EQ(m_->mods_locked, 1);
  EXPECT_EQ(m_->action, 2);
  EXPECT_TRUE(launcher_mods_locked(m_.get()));
}

// With no hook a chosen image gets the default serial, its region and verdict 1. Clearing the
// image must clear these again, or the old identity would stay behind with no disc.
TEST_F(DiscsBios, IdentityWithoutAHook) {
  launcher_set_game_image(m_.get(), "/d/game.cue");
  EXPECT_STREQ(m_->disc_identity.serial, LAUNCHER_DEFAULT_DISC_SERIAL);
  EXPECT_STREQ(m_->disc_identity.region, "NTSC-U");
  EXPECT_EQ(m_->disc_verdict, 1);
  launcher_set_game_image(m_.get(), "");
  EXPECT_STREQ(m_->disc_identity.serial, "");
  EXPECT_EQ(m_->disc_verdict, 0);
}

TEST_F(DiscsBios, VerifyingTheBios) {
  m_->bios_required = 1;
  struct Case {
    const char* path;
    bool hook;
    bool usable, needs_build, is_open;
    const char* message;
  } cases[] = {
      {"", false, true, false, false, "Using OpenBIOS."},
      {"missing.bin", false, false, false, false, "BIOS file not found."},
      {"", true, true, false, true, "Using OpenBIOS."},
      {"good.bin", true, true, false, false, ""},
      {"good-build.bin", true, true, true, false, ""},
      {"junk.bin", true, false, false, false, "No BIOS."},
      {"fail.bin", true, false, false, false, "BIOS verification failed."},
  };
  for (const Case& c : cases) {
    m_->bios_inspect_hook = c.hook ? bios_hook : nullptr;
    launcher_copy_text(m_->settings.bios_path, sizeof m_->settings.bios_path, c.path);
    launcher_verify_bios(m_.get());
    EXPECT_EQ(m_->bios_usable, c.usable) << c.path << c.hook;
    EXPECT_EQ(m_->bios_needs_build, c.needs_build) << c.path << c.hook;
    EXPECT_EQ(m_->bios_is_open, c.is_open) << c.path << c.hook;
    EXPECT_STREQ(m_->bios_message, c.message) << c.path << c.hook;
  }
  // The last case leaves fail.bin and its hook in place, so the usable result can come only from
  // the BIOS no longer being required.
  m_->bios_required = 0;
  launcher_verify_bios(m_.get());
  EXPECT_EQ(m_->bios_usable, 1);
}

TEST_F(DiscsBios, ChoosingTheBios) {
  m_->bios_required = 1;
  m_->bios_inspect_hook = bios_hook;
  // The open BIOS while it is chosen, and the same file again, do nothing.
  launcher_choose_bios(m_.get(), "");
  EXPECT_TRUE(g_bios_calls.empty());
  launcher_choose_bios(m_.get(), "/bios/good.bin");
  EXPECT_STREQ(m_->settings.bios_path, "/bios/good.bin");
  const size_t calls = g_bios_calls.size();
  launcher_choose_bios(m_.get(), "/bios/good.bin");
  // An unchanged call count proves that choosing the current file again returns before the hook is
  // asked.
  EXPECT_EQ(g_bios_calls.size(), calls);
  // A file that is no BIOS is refused and the choice stays.
  launcher_choose_bios(m_.get(), "/bios/junk.bin");
  EXPECT_STREQ(m_->settings.bios_path, "/bios/good.bin");
  EXPECT_EQ(m_->bios_choice_rejected, 1);
  EXPECT_STREQ(m_->bios_message, "No BIOS.");
  // One that must be built in asks first; in the setup wizard it is tried at once.
  launcher_choose_bios(m_.get(), "/bios/good-build.bin");
  // Outside the wizard the choice is only parked in bios_switch_path; the current setting stays
  // until the request is answered.
  EXPECT_EQ(m_->bios_switch_requested, 1);
  EXPECT_STREQ(m_->bios_switch_path, "/bios/good-build.bin");
  EXPECT_STREQ(m_->settings.bios_path, "/bios/good.bin");
  EXPECT_STREQ(m_->bios_message,
               "This retail BIOS is not compiled into the current build. Generate & rebuild to add it (or Use "
               "OpenBIOS).");
  launcher_cancel_bios_switch(m_.get());
  EXPECT_EQ(m_->bios_switch_requested, 0);
  m_->setup_wizard_open = 1;
  // With the wizard open, the new path goes into the settings even though its check fails. The
  // former path is kept in bios_previous_path, which is what the revert below puts back.
  launcher_choose_bios(m_.get(), "/bios/fail.bin");
  EXPECT_EQ(m_->bios_switch_pending, 1);
  EXPECT_STREQ(m_->settings.bios_path, "/bios/fail.bin");
  EXPECT_STREQ(m_->bios_previous_path, "/bios/good.bin");
  EXPECT_STREQ(m_->bios_message, "BIOS verification failed.");
  launcher_revert_bios_change(m_.get());
  EXPECT_STREQ(m_->settings.bios_path, "/bios/good.bin");
  EXPECT_EQ(m_->bios_switch_pending, 0);
  launcher_bios_switch_use_openbios(m_.get());
  EXPECT_STREQ(m_->settings.bios_path, "");
}

TEST_F(DiscsBios, BiosPathsThatDoNotFitChangeNothing) {
  m_->bios_required = 1;
  launcher_copy_text(m_->settings.bios_path, sizeof m_->settings.bios_path, "/bios/kept.bin");
  // One slash and 511 letters make 512 characters, one more than the longest path accepted at the
  // end of this test.
  const std::string long_path = "/" + std::string(511, 'b');
  // Both functions have the same signature, which lets one list hold them. The flag and message
  // are cleared in the loop so that the second function has to set them itself.
  for (auto op : {launcher_set_bios_path, launcher_choose_bios}) {
    m_->bios_choice_rejected = 0;
    m_->bios_message[0] = 0;
    op(m_.get(), long_path.c_str());
    EXPECT_STREQ(m_->settings.bios_path, "/bios/kept.bin");
    EXPECT_EQ(m_->bios_choice_rejected, 1);
    EXPECT_STREQ(m_->bios_message, "The BIOS path is too long.");
  }
  const std::string longest = "/" + std::string(510, 'b');
  launcher_set_bios_path(m_.get(), longest.c_str());
  EXPECT_EQ(m_->settings.bios_path, longest);
}

TEST_F(DiscsBios, WhenTheBiosBlocksPlay) {
  m_->bios_required = 1;
  // A chosen image with a size text and a nonempty BIOS path set the scene, so that the cases
  // below differ only in policy and BIOS flags.
  m_->game_image_chosen = 1;
  launcher_copy_text(m_->game_image_size_text, sizeof m_->game_image_size_text, "650 MiB");
  launcher_copy_text(m_->settings.bios_path, sizeof m_->settings.bios_path, "/bios/x.bin");
  // Under policy 0 an unusable BIOS blocks play; under policy 1 it does not. A BIOS that still
  // needs a build blocks under both, even when it is usable.
  struct Case {
    uint32_t policy;
    bool usable, needs_build, blocks;
  } cases[] = {
      {0, true, false, false}, {0, false, false, true}, {0, true, true, true},
      {1, false, false, false}, {1, true, true, true},
  };
  for (const Case& c : cases) {
    m_->bios_policy = c.policy;
    m_->bios_usable = c.usable;
    m_->bios_needs_build = c.needs_build;
    EXPECT_EQ(launcher_bios_blocks_launch(m_.get()), c.blocks) << c.policy << c.usable << c.needs_build;
  }
  // This combination blocks by itself, as the second case shows. Each change that follows lifts
  // the block for a different reason: a running job, a disc that is refused first, and an empty
  // BIOS path.
  m_->bios_usable = 0;
  m_->bios_policy = 0;
  m_->job_running = 1;
  EXPECT_FALSE(launcher_bios_blocks_launch(m_.get()));
  m_->job_running = 0;
  m_->disc_identity_by_host = 1;
  m_->disc_verdict = 3;  // the disc refuses play first
  EXPECT_FALSE(launcher_bios_blocks_launch(m_.get()));
  m_->disc_verdict = 1;
  EXPECT_TRUE(launcher_bios_blocks_launch(m_.get()));
  m_->settings.bios_path[0] = 0;
  EXPECT_FALSE(launcher_bios_blocks_launch(m_.get()));
}

}  // namespace
