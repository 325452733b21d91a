// The memory-card manager's core over a scripted card service: the drafts
// follow the service after each request, the requests carry the right
// tokens, the file choices' completions and the pending close.
#include "launcher/pages/saves/card_manager_core.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "launcher/content/pickers/file_picker.h"
#include "launcher/pages/page_draws.h"
#include "tests/launcher/fakes/fake_card_manager.h"

namespace cm = card_manager_ui;

namespace {

// Runs the card manager's core against a fake service held in the fixture, with no window and no
// real card files. A test changes the fake's cards, sends a request through card_service_run or a
// cm call, and reads the outcome from the fake's list of sent requests and from the shared
// cm::state(). A file choice is played in two steps: take_card_file_selection hands over the
// waiting choice, and calling its continuation with a path stands for the user's pick. Drafts are
// copies refreshed by a request, so a change to the fake shows up in them after the next
// card_service_run.
class CardManager : public ::testing::Test {
 protected:
  void SetUp() override {
    cm::reset();
    // A test may end with a choice still waiting, as the one that requests two imports does. Left
    // in place, it would make this test's first file request fail as already pending.
    take_card_file_selection();
    fake_.load(0, "/cards/one.mcd", 3, 100);
    fake_.load(1, "/cards/two.mcd", 2, 200);
    cm::state().service = &fake_.table;
    cm::state().handle = fake_.table.open();
    cm::state().open = true;
    // Sent for its refresh: it fills both drafts, not just slot 0's, from the cards loaded above.
    card_service_run(CARD_OP_OPEN, 0, 0, 0, "/cards/one.mcd", false);
    // Drops the opening request so that the tests' counts and indexes start at their own first
    // request.
    fake_.sent.clear();
  }
  // The state points at the table inside fake_, which dies with the fixture. reset closes the
  // handle and clears that pointer while the fake still exists.
  void TearDown() override { cm::reset(); }
  // Returns the live draft, not a copy, so a test can also write to it to stand for a user's
  // selection or an unsaved edit.
  cm::CardDraft& draft(int i) { return cm::state().cards[i]; }
  FakeCardManager fake_;
};

TEST_F(CardManager, TheDraftsMirrorTheServiceAndTheSelectionFollowsTheSaves) {
  EXPECT_EQ(draft(0).saves.size(), 3u);
  EXPECT_EQ(draft(1).saves[1].file_name, "SAVE1");
  EXPECT_EQ(draft(1).token, 200);
  struct Case {
    int selected, saves_after, expected;
  } cases[] = {{2, 2, -1}, {1, 2, 1}, {-1, 2, -1}, {0, 0, -1}, {2, 3, 2}};
  // A selection survives a refresh while it still indexes a save, and otherwise becomes -1. Index
  // 2 is kept with three saves but dropped with two, and index 0 is dropped when the card comes
  // back with none.
  for (const Case& c : cases) {
    draft(0).selected = c.selected;
    fake_.load(0, "/cards/one.mcd", c.saves_after, 101);
    card_service_run(CARD_OP_DISCARD, 0, 0, 0, "", true);
    EXPECT_EQ(draft(0).selected, c.expected) << c.selected << " of " << c.saves_after;
  }
  fake_.cards[0].view.used_mask = 0x4001;  // blocks 1 and 15; bit 15 lies beyond the card
  fake_.cards[0].view.used_mask |= 0x8000;
  fake_.cards[0].view.note = "a note";
  fake_.cards[0].view.writable = 0;
  card_service_run(CARD_OP_DISCARD, 0, 0, 0, "", true);
  // Bit n of the mask becomes block_used[n], so 0x4001 sets indexes 0 and 14, which are the first
  // and the fifteenth block.
  EXPECT_TRUE(draft(0).block_used[0]);
  EXPECT_TRUE(draft(0).block_used[14]);
  EXPECT_FALSE(draft(0).block_used[1]);
  EXPECT_TRUE(draft(0).read_only);
  ASSERT_EQ(draft(0).notes.size(), 1u);
  EXPECT_EQ(draft(0).notes[0], "a note");
}

TEST_F(CardManager, ANullViewLeavesThatDraftAndRefreshesTheOther) {
  fake_.cards[0].null_view = true;
  // The new path, save count and token all differ from what draft 0 holds, so any copying despite
  // the null view would show.
  fake_.load(0, "/cards/changed.mcd", 0, 555);
  fake_.load(1, "/cards/two.mcd", 5, 201);
  card_service_run(CARD_OP_DISCARD, 1, 0, 0, "", true);
  EXPECT_EQ(draft(0).path, "/cards/one.mcd");
  EXPECT_EQ(draft(0).saves.size(), 3u);
  EXPECT_EQ(draft(1).saves.size(), 5u);
  EXPECT_EQ(draft(1).token, 201);
}

TEST_F(CardManager, ASaveClaimingFiveIconFramesKeepsThree) {
  fake_.cards[0].saves[0].icon_frame_count = 5;
  // Marks a byte of the third frame, the last one that is kept, to prove that its pixels arrive
  // and not just the frame count.
  fake_.cards[0].saves[0].icon_frames[2][7] = 0x5a;
  fake_.cards[0].saves[1].icon_frame_count = 1;
  fake_.cards[0].saves[2].blocks = 0xffffffffu;  // cannot make the launcher allocate for it
  card_service_run(CARD_OP_DISCARD, 0, 0, 0, "", true);
  ASSERT_EQ(draft(0).saves[0].icon_frames.size(), 3u);
  EXPECT_EQ(draft(0).saves[0].icon_frames[2][7], 0x5a);
  EXPECT_EQ(draft(0).saves[1].icon_frames.size(), 1u);
  // The claimed block count is capped at the fifteen blocks of a card before the vector is sized.
  EXPECT_EQ(draft(0).saves[2].blocks.size(), 15u);
}

TEST_F(CardManager, RequestsCarryTheServicesFieldsAndFailuresItsReason) {
  card_service_run(CARD_OP_EXPORT, 1, 1, 0, "/out/x.mcs", false, 77);
  card_service_run(CARD_OP_IMPORT, 0, 0, 0, "/in/y.mcs", false);
  ASSERT_EQ(fake_.sent.size(), 2u);
  EXPECT_EQ(fake_.sent[0].request.operation, CARD_OP_EXPORT);
  EXPECT_EQ(fake_.sent[0].request.slot, 1);
  EXPECT_EQ(fake_.sent[0].request.save_index, 1u);
  EXPECT_EQ(fake_.sent[0].request.token, 77);
  EXPECT_EQ(fake_.sent[0].path, "/out/x.mcs");
  EXPECT_EQ(fake_.sent[1].request.token, 100) << "-1 takes the slot's current token";
  // A refusal from the service comes out of card_service_run as a runtime_error that carries the
  // service's own text.
  fake_.refusal = "The card is locked";
  try {
    card_service_run(CARD_OP_DELETE, 0, 0, 0, "", true);
    FAIL() << "a refusal throws";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The card is locked");
  }
  // After the reset there is no service pointer, so the next request must throw its own reason
  // instead of calling through null.
  cm::reset();
  EXPECT_EQ(fake_.closes, 1);
  EXPECT_EQ(cm::state().service, nullptr);
  EXPECT_FALSE(cm::state().open);
  try {
    card_service_run(CARD_OP_SAVE, 0, 0, 0, "", true);
    FAIL() << "no service throws";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "No card service");
  }
}

