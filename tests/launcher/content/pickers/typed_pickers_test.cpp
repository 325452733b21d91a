// The typed pickers: the requests they build and what their continuations
// hand to the model. The built-in browser is forced, so every request lands
// in its state record.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/pickers/typed_pickers.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/save_import.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "launcher/pages/completions.h"
#include "launcher/ui/entry_points.h"
#include "tests/launcher/content/pickers/fake_pickers.h"
#include "tests/launcher/fakes/fake_content.h"

namespace {

// Every test starts from a zeroed model with the "snes" profile and a folder holding an image, a
// cue sheet and a subfolder. HOME points at that folder too.
class TypedPickers : public FakePickers {
 protected:
  void SetUp() override {
    FakePickers::SetUp();
    setenv("QUORVEX_BUILTIN_FILE_PICKER", "1", 1);
    setenv("HOME", dir_.c_str(), 1);
    // calloc makes the text fields start as empty strings without a constructor running, so the
    // record has to be released with std::free, as TearDown does.
    m_ = static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)));
    m_->system = launcher_system_profile("snes");
    write(path("game.sfc"), "rom");
    write(path("hint.cue"), "cue");
    std::filesystem::create_directory(path("folder"));
  }
  void TearDown() override {
    // The browser record and the published jobs are global and outlive a test. A published job is
    // a local of the test body, already gone when TearDown runs, so its pointer is dropped here.
    // The record is reset before the model is freed, because a continuation in it may refer to the
    // model.
    builtin_browser_state() = BuiltinBrowserState{};
    launcher_publish_jobs(nullptr, nullptr);
    std::free(m_);
    FakePickers::TearDown();
  }
  LauncherModel* m_ = nullptr;
};

TEST_F(TypedPickers, TheGameFileRequestFields) {
  // The null in the middle is a hole to be skipped, not an end mark: a count of 3 yields two
  // patterns, while a count of 2 reaches only "*.sfc".
  const char* list[] = {"*.sfc", nullptr, "*.smc"};
  struct Row {
    const char* title;
    const char* const* patterns;
    int count;
    const char* label;
    std::string want_title;
    std::vector<std::string> want_patterns;
    std::string want_label;
  };
  // A null title and an empty one both give the default title. A count of 0, a negative count or a
  // null list gives no patterns, and the label is kept in those cases.
  const Row rows[] = {
      {nullptr, list, 3, "SNES ROM", "Select game file", {"*.sfc", "*.smc"}, "SNES ROM"},
      {"", list, 2, nullptr, "Select game file", {"*.sfc"}, ""},
      {"Pick", list, 0, "Only a label", "Pick", {}, "Only a label"},
      {"Pick", list, -2, nullptr, "Pick", {}, ""},
      {"Pick", nullptr, 3, "L", "Pick", {}, "L"},
  };
  for (const Row& r : rows) {
    const FilePickerRequest q = make_game_file_picker_request(m_, r.title, r.patterns, r.count, r.label, true);
    EXPECT_EQ(q.kind, FILE_PICKER_OPEN);
    EXPECT_EQ(q.title, r.want_title);
    EXPECT_EQ(q.patterns, r.want_patterns) << r.want_title << r.count;
    EXPECT_EQ(q.filter_label, r.want_label);
    EXPECT_TRUE(q.inline_in_wizard);
    // The builder only describes the dialog; it attaches no continuation.
    EXPECT_FALSE(q.on_result);
  }
}

TEST_F(TypedPickers, TheStartPathIsAnExistingImageElseTheDiscHint) {
  struct Row {
    std::string image;
    std::string hint;  // empty: unset
    std::string start;
  };
  // Existing is not enough: "folder" is there in two image rows and one hint row, and is passed
  // over each time because it is a directory. With neither a usable image nor a usable hint the
  // start path is empty.
  const Row rows[] = {
      {path("game.sfc"), path("hint.cue"), path("game.sfc")},
      {path("folder"), "", ""},
      {path("folder"), path("hint.cue"), path("hint.cue")},
      {path("gone.sfc"), path("hint.cue"), path("hint.cue")},
      {"", path("folder"), ""},
      {"", path("gone.cue"), ""},
  };
  for (const Row& r : rows) {
    std::snprintf(m_->game_image_path, sizeof m_->game_image_path, "%s", r.image.c_str());
    // The environment belongs to the whole process, so each row must set or clear the hint.
    // Without the unsetenv, the second row would still see hint.cue from the first and start there
    // instead of at "".
    if (!r.hint.empty()) setenv("RECOMP_DISC_HINT", r.hint.c_str(), 1); else unsetenv("RECOMP_DISC_HINT");
    EXPECT_EQ(game_file_start_path(m_), r.start) << r.image << " " << r.hint;
  }
  unsetenv("RECOMP_DISC_HINT");
  EXPECT_EQ(game_file_start_path(nullptr), "");
}

