// Custom content: the pick's request and what its answer leaves in the
// model, and the "Custom Content" page and naming dialog in a headless
// frame over the recording content provider. The built-in browser is
// forced, so every picker request lands in its state record.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/review/content_review.h"
#include "launcher/content/review/content_review_draw.h"
#include "launcher/model/save_import.h"
#include "launcher/pages/completions.h"
#include "tests/launcher/content/pickers/fake_pickers.h"
#include "tests/launcher/fakes/fake_content.h"
#include "tests/launcher/ui/kit_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Both functions split the same text at commas. The picker's trims blanks and drops empty pieces,
// while the review field's keeps each piece as written, even an empty one, except after a final
// comma. The first text thus gives two patterns in one case and three in the other.
TEST(ContentTexts, PatternSplitsAndProposedNames) {
  const char* blanks = " *.zip ,,\t*.7z";
  EXPECT_EQ(content_picker_patterns(blanks), (Strings{"*.zip", "*.7z"}));
  EXPECT_EQ(review_field_patterns(blanks), (Strings{" *.zip ", "", "\t*.7z"}));
  EXPECT_EQ(review_field_patterns("*.a,"), (Strings{"*.a"})) << "a final comma adds no piece";
  EXPECT_EQ(review_field_patterns(",*.a"), (Strings{"", "*.a"}));
  EXPECT_EQ(content_picker_patterns(" , \t,"), Strings{});
  EXPECT_EQ(review_field_patterns(""), Strings{});
  EXPECT_EQ(content_picker_patterns(nullptr), Strings{});
  // Slashes at the end are ignored. For a file the part from the last dot is cut, so a.b.zip gives
  // a.b, but a dot at the very start begins no extension. A folder keeps its dots, and a path with
  // no name left falls back to "Custom content".
  const struct {
    const char* path;
    bool folder;
    const char* name;
  } names[] = {
      {"/x/Pack/", true, "Pack"},  {"/x/Pack/", false, "Pack"}, {"a.b.zip", false, "a.b"},
      {".hidden", false, ".hidden"}, {"/", true, "Custom content"}, {"/", false, "Custom content"},
      {"/m/Songs.v2", true, "Songs.v2"}, {"/m/tune.", false, "tune"}, {"plain", false, "plain"},
  };
  for (const auto& n : names) EXPECT_EQ(proposed_content_name(n.path, n.folder), n.name) << n.path << " " << n.folder;
}

// Item rectangles, labels and the disabled flag of the last frame.
class Items {
 public:
  struct Seen {
    ImRect rect;
    bool disabled = false;
  };
  // The hooks are plain function pointers, so the lambdas capture nothing and get this object back
  // through user. The object must stay where it is while they are installed.
  Items() {
    QuillonImguiTestHooks h{};
    h.user = this;
    // item can be null, and the item then counts as enabled.
    h.item_add = [](void* u, ImGuiContext*, unsigned int id, const ImRect& bb, const ImGuiLastItemData* item) {
      static_cast<Items*>(u)->seen_[id] = {bb, item && (item->ItemFlags & ImGuiItemFlags_Disabled) != 0};
    };
    h.item_info = [](void* u, ImGuiContext*, unsigned int id, const char* label, int) {
      if (label) static_cast<Items*>(u)->labels_[label].push_back(id);
    };
    quillon_imgui_set_test_hooks(&h);
  }
  // The hooks hold a pointer to this object, so they must not outlive it.
  ~Items() { quillon_imgui_set_test_hooks(nullptr); }
  void clear() {
    seen_.clear();
    labels_.clear();
  }
  // Counts the ids recorded under the label since the last clear(), so two buttons of the same
  // name count as two.
  int count(const std::string& label) const {
    auto l = labels_.find(label);
    return l == labels_.end() ? 0 : (int)l->second.size();
  }
  // When several items share a label, the one drawn last is returned. The pointer leads into seen_
  // and is void after clear().
  const Seen* by_label(const std::string& label) const {
    auto l = labels_.find(label);
    return l == labels_.end() ? nullptr : by_id(l->second.back());
  }
  const Seen* by_id(unsigned int id) const {
    auto s = seen_.find(id);
    return s == seen_.end() ? nullptr : &s->second;
  }

 private:
  std::map<unsigned int, Seen> seen_;
  std::map<std::string, std::vector<unsigned int>> labels_;
};