TEST_F(CardManager, SavingUsesSixForItsOwnFileAndSevenForANewOne) {
  struct Case {
    int slot;
    const char* path;
    int32_t op;
    const char* status;
  } cases[] = {{0, "", CARD_OP_SAVE, "Memory Card 1 saved. Backups verified."},
               {0, "/cards/new.mcd", CARD_OP_SAVE_AS, "Memory Card 1 saved. Backups verified."},
               {1, "", CARD_OP_SAVE, "Memory Card 2 saved. Backups verified."}};
  // An empty path means the card's own file and sends CARD_OP_SAVE; a given path sends
  // CARD_OP_SAVE_AS. The status text counts cards from 1, so slot 1 reads as Memory Card 2.
  for (const Case& c : cases) {
    fake_.sent.clear();
    EXPECT_TRUE(cm::save_card(c.slot, c.path));
    ASSERT_EQ(fake_.sent.size(), 1u);
    EXPECT_EQ(fake_.sent[0].request.operation, c.op) << c.path;
    EXPECT_EQ(fake_.sent[0].request.confirmed, 1u);
    EXPECT_EQ(fake_.sent[0].path, c.path);
    EXPECT_EQ(cm::state().status, c.status);
  }
  fake_.refusal = "Backup folder missing";
  // save_card turns the thrown refusal into a false result and a status text, so its callers need
  // no try block.
  EXPECT_FALSE(cm::save_card(0, ""));
  EXPECT_EQ(cm::state().status, "Backup folder missing");
}