TEST_F(TypedPickers, TheSystemRomPickerAndTheChosenImage) {
  // An empty word falls back to "ROM" in the title.
  m_->media_word = "";
  request_system_rom_picker(m_);
  // The record is one global object, so this reference also shows what the second request below
  // writes.
  BuiltinBrowserState& s = builtin_browser_state();
  EXPECT_STREQ(s.title, "Select ROM");
  EXPECT_EQ(s.patterns, (std::vector<std::string>{"*.sfc", "*.smc", "*.fig", "*.swc"}));
  EXPECT_EQ(s.filter, "SNES ROM (.sfc .smc .fig .swc)");  // the label's own list, once
  const std::string noun(70, 'n');
  // The model holds only a pointer to the word, so noun must stay alive while requests still read
  // it.
  m_->media_word = noun.c_str();
  request_system_rom_picker(m_);
  // "Select " takes 7 of the 63 characters, which leaves 56 of the noun's 70.
  EXPECT_EQ(std::string(s.title), "Select " + noun.substr(0, 56)) << "63 characters in all";
  // Finishing with a path runs the continuation of the latest request, which stores the path and
  // marks the image as chosen.
  builtin_browser_finish(path("game.sfc").c_str());
  EXPECT_TRUE(m_->game_image_chosen);
  EXPECT_STREQ(m_->game_image_path, path("game.sfc").c_str());
}

TEST_F(TypedPickers, DiscSlotTitlesAndThePatchPicker) {
  struct Row {
    size_t label_length;
    size_t title_length;
  };
  // "Select " is 7 characters and the list of endings with its space and brackets is 22. A label
  // of 3 gives 32, one of 66 gives exactly 95, and one of 80 would give 109 and is cut to 95.
  for (const Row& r : {Row{66, 95}, Row{80, 95}, Row{3, 32}}) {
    const std::string label(r.label_length, 'd');
    request_setup_disc_slot_picker(m_, 0, label.c_str());
    const BuiltinBrowserState& s = builtin_browser_state();
    EXPECT_EQ(std::strlen(s.title), r.title_length) << r.label_length;
    // rfind from position 0 tests for a prefix. With the label of 80 the cut falls in the list of
    // endings, so the label itself survives whole.
    EXPECT_EQ(std::string(s.title).rfind("Select " + label.substr(0, 88), 0), 0u);
    EXPECT_TRUE(s.inline_shown);
    // The filter accepts six endings although the title names four.
    EXPECT_EQ(s.patterns, (std::vector<std::string>{"*.cue", "*.bin", "*.img", "*.iso", "*.car", "*.chd"}));
  }
  EXPECT_STREQ(builtin_browser_state().title, "Select ddd (.cue/.bin/.car/.chd)");

  // The disc hint would be a game picker's start file; the patch picker has none.
  setenv("RECOMP_DISC_HINT", path("hint.cue").c_str(), 1);
  // This request proves that the hint is in force, so the empty file name of the patch picker
  // further down means that it ignores the hint.
  request_setup_disc_slot_picker(m_, 0, "Disc 1");
  EXPECT_EQ(std::string(builtin_browser_state().file_name), path("hint.cue"));
  m_->rom_patch_offered = 1;
  request_rom_patch_picker(m_);
  const BuiltinBrowserState& p = builtin_browser_state();
  EXPECT_STREQ(p.title, "Select ROM patch");
  EXPECT_STREQ(p.file_name, "");
  EXPECT_EQ(p.filter, "ROM patches (.ips, .ips32, .bps)");
  // A null path stands for a cancel.
  builtin_browser_finish(nullptr);
  EXPECT_STREQ(m_->settings.rom_patch_path, "") << "a cancel changes nothing";
  request_rom_patch_picker(m_);
  builtin_browser_finish("/patches/fix.ips");
  EXPECT_STREQ(m_->settings.rom_patch_path, "/patches/fix.ips");
  // Choosing a patch also switches it on.
  EXPECT_EQ(m_->settings.rom_patch_enabled, 1);
}