// Runs the page and the naming dialog over a zeroed model, with content_ in the provider's place.
// A test sets up content_ or m_, draws with frame() or click(), and then reads items_, the model
// or the calls that content_ recorded.
class ContentPage : public FakePickers {
 protected:
  void SetUp() override {
    FakePickers::SetUp();
    setenv("QUORVEX_BUILTIN_FILE_PICKER", "1", 1);
    setenv("HOME", dir_.c_str(), 1);
    // Dear ImGui calls its item hooks only while this flag is set; without it items_ would stay
    // empty.
    GImGui->TestEngineHookItems = true;
    kit_test_set_theme(&theme_);
    // The model is raw zeroed memory on which no constructor runs, so TearDown gives it back with
    // free.
    m_ = static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)));
    m_->content_provider = &content_.table;
    soundtrack_.music_pack_type = "music-pack";
    soundtrack_.music_folder_type = "music-folder";
  }
  void TearDown() override {
    // The completion of a request that is still open writes to m_, so it is dropped before the
    // model goes.
    builtin_browser_state() = BuiltinBrowserState{};
    kit_test_set_theme(nullptr);
    // The review's fields and answers hang from the model by pointers, which free(m_) alone would
    // not follow.
    launcher_release_content_review(m_);
    std::free(m_);
    FakePickers::TearDown();
  }
  // items_ is cleared before each frame, so it describes the last one alone and its rectangles are
  // current.
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      items_.clear();
      kit_.frame(body_);
    }
  }
  // A missing label fails the test but still returns an empty item, so the caller can go on
  // without a null check.
  const Items::Seen& seen(const std::string& label) {
    const Items::Seen* s = items_.by_label(label);
    if (!s) ADD_FAILURE() << label << " not drawn";
    static const Items::Seen none;
    return s ? *s : none;
  }
  void click(const std::string& label) {
    // The centre is copied before clear(), which destroys the entry that seen() refers to.
    const ImVec2 at = seen(label).rect.GetCenter();
    items_.clear();
    kit_.click(at, body_);
  }
  // Every picker request's answer arrives through the browser's record.
  static void answer(const char* path) {
    // The completion is moved out first, because resetting the record would destroy it. The reset
    // comes before the call, so the answer arrives with the browser closed, and a request made by
    // the answer would not be wiped.
    auto done = std::move(builtin_browser_state().completion);
    builtin_browser_state() = BuiltinBrowserState{};
    ASSERT_TRUE(done);
    done(path);
  }
  // State 4 is a review that waits for answers. The fields reach the model through the poll, not
  // directly, so a test has to call this before it draws the rows.
  void review(std::vector<RecompLauncherCCustomContentReviewField> fields) {
    content_.review = std::move(fields);
    content_.status.state = 4;
    launcher_poll_content_import(m_);
    ASSERT_EQ(m_->content_review_ready, 1);
  }
  // Dear ImGui keeps the window object of a closed popup, so finding it by name is not enough;
  // Active tells whether it is being drawn.
  bool popup_active(const char* name) {
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w && w->Active;
  }

  KitFrame kit_;
  Items items_;
  LauncherTheme theme_ = default_palette();
  FakeContent content_;
  LauncherSoundtrackProvider soundtrack_{};
  LauncherModel* m_ = nullptr;
  unsigned int import_id_ = 0;  // the review's "Import"
  std::function<void()> body_ = [this] {
    draw_content_review(m_, &theme_);
    draw_content_name_dialog(m_, &theme_);
    // GetID mixes in the current window and id stack, so the id can only be taken here, in the
    // same frame and place as the page.
    import_id_ = ImGui::GetID("##review_import");
  };
};

