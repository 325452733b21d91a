/*
 * Drives the launcher's save import and custom content import through a real model, with fake
 * providers plugged in by pointer, and checks the state, messages and return values that result. A
 * test shapes a fake's answers, calls a launcher function, then reads the model. Save imports go
 * from preview through review and file selection to confirmation, and the tests clear the pending
 * state by hand where the run loop would do so. Content imports move when the model polls the
 * fake's status, and their reviews end in a submit or a cancel.
 */
#include "launcher/model/save_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/model/identity.h"
#include "tests/launcher/fakes/fake_content.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/launcher_media_test_util.h"

namespace {

// The model holds pointers into images_ and saves_, so the fakes must live as long as it is in
// use. Source numbers in these tests are image indices: SetUp adds two images, which makes 0 and 1
// valid and 2 the first one out of range.
class SaveImport : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = new_model();
    m_->system = launcher_system_profile("psx");
    m_->cfg_writes_forbidden = 1;
    images_.add("Disc", "/d/disc.cue", true, true);
    images_.add("Extra", "/d/extra.bin", false, false);
    m_->game_image_provider = &images_.provider;
    m_->save_import_provider = &saves_.table;
  }
  ModelPtr m_;
  FakeGameImages images_;
  FakeSaveImports saves_;
};

TEST_F(SaveImport, TheSourceIsChecked) {
  SaveImportInfo info;
  // A row names one way to damage the listing and says whether the result still counts as valid.
  // The lambdas capture nothing, so they convert to the plain function pointer in spoil.
  struct Case {
    const char* name;
    void (*spoil)(FakeSaveImports&);
    bool valid;
  } cases[] = {
      {"a list", [](FakeSaveImports&) {}, true},
      {"a repeated id", [](FakeSaveImports& s) { s.files[1].id = s.files[0].id; }, false},
      {"id 0", [](FakeSaveImports& s) { s.files[0].id = 0; }, false},
      {"a name without end", [](FakeSaveImports& s) { std::memset(s.files[0].name, 'n', sizeof s.files[0].name); },
       false},
      {"kind 4", [](FakeSaveImports& s) { s.info.kind = 4; }, false},
      {"a list without a path", [](FakeSaveImports& s) { s.info.path[0] = 0; }, false},
      {"a path kind without a path", [](FakeSaveImports& s) { s.info.kind = 0, s.info.path[0] = 0; }, true},
      {"not available", [](FakeSaveImports& s) { s.info.available = 0; }, false},
  };
  for (const Case& c : cases) {
    // Listing again before each spoil restores ids 1 and 2. The repeated id case, for example,
    // turns 1, 2 into 1, 1 whatever the earlier rows did to the files.
    saves_.list("/saves/memcard.mcr", {{1, true}, {2, true}});
    c.spoil(saves_);
    EXPECT_EQ(launcher_get_save_import_info(m_.get(), 0, &info), c.valid) << c.name;
  }
  saves_.list("/saves/memcard.mcr", {{1, true}});
  EXPECT_FALSE(launcher_get_save_import_info(m_.get(), 2, &info));  // beyond the images
  // Index 0 was accepted in the first row; a provider table without its import callback is refused
  // as a whole.
  saves_.table.import_file = nullptr;
  EXPECT_FALSE(launcher_get_save_import_info(m_.get(), 0, &info));
}

TEST_F(SaveImport, ReviewRoundTrip) {
  saves_.list("/saves/memcard.mcr", {{4, true}, {7, true}, {9, false}});
  launcher_preview_save_import(m_.get(), 1, "/saves/memcard.mcr");
  EXPECT_EQ(m_->save_import_state, 1);
  EXPECT_EQ(m_->save_import_source, 1);
  EXPECT_EQ(m_->save_import_has_path, 1);
  m_->save_import_state = 0;  // the run loop took the preview
  EXPECT_TRUE(launcher_review_save_import(m_.get(), 1));
  EXPECT_EQ(m_->save_import_awaiting_choice, 1);
  EXPECT_EQ(m_->save_import_file_id, 0);
  EXPECT_FALSE(launcher_confirm_save_import(m_.get(), 1));  // nothing chosen yet
  // Id 9 is listed but not enabled, so being in the list is not enough to be selectable.
  EXPECT_FALSE(launcher_select_save_import_file(m_.get(), 1, 9));  // disabled
  EXPECT_TRUE(launcher_select_save_import_file(m_.get(), 1, 7));
  EXPECT_EQ(m_->save_import_file_id, 7);
  // The index into save_import_choices is the source, not the file's place in the list. The chosen
  // id is stored twice: here per source, and in save_import_file_id for the review in progress.
  EXPECT_EQ(m_->save_import_choices[1], 7);
  // The refusal must leave the review and its choice untouched, because the confirm for source 1
  // right after it has to succeed.
  EXPECT_FALSE(launcher_confirm_save_import(m_.get(), 0));  // another source
  EXPECT_TRUE(launcher_confirm_save_import(m_.get(), 1));
  EXPECT_EQ(m_->save_import_state, 2);
  EXPECT_EQ(m_->save_import_awaiting_choice, 0);
  // A pending request refuses a new preview.
  launcher_preview_save_import(m_.get(), 0, "/saves/other.mcr");
  EXPECT_STREQ(m_->save_import_path, "/saves/memcard.mcr");
}