TEST_F(CardManager, CopyToAnEmptySlotOpensItFirstAndCopiesOnlyAfterTheOpen) {
  for (int ending = 0; ending < 3; ++ending) {  // 0 chosen, 1 cancelled, 2 open refused
    fake_.load(0, "/cards/one.mcd", 3, 100);
    fake_.empty(1);
    // The loads above changed only the fake. This refresh brings both drafts in line, so that slot
    // 1 counts as empty when the copy is asked for.
    card_service_run(CARD_OP_DISCARD, 0, 0, 0, "", true);
    fake_.sent.clear();
    draft(0).selected = 2;
    cm::copy_selected(nullptr, 0);
    EXPECT_TRUE(fake_.sent.empty()) << "nothing is sent before the choice";
    PendingCardSelection sel = take_card_file_selection();
    ASSERT_TRUE(sel.pending);
    // The kinds met in these tests are 0 to open a card, 1 to save as, 2 to import and 3 to
    // export.
    EXPECT_EQ(sel.kind, 0);
    if (ending == 1) continue;  // the choice is dropped: the continuation never runs
    fake_.load(1, "/cards/picked.mcd", 0, 300);
    fake_.cards[0].view.token = 150;  // the open changes the source's token too
    if (ending == 2) fake_.refusal = "Not a memory card";
    sel.continuation("/cards/picked.mcd");
    if (ending == 2) {
      // The fake records a request even when it refuses it, so the single entry is the open, and
      // the copy must not follow it.
      ASSERT_EQ(fake_.sent.size(), 1u);
      EXPECT_EQ(cm::state().status, "Not a memory card");
      EXPECT_EQ(cm::state().pending.kind, (uint32_t)cm::PENDING_OPEN) << "the request stays";
      continue;
    }
    ASSERT_EQ(fake_.sent.size(), 2u);
    EXPECT_EQ(fake_.sent[0].request.operation, CARD_OP_OPEN);
    EXPECT_EQ(fake_.sent[0].request.slot, 1);
    EXPECT_EQ(fake_.sent[0].path, "/cards/picked.mcd");
    EXPECT_EQ(fake_.sent[1].request.operation, CARD_OP_COPY);
    EXPECT_EQ(fake_.sent[1].request.slot, 0);
    EXPECT_EQ(fake_.sent[1].request.target_slot, 1);
    EXPECT_EQ(fake_.sent[1].request.save_index, 2u);
    // By now the source card reports 150. A copy that read the token after the open would send
    // that instead.
    EXPECT_EQ(fake_.sent[1].request.token, 100) << "the token taken at the copy request";
    EXPECT_EQ(cm::state().status, "Save copied to the other card draft. Use Save Card to write it.");
    EXPECT_EQ(cm::state().pending.kind, (uint32_t)cm::PENDING_NONE);
  }
}