// The title depends on whether the soundtrack provider names the type: "music-pack" gets the music
// title with a provider and the ordinary one in the last row, where there is none.
TEST_F(ContentPage, ThePickRequestOfEachKindOfType) {
  const struct {
    const char* id;
    bool folder, soundtrack;
    int32_t kind;
    const char* title;
  } rows[] = {
      {"pack", false, true, FILE_PICKER_OPEN, "Import custom content"},
      {"pack", true, true, FILE_PICKER_FOLDER, "Import custom content folder"},
      {"music-pack", false, true, FILE_PICKER_OPEN, "Import music pack"},
      {"music-folder", true, true, FILE_PICKER_FOLDER, "Import music folder"},
      {"music-pack", false, false, FILE_PICKER_OPEN, "Import custom content"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.id) + (r.folder ? " folder" : " file"));
    m_->soundtrack_provider = r.soundtrack ? &soundtrack_ : nullptr;
    RecompLauncherCCustomContentType type = FakeContent::type(r.id, r.folder, " *.zip ,,\t*.7z");
    std::snprintf(type.filter_label, sizeof type.filter_label, "Packs");
    content_pick(m_, type);
    const BuiltinBrowserState& s = builtin_browser_state();
    ASSERT_TRUE(s.open);
    EXPECT_EQ(s.mode, r.kind);
    EXPECT_STREQ(s.title, r.title);
    EXPECT_EQ(s.patterns, (Strings{"*.zip", "*.7z"}));
    // rfind with position 0 matches only at the start, so this checks that the filter text begins
    // with the label.
    EXPECT_EQ(s.filter.rfind("Packs", 0), 0u) << s.filter;
    // Closes the browser, so that the next row's check of open proves its own request.
    builtin_browser_state() = BuiltinBrowserState{};
  }
  // Asking for a path does not involve the provider yet.
  EXPECT_TRUE(content_.calls.empty());
}

TEST_F(ContentPage, APickedPathBecomesThePendingImport) {
  m_->soundtrack_provider = &soundtrack_;
  // An accepted pick has to clear this old message.
  std::snprintf(m_->content_message, sizeof m_->content_message, "old");
  content_pick(m_, FakeContent::type("pack"));
  answer("/c/Pack.v2.zip");
  EXPECT_STREQ(m_->content_pending_type, "pack");
  EXPECT_STREQ(m_->content_pending_path, "/c/Pack.v2.zip");
  EXPECT_STREQ(m_->content_pending_name, "Pack.v2");
  EXPECT_EQ(m_->content_naming_open, 1) << "ordinary content is named first";
  EXPECT_STREQ(m_->content_message, "");
  EXPECT_TRUE(content_.calls.empty());
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_DASHBOARD);

  // A path too long to import changes nothing but the message; a cancel
  // or an empty answer nothing at all.
  m_->content_naming_open = 0;
  // longest has 1 + 1022 = 1,023 characters, which fill a field of 1,024 bytes with the final
  // zero; too_long has one more.
  const std::string longest = "/" + std::string(1022, 'a'), too_long = longest + "b";
  content_pick_chosen(m_, "other", false, false, too_long.c_str());
  EXPECT_STREQ(m_->content_message, "The selected path is too long to import.");
  EXPECT_STREQ(m_->content_pending_type, "pack");
  EXPECT_STREQ(m_->content_pending_path, "/c/Pack.v2.zip");
  EXPECT_EQ(m_->content_naming_open, 0);
  content_pick_chosen(m_, "other", false, false, nullptr);
  content_pick_chosen(m_, "other", false, false, "");
  EXPECT_STREQ(m_->content_pending_type, "pack");
  content_pick_chosen(m_, "other", false, false, longest.c_str());
  EXPECT_EQ(std::strlen(m_->content_pending_path), 1023u) << "1,023 characters fit";
  EXPECT_EQ(std::strlen(m_->content_pending_name), 127u) << "the name is cut to its field";

  // Music starts at once in the custom content view.
  m_->content_naming_open = 0;
  content_pick(m_, FakeContent::type("music-folder", true));
  answer("/m/Album/");
  // The recorded call reads type, path, an empty part and name. The path keeps its final slash
  // while the name is proposed without it.
  EXPECT_EQ(content_.calls, Strings{"start music-folder|/m/Album/||Album"});
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_CUSTOM_CONTENT);
  EXPECT_EQ(m_->content_naming_open, 0);
  EXPECT_EQ(m_->content_status.state, 1);
}

// With no_path set there is nothing to choose or to name, so the import starts with an empty path
// and name and the view changes at once.
TEST_F(ContentPage, ATypeWithoutAPathStartsWithoutAPicker) {
  RecompLauncherCCustomContentType tool = FakeContent::type("tool");
  tool.no_path = 1;
  content_.types = {tool};
  content_pick(m_, tool);
  EXPECT_FALSE(builtin_browser_state().open);
  EXPECT_EQ(content_.calls, Strings{"start tool|||"});
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_CUSTOM_CONTENT);
}