// A host that lists a primary image and a further one.
int32_t two_images(void*) { return 2; }
// Index 0 is the primary image and gets no path, patterns or label of its own; index 1 gets all
// three but no name. The return value is 1 for every index, so it is not this callback that turns
// index 5 away in the test below. The pattern array is static because the entry keeps a pointer to
// it after the return.
int32_t image_entry(void* user, int32_t index, GameImageEntry* e) {
  static const char* const kOwn[] = {"*.bin"};
  e->state = 1;
  e->primary = index == 0;
  if (index == 1) {
    std::snprintf(e->path, sizeof e->path, "%s", static_cast<const char*>(user));
    e->patterns = kOwn;
    e->pattern_count = 1;
    e->filter_label = "Data";
  }
  return 1;
}
const char* no_error(void*) { return nullptr; }
int32_t accept(void*, int32_t, const char*) { return 1; }

TEST_F(TypedPickers, RomSourcePickersForThePrimaryAndAFurtherImage) {
  const std::string further = path("game.sfc");
  // The first member comes back as the callbacks' user argument. image_entry only reads through
  // it, so casting away const is harmless, but the string must outlive the provider.
  const LauncherGameImageProvider provider{const_cast<char*>(further.c_str()), two_images, image_entry, accept,
                                           no_error};
  m_->game_image_provider = &provider;
  m_->media_word = "Disc";
  request_rom_source_picker(m_, 1, true);
  BuiltinBrowserState& s = builtin_browser_state();
  EXPECT_STREQ(s.title, "Select game image") << "an entry without a name";
  EXPECT_EQ(std::string(s.file_name), further) << "the entry's path wins";
  EXPECT_EQ(s.filter, "Data (.bin)");
  // The primary image takes its title from the media word and its patterns from the system
  // profile, not from the entry.
  request_rom_source_picker(m_, 0, true);
  EXPECT_STREQ(s.title, "Select Disc");
  EXPECT_EQ(s.patterns.size(), 4u) << "the system's patterns";
  // The previous request left the browser open. Clearing the record makes a true "open" below
  // attributable to index 5 alone.
  builtin_browser_state() = BuiltinBrowserState{};
  request_rom_source_picker(m_, 5, true);
  EXPECT_FALSE(s.open) << "an index the host does not describe";
}

TEST_F(TypedPickers, ASaveChosenWhileAJobRunsIsDropped) {
  FakeSaveImports saves;
  m_->save_import_provider = &saves.table;
  const std::string further = path("game.sfc");
  const LauncherGameImageProvider images{const_cast<char*>(further.c_str()), two_images, image_entry, accept,
                                         no_error};
  m_->game_image_provider = &images;
  LauncherModCommitJob job;
  // The job is published by address, so later changes to job.running are seen without publishing
  // again.
  launcher_publish_jobs(&job, nullptr);
  // The continuation is built before the job is marked as running, yet the choice is dropped. The
  // check is therefore made when the result arrives, not when the picker is requested.
  const FilePickerResult done = completion_preview_save_import(m_, 0);
  job.running = true;
  done("/saves/a.srm");
  EXPECT_STREQ(m_->save_import_path, "");
  job.running = false;
  done(nullptr);
  EXPECT_STREQ(m_->save_import_path, "");
  // The same continuation, called once the job has stopped, now stores the path and the source
  // index.
  done("/saves/a.srm");
  EXPECT_STREQ(m_->save_import_path, "/saves/a.srm");
  EXPECT_EQ(m_->save_import_source, 0);
  job.running = true;
  request_save_import_picker(m_, 0, true);
  EXPECT_FALSE(builtin_browser_state().open) << "nothing opens while a job runs";
}

}  // namespace