TEST_F(CardManager, CopyAndDeleteTakeTheirTokensWhenAsked) {
  draft(1).selected = 1;
  cm::copy_selected(nullptr, 1);
  ASSERT_EQ(fake_.sent.size(), 1u);
  EXPECT_EQ(fake_.sent[0].request.token, 200);
  // The target is the other slot, 1 - 1 = 0. That slot holds a card, so the copy goes out at once
  // with no file choice.
  EXPECT_EQ(fake_.sent[0].request.target_slot, 0);
  draft(0).selected = 5;  // beyond the saves: nothing
  cm::copy_selected(nullptr, 0);
  cm::request_delete(0);
  // Still the one copy from before: a selection of 5 on a card with three saves sends nothing and
  // opens no confirmation.
  EXPECT_EQ(fake_.sent.size(), 1u);
  EXPECT_FALSE(cm::state().delete_confirm.requested);
  draft(0).selected = 1;
  cm::request_delete(0);
  const auto& d = cm::state().delete_confirm;
  EXPECT_TRUE(d.requested);
  // The confirmation keeps the token, index and name as they were at the request, so the prompt
  // refers to the save the user picked.
  EXPECT_EQ(d.token, 100);
  EXPECT_EQ(d.save_index, 1);
  EXPECT_EQ(d.file_name, "SAVE1");
  // Export keeps the token of its request even when the draft changes before the choice.
  cm::request_export(0);
  PendingCardSelection sel = take_card_file_selection();
  ASSERT_TRUE(sel.pending);
  EXPECT_EQ(sel.kind, 3);
  // The suggested path joins the folder of the card's own file, the save's file name and the .mcs
  // ending.
  EXPECT_EQ(sel.path, "/cards/SAVE1.mcs");
  // Stands for a draft that changes while the file dialog is up; the export below must still send
  // 100.
  draft(0).token = 999;
  sel.continuation("/out/save.mcs");
  EXPECT_EQ(fake_.sent.back().request.operation, CARD_OP_EXPORT);
  EXPECT_EQ(fake_.sent.back().request.token, 100);
  EXPECT_EQ(cm::state().status, "MCS exported. No card changed and no backup created.");
  cm::request_import(1);
  sel = take_card_file_selection();
  EXPECT_EQ(sel.kind, 2);
  EXPECT_EQ(sel.path, "/cards");
  fake_.refusal = "Card is full";
  sel.continuation("/in/a.mcs");
  EXPECT_EQ(cm::state().status, "Card is full");
  sel = PendingCardSelection{};
  // A refusal answers one request and is then used up, so the same import now succeeds without
  // clearing it.
  cm::request_import(1);
  take_card_file_selection().continuation("/in/a.mcs");
  EXPECT_EQ(fake_.sent.back().request.token, 200);
  EXPECT_EQ(cm::state().status, "Save imported into the draft. Use Save Card to write changes.");
}

TEST_F(CardManager, AFailedOpenOfAnEmptySlotShowsTheReasonThereAndKeepsThePath) {
  fake_.empty(1);
  card_service_run(CARD_OP_DISCARD, 0, 0, 0, "", true);
  fake_.refusal = "Unreadable card file";
  cm::request_open(1, nullptr);
  take_card_file_selection().continuation("/cards/bad.mcd");
  EXPECT_EQ(cm::state().status, "Unreadable card file");
  // An empty slot has no card to show, so its pane takes the reason and the path that failed.
  EXPECT_EQ(draft(1).unavailable, "Unreadable card file");
  EXPECT_EQ(draft(1).path, "/cards/bad.mcd");
  EXPECT_EQ(cm::state().pending.kind, (uint32_t)cm::PENDING_OPEN);
  // A loaded slot keeps its own path and pane.
  fake_.refusal = "Unreadable card file";
  cm::request_open(0, nullptr);
  take_card_file_selection().continuation("/cards/bad.mcd");
  EXPECT_EQ(draft(0).path, "/cards/one.mcd");
  EXPECT_EQ(draft(0).unavailable, "");
  // A dirty slot waits for the prompt instead of opening over its changes.
  cm::state().pending = {};
  fake_.cards[0].view.unsaved = 1;
  // The request names slot 1, but its refresh covers both slots and so carries slot 0's unsaved
  // flag into its draft.
  card_service_run(CARD_OP_DISCARD, 1, 0, 0, "", true);
  fake_.sent.clear();
  cm::request_open(0, nullptr);
  take_card_file_selection().continuation("/cards/other.mcd");
  // The chosen path is held in the pending request. Sending the open now would replace the draft
  // and lose its unsaved changes.
  EXPECT_TRUE(fake_.sent.empty());
  EXPECT_EQ(cm::state().pending.kind, (uint32_t)cm::PENDING_OPEN);
  // A second choice while one waits is refused into the status text.
  cm::request_import(0);
  cm::request_import(1);
  EXPECT_EQ(cm::state().status, "A file selection is already pending");
}