TEST_F(ContentPage, ImportButtonsFollowTheTypesAndWhatBlocksThem) {
  // The first type has an empty id and has to be passed over, both when the buttons are counted
  // and when one is picked.
  content_.types = {FakeContent::type(""), FakeContent::type("a", false, "*.a"), FakeContent::type("b", false, "*.b")};
  frame(2);
  EXPECT_EQ(items_.count("Import..."), 1);
  EXPECT_EQ(items_.count("Import folder..."), 0) << "two file types and no folder type";
  EXPECT_EQ(items_.count("Open folder"), 1);
  EXPECT_FALSE(seen("Import...").disabled);
  click("Import...");
  ASSERT_TRUE(builtin_browser_state().open);
  EXPECT_EQ(builtin_browser_state().patterns, Strings{"*.a"}) << "the first file type with an id";

  // The browser is open: the imports wait, the folder does not.
  frame();
  EXPECT_TRUE(seen("Import...").disabled);
  EXPECT_FALSE(seen("Open folder").disabled);
  click("Open folder");
  EXPECT_EQ(content_.calls, Strings{"open "});
  builtin_browser_state() = BuiltinBrowserState{};

  content_.types.push_back(FakeContent::type("f", true));
  // A running import, a waiting review and an open naming dialog each block the import buttons; a
  // completed import (state 2) does not.
  const struct {
    const char* name;
    int32_t state;
    uint8_t naming;
    bool disabled;
  } blocks[] = {{"idle", 0, 0, false}, {"running", 1, 0, true}, {"review", 4, 0, true},
                {"complete", 2, 0, false}, {"naming", 0, 1, true}};
  for (const auto& b : blocks) {
    SCOPED_TRACE(b.name);
    m_->content_status.state = b.state;
    m_->content_naming_open = b.naming;
    frame(2);
    EXPECT_EQ(seen("Import...").disabled, b.disabled);
    EXPECT_EQ(seen("Import folder...").disabled, b.disabled);
    EXPECT_FALSE(seen("Open folder").disabled);
    EXPECT_EQ(seen("Import folder...").rect.Min.y, seen("Import...").rect.Min.y) << "on one line";
  }
  m_->content_status.state = 0;
  m_->content_naming_open = 0;
  // A function missing from the provider's table takes its button away; without installed_get the
  // page draws nothing at all.
  content_.table.open_folder = nullptr;
  content_.table.start_import = nullptr;
  frame();
  // No count is below zero, so a sum of 0 means that none of the three is there.
  EXPECT_EQ(items_.count("Open folder") + items_.count("Import...") + items_.count("Import folder..."), 0);
  content_.table.installed_get = nullptr;
  frame();
  EXPECT_EQ(kit_.list()->VtxBuffer.Size, 0) << "no page without installed content";
}

// Mostly a check that drawing holds together in each state: the id stack must end balanced and
// Dear ImGui must have had no error to recover from. The text question may appear in state 4
// alone.
TEST_F(ContentPage, EveryImportStateDraws) {
  content_.types = {FakeContent::type("a"), FakeContent::type("f", true)};
  content_.installed = {FakeContent::item("p", "")};
  // The optional texts of the pack are filled in, so that the page has them to draw as well.
  content_.installed[0].status_is_warning = 1;
  std::snprintf(content_.installed[0].status, sizeof content_.installed[0].status, "Needs a newer version");
  std::snprintf(content_.installed[0].warning, sizeof content_.installed[0].warning, "Outdated");
  std::snprintf(content_.installed[0].warning_details, sizeof content_.installed[0].warning_details, "Why");
  std::snprintf(content_.installed[0].kind_label, sizeof content_.installed[0].kind_label, "Music");
  std::snprintf(content_.installed[0].details, sizeof content_.installed[0].details, "Details");
  const struct {
    int32_t state, progress;
    const char* text;
  } states[] = {{0, -1, ""}, {1, -1, ""}, {1, 40, "Copying"}, {2, -1, ""}, {3, -1, "Broken"}, {4, -1, ""}};
  for (const auto& s : states) {
    // One number names the row: state 1 at 40 percent shows as 1040, and state 1 without progress
    // as 999.
    SCOPED_TRACE(s.state * 1000 + s.progress);
    content_.status = {};
    content_.status.state = s.state;
    content_.status.progress = s.progress;
    std::snprintf(content_.status.text, sizeof content_.status.text, "%s", s.text);
    std::snprintf(content_.status.detail, sizeof content_.status.detail, "detail");
    content_.review = {FakeContent::field("name"), FakeContent::field("file", 2), FakeContent::field("mode", 1, 2)};
    content_.review[1].help[0] = 'h';
    launcher_poll_content_import(m_);
    std::snprintf(m_->content_message, sizeof m_->content_message, "A message");
    frame(3);
    EXPECT_TRUE(kit_.id_stack_balanced());
    EXPECT_TRUE(kit_.no_recovered_errors());
    EXPECT_EQ(items_.count("##review_text"), s.state == 4 ? 1 : 0);
  }
}