TEST_F(SaveImport, PreviewRefusals) {
  saves_.list("/saves/memcard.mcr", {{1, true}});
  struct Case {
    const char* name;
    void (*spoil)(LauncherModel*);
  } cases[] = {
      {"in game", [](LauncherModel* m) { m->ingame_mode = 1; }},
      {"a job runs", [](LauncherModel* m) { m->job_running = 1; }},
      {"play requested", [](LauncherModel* m) { m->launch_state = 1; }},
  };
  for (const Case& c : cases) {
    // The flags are reset before each case so that exactly one of the three blocks the preview.
    m_->ingame_mode = m_->job_running = 0;
    m_->launch_state = 0;
    c.spoil(m_.get());
    launcher_preview_save_import(m_.get(), 0, "/saves/a.mcr");
    EXPECT_EQ(m_->save_import_state, 0) << c.name;
    EXPECT_FALSE(launcher_review_save_import(m_.get(), 0)) << c.name;
  }
  m_->ingame_mode = m_->job_running = 0;
  m_->launch_state = 0;
  // A string of LAUNCHER_IMAGE_PATH characters needs one more byte for its terminator, so it is
  // the shortest that cannot fit a buffer of that size.
  const std::string too_long(LAUNCHER_IMAGE_PATH, 'p');
  launcher_preview_save_import(m_.get(), 1, too_long.c_str());
  EXPECT_EQ(m_->save_import_state, 0);
  // The refused preview still records its source, so the message belongs to image 1, while the
  // path is left empty rather than cut short.
  EXPECT_EQ(m_->save_import_source, 1);
  EXPECT_STREQ(m_->save_import_message, "The save path is too long.");
  EXPECT_STREQ(m_->save_import_path, "");
}

// File 3 is disabled, which leaves 5 as the sole candidate. Choosing it automatically does not
// confirm it: the review still waits, and a separate confirm is needed.
TEST_F(SaveImport, ASingleEnabledFileIsChosenWithoutAsking) {
  saves_.list("/saves/memcard.mcr", {{3, false}, {5, true}});
  launcher_preview_save_import(m_.get(), 0, "/saves/memcard.mcr");
  m_->save_import_state = 0;
  launcher_auto_choose_save_file(m_.get(), 0, true);
  EXPECT_EQ(m_->save_import_choices[0], 5);
  EXPECT_EQ(m_->save_import_awaiting_choice, 1);
  EXPECT_EQ(m_->save_import_file_id, 5);
  EXPECT_TRUE(launcher_confirm_save_import(m_.get(), 0));
  // Two enabled files wait for the user.
  saves_.list("/saves/memcard.mcr", {{3, true}, {5, true}});
  m_->save_import_state = 0;
  // The first half left 5 here, and 5 is enabled in the new list too. Without this reset the final
  // check for 0 could not tell an old choice from a new one.
  m_->save_import_choices[0] = 0;
  launcher_auto_choose_save_file(m_.get(), 0, true);
  EXPECT_EQ(m_->save_import_choices[0], 0);
}

class ContentImport : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = new_model();
    m_->system = launcher_system_profile("psx");
    m_->cfg_writes_forbidden = 1;
    m_->content_provider = &content_.table;
  }
  // Runs before the members are destroyed, so the review is released while the fake provider still
  // exists. Members go in reverse order, content_ before m_.
  void TearDown() override { launcher_release_content_review(m_.get()); }
  // Changing the fake alone does not update the model; the poll carries the new status over.
  void status(int32_t state, int32_t progress = -1) {
    content_.status.state = state;
    content_.status.progress = progress;
    launcher_poll_content_import(m_.get());
  }
  ModelPtr m_;
  FakeContent content_;
};