TEST_F(CardManager, ClosingAsksAboutTheFirstDirtyCard) {
  struct Case {
    bool dirty0, dirty1;
    uint32_t kind;
    bool closes;
    int slot;
  } cases[] = {{false, true, cm::PENDING_CLOSE, false, 1},
               {true, true, cm::PENDING_CLOSE, false, 0},
               {true, false, cm::PENDING_CLOSE_QUIT, false, 0},
               {false, false, cm::PENDING_CLOSE, true, 0},
               {false, false, cm::PENDING_CLOSE_QUIT, true, 0}};
  for (const Case& c : cases) {
    // A case that closes leaves the manager shut, and a quit also sets closed_for_quit, so both
    // are put back before each case.
    cm::state().open = true;
    cm::state().closed_for_quit = false;
    draft(0).unsaved = c.dirty0;
    draft(1).unsaved = c.dirty1;
    cm::state().pending = {};
    cm::state().pending.kind = c.kind;
    // Starts at the wrong slot, so the check below passes only if run_pending itself finds the
    // dirty card. With both cards dirty, slot 0 comes first.
    cm::state().pending.slot = 1 - c.slot;
    cm::run_pending();
    EXPECT_EQ(!cm::state().open, c.closes);
    if (!c.closes) {
      EXPECT_EQ(cm::state().pending.slot, c.slot) << c.dirty0 << c.dirty1;
      EXPECT_EQ(cm::state().pending.kind, c.kind) << "the request stays";
    } else {
      EXPECT_EQ(cm::state().pending.kind, (uint32_t)cm::PENDING_NONE);
      // Both kinds shut the manager, but only the quit kind may also tell the run loop to close
      // the launcher.
      EXPECT_EQ(cm::state().closed_for_quit, c.kind == cm::PENDING_CLOSE_QUIT);
    }
  }
}

TEST_F(CardManager, TheRunLoopsQuitClosesOnlyOnceTheDraftsAreClean) {
  draft(1).unsaved = true;
  EXPECT_TRUE(cm::has_pending_work());
  // This overload files the quit request itself; the call without an argument further down resumes
  // whatever request is pending.
  cm::run_pending(nullptr);  // the loop's quit with a dirty draft
  EXPECT_FALSE(cm::close_confirmed());
  EXPECT_EQ(cm::state().pending.kind, (uint32_t)cm::PENDING_CLOSE_QUIT);
  EXPECT_EQ(cm::state().pending.slot, 1);
  draft(1).unsaved = false;  // the prompt's discard
  // The quit request is still pending here, so the answer follows the drafts' unsaved changes and
  // not the request.
  EXPECT_FALSE(cm::has_pending_work());
  cm::run_pending();
  EXPECT_TRUE(cm::close_confirmed()) << "the loop then closes the launcher";
  EXPECT_FALSE(cm::state().open);
  // A choice waiting after the frame is refused, as the run loop answers
  // it: this platform has no card file service.
  cm::request_import(0);
  // With no service to ask, the waiting choice is used up and the reason goes to the given status
  // function; the continuation does not run.
  serve_card_file_selection(nullptr, cm::set_status);
  EXPECT_EQ(cm::state().status, "No writable card service is available on this platform.");
  EXPECT_FALSE(take_card_file_selection().pending);
  cm::reset();
  EXPECT_FALSE(cm::close_confirmed());
}

TEST_F(CardManager, SaveAsAndContinueSavesThenGoesOnWithThePendingClose) {
  draft(0).unsaved = true;
  cm::state().pending.kind = cm::PENDING_CLOSE;
  // Saving alone would leave the close request waiting; this call makes the continuation save and
  // then run that request.
  cm::request_save_as_and_continue(0);
  PendingCardSelection sel = take_card_file_selection();
  EXPECT_EQ(sel.kind, 1);
  EXPECT_EQ(sel.path, "/cards/one.mcd");
  sel.continuation("/cards/copy.mcd");  // the service's refresh reports the draft clean
  EXPECT_EQ(fake_.sent[0].request.operation, CARD_OP_SAVE_AS);
  // The fake never had slot 0 marked unsaved, so the refresh after the save clears the flag set by
  // hand above, and the close goes through within the same continuation.
  EXPECT_FALSE(cm::state().open);
  // Closing the manager keeps the service attached, so a backup folder chosen afterwards still
  // reaches it.
  cm::backup_folder_completion(1)("/backups/two");
  EXPECT_EQ(fake_.sent.back().request.operation, CARD_OP_SECONDARY_BACKUP);
  EXPECT_EQ(fake_.sent.back().path, "/backups/two");
}

}  // namespace