TEST_F(ContentPage, ReviewRowsAnswerTheQuestions) {
  // The second choice has no label, which the previews below rely on.
  content_.choices = {FakeContent::choice("a", "Alpha"), FakeContent::choice("b", "")};
  auto text = FakeContent::field("name");
  auto path = FakeContent::field("file", 2);
  std::snprintf(path.label, sizeof path.label, "Archive");
  std::snprintf(path.patterns, sizeof path.patterns, " *.zip ,,\t*.7z");
  auto choice = FakeContent::field("mode", 1, 2);
  review({text, path, choice});
  frame(2);
  for (const char* row : {"##review_text", "##review_path", "##review_choice", "Browse..."})
    EXPECT_EQ(items_.count(row), 1) << row;
  ASSERT_NE(items_.by_id(import_id_), nullptr);
  EXPECT_FALSE(items_.by_id(import_id_)->disabled);

  // The model keeps the answers behind an untyped pointer. They stand in the order of the fields:
  // 0 is the text, 1 the path and 2 the choice.
  auto* answers = static_cast<RecompLauncherCCustomContentReviewAnswer*>(m_->content_review_answers);
  // A choice shows its label, or its value if the label is empty. A value that is not among the
  // choices is shown as it stands.
  const struct {
    const char* value;
    const char* preview;
  } previews[] = {{"a", "Alpha"}, {"b", "b"}, {"mode-default", "mode-default"}};
  for (const auto& p : previews) {
    std::snprintf(answers[2].value, sizeof answers[2].value, "%s", p.value);
    EXPECT_EQ(review_choice_preview(m_, choice, answers[2]), p.preview) << p.value;
  }

  click("Browse...");
  const BuiltinBrowserState& s = builtin_browser_state();
  ASSERT_TRUE(s.open);
  EXPECT_STREQ(s.title, "Archive");
  EXPECT_EQ(s.mode, FILE_PICKER_OPEN);
  EXPECT_EQ(s.patterns, (Strings{" *.zip ", "", "\t*.7z"})) << "a review field's patterns stay as written";
  // A copy, since answer() moves the original out of the record. It is called again below, while
  // the review is open and after it has gone.
  FilePickerResult later = s.completion;
  // 1,024 characters are one too many: the message says so and the answer stays empty.
  answer(("/" + std::string(1023, 'p')).c_str());
  EXPECT_STREQ(m_->content_message, "The selected path is too long.");
  EXPECT_STREQ(answers[1].path, "");
  later("/p/x.zip");
  EXPECT_STREQ(answers[1].path, "/p/x.zip");
  // The completion finds its answer by the field's key at the time of the call, so a late or wrong
  // one has nothing to write to.
  completion_set_review_path(m_, "none")("/p/y.zip");
  EXPECT_STREQ(answers[1].path, "/p/x.zip") << "an unknown key changes nothing";

  // "Import" submits only while the answers can be submitted.
  m_->content_review_ready = 0;
  frame();
  EXPECT_TRUE(items_.by_id(import_id_)->disabled);
  kit_.click(items_.by_id(import_id_)->rect.GetCenter(), body_);
  EXPECT_TRUE(content_.submitted.empty());
  m_->content_review_ready = 1;
  frame();
  kit_.click(items_.by_id(import_id_)->rect.GetCenter(), body_);
  // The last preview row put the choice back to mode-default, which is why the default is
  // submitted here.
  EXPECT_EQ(content_.submitted, (Strings{"name=name-default", "file=file-default", "mode=mode-default"}));
  EXPECT_EQ(m_->content_status.state, 1);
  later("/p/z.zip");  // the review is gone: nothing to answer
  EXPECT_EQ(m_->content_review_answers, nullptr);
}