TEST_F(ContentImport, StatusIsClampedAndCheckedOnEachPoll) {
  status(1, 250);
  EXPECT_EQ(m_->content_status.progress, 100);
  EXPECT_EQ(m_->content_import_state, 1);
  EXPECT_TRUE(launcher_content_import_busy(m_.get()));
  status(5);
  EXPECT_STREQ(m_->content_message, "The importer returned an unknown status.");
  // An unknown state 5 is reported but not stored, so the model keeps state 1 from the previous
  // poll.
  EXPECT_EQ(m_->content_status.state, 1);
  // The provider's own error text takes precedence over the launcher's general message.
  content_.error = "importer crashed";
  status(5);
  EXPECT_STREQ(m_->content_message, "importer crashed");
  content_.error.clear();
  content_.status_answer = 0;
  launcher_poll_content_import(m_.get());
  EXPECT_STREQ(m_->content_message, "Could not read import status.");
}

TEST_F(ContentImport, ReviewsLoadOrRefuse) {
  struct Case {
    const char* name;
    std::vector<RecompLauncherCCustomContentReviewField> fields;
    // A count other than -1 makes the fake claim that many fields without supplying them, as the
    // row with 257 does. In field(), the second argument is the kind and the third the number of
    // choices, so kind 1 with 0 choices is refused.
    int32_t count;  // -1: the fields' number
    bool ready;
    const char* message;
  } cases[] = {
      {"none", {}, -1, true, ""},
      {"two", {FakeContent::field("name"), FakeContent::field("track", 1, 3)}, -1, true, ""},
      {"257", {}, 257, false, "Too many import details to review. Cancel and try again."},
      {"a repeated key", {FakeContent::field("a"), FakeContent::field("a")}, -1, false,
       "Some import details could not be loaded. Cancel and try again."},
      {"a choice without choices", {FakeContent::field("a", 1, 0)}, -1, false,
       "Some import details could not be loaded. Cancel and try again."},
      {"an empty key", {FakeContent::field("")}, -1, false,
       "Some import details could not be loaded. Cancel and try again."},
      {"kind 3", {FakeContent::field("a", 3)}, -1, false,
       "Some import details could not be loaded. Cancel and try again."},
  };
  for (const Case& c : cases) {
    content_.review = c.fields;
    content_.review_count = c.count;
    m_->content_message[0] = 0;
    // Going back to state 0 first makes each case enter the review anew instead of repeating the
    // state 4 of the case before.
    status(0);
    status(4);
    EXPECT_EQ(m_->content_review_ready, c.ready) << c.name;
    EXPECT_STREQ(m_->content_message, c.message) << c.name;
    if (c.ready) {
      EXPECT_EQ(m_->content_review_count, (int32_t)c.fields.size()) << c.name;
    }
  }
}

TEST_F(ContentImport, SubmitAndCancel) {
  content_.review = {FakeContent::field("name"), FakeContent::field("pack")};
  status(4);
  ASSERT_EQ(m_->content_review_ready, 1);
  content_.submit_answer = 0;
  EXPECT_FALSE(launcher_submit_content_review(m_.get()));
  EXPECT_STREQ(m_->content_message, "Check the details below and try again.");
  content_.error = "The pack name is taken.";
  EXPECT_FALSE(launcher_submit_content_review(m_.get()));
  EXPECT_STREQ(m_->content_message, "The pack name is taken.");
  content_.error.clear();
  content_.submit_answer = 1;
  EXPECT_TRUE(launcher_submit_content_review(m_.get()));
  // Nothing was edited, so each field goes out with its default value, in review order. Exactly
  // two entries are expected even though two submits failed before.
  EXPECT_EQ(content_.submitted, (std::vector<std::string>{"name=name-default", "pack=pack-default"}));
  // No poll happens between the submit and this check, and the fake still reports 4: the submit
  // itself moves the model to state 1 and drops the fields.
  EXPECT_EQ(m_->content_status.state, 1);
  EXPECT_STREQ(m_->content_status.text, "Importing...");
  EXPECT_EQ(m_->content_review_fields, nullptr);

  status(4);
  content_.cancel_answer = 0;
  EXPECT_FALSE(launcher_cancel_content_review(m_.get()));
  EXPECT_STREQ(m_->content_message, "This import could not be cancelled. Please try again.");
  content_.error = "Busy writing files.";
  EXPECT_FALSE(launcher_cancel_content_review(m_.get()));
  EXPECT_STREQ(m_->content_message, "Busy writing files.");
  // The error text is still set here, so a successful answer must win over it.
  content_.cancel_answer = 1;
  EXPECT_TRUE(launcher_cancel_content_review(m_.get()));
  EXPECT_EQ(m_->content_status.state, 0);
  EXPECT_EQ(m_->content_status.progress, -1);
  EXPECT_EQ(m_->content_review_ready, 0);
}