TEST_F(ContentPage, ACancelledReviewReturnsToIdle) {
  // Cancelling has to release the fields as well as reset the state.
  review({FakeContent::field("name")});
  frame(2);
  click("Cancel");
  EXPECT_EQ(m_->content_status.state, 0);
  EXPECT_EQ(m_->content_review_fields, nullptr);
}

TEST_F(ContentPage, InstalledPacksAreRemovedAfterTheConfirmation) {
  content_.installed = {FakeContent::item("p1", ""), FakeContent::item("p2", "Two", false)};
  frame(2);
  EXPECT_EQ(items_.count("Remove..."), 1) << "only the removable pack";
  EXPECT_EQ(items_.count("Open folder"), 3) << "the content folder and each pack's";
  // The provider's own error text wins over the general sentence. A successful removal leaves the
  // message alone, which is why each round first sets it to "kept".
  const struct {
    const char* error;
    int32_t answer;
    const char* message;
  } removals[] = {{"", 0, "Could not remove this pack."}, {"Disk busy", 0, "Disk busy"}, {"", 1, "kept"}};
  for (const auto& r : removals) {
    SCOPED_TRACE(r.message);
    content_.calls.clear();
    content_.error = r.error;
    content_.remove_answer = r.answer;
    std::snprintf(m_->content_message, sizeof m_->content_message, "kept");
    frame();  // the message moves the list down
    click("Remove...");
    // The click only opens the popup; its "Remove" button has to be drawn before items_ can tell
    // where it is.
    frame(2);
    ASSERT_TRUE(popup_active("Remove content"));
    // This label has no dots, so it names the popup's button and not the one in the list.
    click("Remove");
    frame();
    EXPECT_EQ(content_.calls, Strings{"remove p1"});
    EXPECT_STREQ(m_->content_message, r.message);
    EXPECT_FALSE(popup_active("Remove content")) << "closed either way";
  }
  // The same way up to the popup, but "Cancel" must not reach the provider.
  content_.calls.clear();
  click("Remove...");
  frame(2);
  click("Cancel");
  frame();
  EXPECT_TRUE(content_.calls.empty());
  EXPECT_FALSE(popup_active("Remove content"));
  m_->content_status.state = 1;
  frame();
  EXPECT_TRUE(seen("Remove...").disabled) << "while an import runs";
}

TEST_F(ContentPage, TheNamingDialogStartsTheImportUnderTheName) {
  content_pick_chosen(m_, "pack", false, false, "/c/Pack.zip");
  // Empties the proposed name "Pack", so that the disabled button can be seen and the typed text
  // stands alone.
  m_->content_pending_name[0] = 0;
  frame(3);
  ASSERT_TRUE(popup_active("Import custom content"));
  EXPECT_TRUE(seen("Import").disabled) << "an empty name";
  // The name field has the keyboard focus from the start.
  ImGui::GetIO().AddInputCharactersUTF8("Mine");
  frame(2);
  EXPECT_STREQ(m_->content_pending_name, "Mine");
  EXPECT_FALSE(seen("Import").disabled);

  // A refused start keeps the dialog open with the provider's word.
  content_.start_answer = 0;
  content_.error = "Nope";
  click("Import");
  frame();
  EXPECT_EQ(m_->content_naming_open, 1);
  EXPECT_STREQ(m_->content_message, "Nope");
  EXPECT_TRUE(popup_active("Import custom content"));
  content_.start_answer = 1;
  // Forgets what was recorded so far, so that the comparison below sees the accepted start alone.
  content_.calls.clear();
  click("Import");
  frame();
  EXPECT_EQ(content_.calls, Strings{"start pack|/c/Pack.zip||Mine"});
  EXPECT_EQ(m_->content_naming_open, 0);
  EXPECT_FALSE(popup_active("Import custom content"));

  content_pick_chosen(m_, "pack", false, false, "/c/Other.zip");
  // Sets the model to idle, so that the import started above does not bear on the second dialog.
  m_->content_status.state = 0;
  frame(3);
  click("Cancel");
  frame();
  EXPECT_EQ(m_->content_naming_open, 0);
  EXPECT_FALSE(popup_active("Import custom content"));
  // The one call is the start from before.
  EXPECT_EQ(content_.calls.size(), 1u) << "a cancel starts nothing";
}

}  // namespace