TEST_F(ContentImport, StartingAnImport) {
  RecompLauncherCCustomContentType needs_file{}, no_path{};
  std::strcpy(needs_file.id, "music");
  std::strcpy(no_path.id, "rescan");
  no_path.no_path = 1;
  content_.types = {needs_file, no_path};
  EXPECT_FALSE(launcher_start_content_import(m_.get(), "music", "", nullptr));
  EXPECT_STREQ(m_->content_message, "Choose a supported file or folder to import.");
  // The missing path is caught before the provider is called. The type "rescan" sets no_path, so
  // the same empty path is accepted for it.
  EXPECT_TRUE(content_.calls.empty());
  EXPECT_TRUE(launcher_start_content_import(m_.get(), "rescan", "", nullptr));
  EXPECT_EQ(content_.calls.back(), "start rescan|||");
  EXPECT_EQ(m_->content_status.state, 1);
  EXPECT_STREQ(m_->content_status.text, "Importing custom content...");
  // While it runs, or waits for its review, a second start is refused.
  content_.status.state = 1;
  EXPECT_FALSE(launcher_start_content_import(m_.get(), "music", "/m/pack.zip", "Pack"));
  EXPECT_STREQ(m_->content_message, "Wait for the current import to finish.");
  // The fake changes without a poll, yet the message differs from the one for state 1, so a start
  // must look at the provider's current status.
  content_.status.state = 4;
  EXPECT_FALSE(launcher_start_content_import(m_.get(), "music", "/m/pack.zip", "Pack"));
  EXPECT_STREQ(m_->content_message, "Complete or cancel the content review first.");
  content_.status.state = 3;
  content_.start_answer = 0;
  content_.error = "Unsupported archive.";
  EXPECT_FALSE(launcher_start_content_import(m_.get(), "music", "/m/pack.zip", "Pack"));
  EXPECT_STREQ(m_->content_message, "Unsupported archive.");
  // The failed start is logged too, which shows that state 3 does not block the call and that path
  // and name arrive unchanged.
  EXPECT_EQ(content_.calls.back(), "start music|/m/pack.zip||Pack");
}

TEST_F(ContentImport, AFinishedImportSetsTheImageEvenWhenLocked) {
  m_->image_locked = 1;
  launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "/d/old.cue");
  content_.finished_image = "/d/imported.cue";
  status(1);
  // The image is replaced on the step from running to finished. The lock does not stop this, and
  // it must still be set afterwards.
  status(2);
  EXPECT_STREQ(m_->game_image_path, "/d/imported.cue");
  EXPECT_EQ(m_->image_locked, 1);
}

TEST_F(ContentImport, OpenFolderAndMessages) {
  EXPECT_TRUE(launcher_open_content_folder(m_.get(), nullptr));
  EXPECT_EQ(content_.calls.back(), "open ");
  content_.open_answer = 0;
  EXPECT_FALSE(launcher_open_content_folder(m_.get(), "music"));
  EXPECT_STREQ(m_->content_message, "The content folder could not be opened.");
  // Releasing with a null model must do nothing harmful.
  launcher_release_content_review(nullptr);
}

TEST_F(ContentImport, SoundtrackPacksComeTerminated) {
  LauncherSoundtrackProvider packs{};
  // The callback fills both arrays to the last byte with no terminator, and reports success for
  // index 0 alone.
  packs.get = +[](void*, int32_t i, LauncherSoundtrackPack* out) -> int32_t {
    std::memset(out->id, 'i', sizeof out->id);
    std::memset(out->name, 'n', sizeof out->name);
    return i == 0;
  };
  LauncherSoundtrackPack pack;
  EXPECT_FALSE(launcher_get_soundtrack(m_.get(), 0, &pack));
  m_->soundtrack_provider = &packs;
  // An assertion that ends the test on failure, because strlen below needs a filled and terminated
  // pack.
  ASSERT_TRUE(launcher_get_soundtrack(m_.get(), 0, &pack));
  EXPECT_EQ(std::strlen(pack.id), 95u);
  EXPECT_EQ(std::strlen(pack.name), 127u);
  // The callback writes to the pack for index 1 as well, but its return value of 0 decides the
  // result.
  EXPECT_FALSE(launcher_get_soundtrack(m_.get(), 1, &pack));
}

}  // namespace
