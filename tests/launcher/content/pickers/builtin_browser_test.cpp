// The built-in browser's logic on temporary trees: opening a request, the
// listing, the buttons and the confirm step of each kind.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/record/launcher_model.h"
#include "launcher/ui/entry_points.h"
#include "tests/launcher/content/pickers/fake_pickers.h"

namespace fs = std::filesystem;

namespace {

// The browser keeps one global state, reached through builtin_browser_state(). The tests open a
// request, edit the state's text fields as a user would, and call the function behind a button
// directly, without drawing anything. browser_confirm gives a path or leaves a hint, while
// builtin_browser_finish hands the answer to the request's continuation. Each test gets a fresh
// tree with two folders and four files, and HOME points at it, so a request without a start path
// opens there. TearDown resets the state so that no folder, hint or flag reaches the next test.
class BuiltinBrowser : public FakePickers {
 protected:
  void SetUp() override {
    FakePickers::SetUp();
    tree_ = dir_ + "/tree";
    fs::create_directories(tree_ + "/sub");
    fs::create_directories(tree_ + "/Alpha");
    for (const char* f : {"game.sfc", "GAME.SFC", "game.zip", "b.smc"}) write(tree_ + "/" + f, "x");
    setenv("HOME", tree_.c_str(), 1);
  }
  void TearDown() override {
    builtin_browser_state() = BuiltinBrowserState{};
    FakePickers::TearDown();
  }
  // The returned reference is to the one global state, so a second call changes what earlier
  // references show. The continuation writes to this fixture's answers_, with "(null)" standing
  // for a cancel.
  BuiltinBrowserState& open(uint32_t kind, std::vector<std::string> patterns = {}, std::string start = {},
                            LauncherModel* model = nullptr) {
    FilePickerRequest r;
    r.kind = kind;
    r.patterns = std::move(patterns);
    r.start_path = std::move(start);
    r.on_result = [this](const char* p) { answers_.push_back(p ? p : "(null)"); };
    open_builtin_file_browser(model, r);
    return builtin_browser_state();
  }
  // Folders are marked in the text, so one comparison covers order, kind and name.
  std::vector<std::string> names(BuiltinBrowserState& s) {
    std::vector<std::string> out;
    for (const BrowserEntry& e : list_browser_folder(s))
      out.push_back((e.folder ? "[Folder] " : "") + e.name);
    return out;
  }
  std::string tree_;
  std::vector<std::string> answers_;
};

TEST_F(BuiltinBrowser, AnOpenRequestListsFoldersFirstThenMatchingFiles) {
  BuiltinBrowserState& s = open(FILE_PICKER_OPEN, {"*.sfc"});
  EXPECT_STREQ(s.folder, tree_.c_str()) << "HOME is the start";
  EXPECT_EQ(s.filter, ".sfc");
  EXPECT_STREQ(s.title, "Select file");
  EXPECT_TRUE(s.focus_request);
  std::vector<std::string> got = names(s);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "[Folder] Alpha");
  EXPECT_EQ(got[1], "[Folder] sub");
  std::sort(got.begin() + 2, got.end());  // names differing only in case: no defined order
  EXPECT_EQ(got[2], "GAME.SFC");
  EXPECT_EQ(got[3], "game.sfc");
  std::snprintf(s.file_name, sizeof s.file_name, "missing.sfc");
  std::string path;
  EXPECT_FALSE(browser_confirm(s, &path));
  EXPECT_STREQ(s.hint, "Select an existing file matching: .sfc");
}

TEST_F(BuiltinBrowser, ATypedRelativeNameIsAFileOfTheListedFolder) {
  // The working folder gets a game.sfc of its own. If the typed name were resolved against it, the
  // file would exist and confirming would succeed, but with the wrong path.
  const std::string elsewhere = dir_ + "/elsewhere";
  fs::create_directory(elsewhere);
  write(elsewhere + "/game.sfc", "other");
  ASSERT_EQ(chdir(elsewhere.c_str()), 0);
  BuiltinBrowserState& s = open(FILE_PICKER_OPEN, {"*.sfc"});
  std::snprintf(s.file_name, sizeof s.file_name, "game.sfc");
  std::string path;
  ASSERT_TRUE(browser_confirm(s, &path));
  EXPECT_EQ(path, tree_ + "/game.sfc");
  // game.zip exists in the listed folder, so the filter is the one reason left to refuse it.
  std::snprintf(s.file_name, sizeof s.file_name, "game.zip");
  EXPECT_FALSE(browser_confirm(s, &path)) << "the filter applies to typed names too";
}

TEST_F(BuiltinBrowser, TheStartCandidateAndItsPreselectedFile) {
  struct Row {
    uint32_t kind;
    std::string start;
    std::string game_image;
    std::string appimage;  // RECOMP_APPIMAGE_PATH, empty: unset
    bool home;
    std::string folder, file_name;
    std::vector<std::string> patterns = {};
  };
  const std::string game = tree_ + "/game.sfc", sub = tree_ + "/sub";
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // A start that exists wins: a file opens its folder and is preselected unless a folder is asked
  // for. A missing start falls back to the game image, then to the folder of the AppImage, then to
  // HOME, then to the working folder. In the fifth row the game image is a folder and HOME is set,
  // yet the AppImage's folder is chosen.
  const Row rows[] = {
      {FILE_PICKER_OPEN, game, "", "", true, tree_, game},
      {FILE_PICKER_FOLDER, game, "", "", true, tree_, ""},
      {FILE_PICKER_SAVE, sub, "", "", true, sub, ""},
      {FILE_PICKER_OPEN, tree_ + "/nothing", game, "", true, tree_, game},
      {FILE_PICKER_OPEN, "", sub, sub + "/app.AppImage", true, sub, ""},  // a folder is no game image
      {FILE_PICKER_OPEN, "", "", dir_ + "/gone/app.AppImage", true, tree_, ""},
      {FILE_PICKER_OPEN, "", "", "", false, cwd, ""},
      // The game image as the fallback is offered only to a picker whose
      // filter takes it; a start file the request names always is.
      {FILE_PICKER_OPEN, "", game, "", true, tree_, game, {"*.sfc", "*.smc"}},
      {FILE_PICKER_OPEN, "", game, "", true, tree_, "", {"*.ini"}},
      {FILE_PICKER_OPEN, game, "", "", true, tree_, game, {"*.ini"}},
  };
  for (const Row& r : rows) {
    // The environment outlives a row, so each row sets or unsets both variables itself.
    if (r.appimage.empty()) unsetenv("RECOMP_APPIMAGE_PATH"); else setenv("RECOMP_APPIMAGE_PATH", r.appimage.c_str(), 1);
    if (r.home) setenv("HOME", tree_.c_str(), 1); else unsetenv("HOME");
    // A zeroed model leaves the game image path as the single field a row fills in. It is freed
    // after the state has been compared.
    LauncherModel* m = static_cast<LauncherModel*>(calloc(1, sizeof(LauncherModel)));
    std::snprintf(m->game_image_path, sizeof m->game_image_path, "%s", r.game_image.c_str());
    BuiltinBrowserState& s = open(r.kind, r.patterns, r.start, m);
    EXPECT_STREQ(s.folder, r.folder.c_str()) << r.start << "|" << r.game_image;
    EXPECT_STREQ(s.file_name, r.file_name.c_str()) << r.start << "|" << r.game_image;
    free(m);
  }
}

TEST_F(BuiltinBrowser, AFolderRequestListsFoldersOnly) {
  // A link to a folder is listed as a folder. The second link points at nothing, and its name ends
  // in .sfc so that the filter alone would let it through.
  fs::create_directory_symlink(tree_ + "/sub", tree_ + "/link_to_sub");
  fs::create_symlink(tree_ + "/nowhere", tree_ + "/dangling.sfc");
  BuiltinBrowserState& s = open(FILE_PICKER_FOLDER, {"*.sfc"});
  EXPECT_STREQ(s.title, "Select folder");
  EXPECT_EQ(names(s), (std::vector<std::string>{"[Folder] Alpha", "[Folder] link_to_sub", "[Folder] sub"}));
  EXPECT_STREQ(browser_confirm_label(s), "Use this folder");
  std::string path;
  ASSERT_TRUE(browser_confirm(s, &path));
  EXPECT_EQ(path, tree_);
  // The folder field is changed behind the browser's back, so confirming has to check the folder
  // again instead of relying on the earlier listing.
  std::snprintf(s.folder, sizeof s.folder, "%s/none", tree_.c_str());
  EXPECT_FALSE(browser_confirm(s, &path));
  EXPECT_STREQ(s.hint, "Open an existing folder first.");
  // This is the same state object as s, now holding an open request, so the earlier folder request
  // is gone.
  BuiltinBrowserState& o = open(FILE_PICKER_OPEN, {"*.sfc"});
  const std::vector<std::string> listed = names(o);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "dangling.sfc"), 0) << "an unreadable entry is left out";
}

TEST_F(BuiltinBrowser, SavingAsksBeforeWritingOverAFile) {
  BuiltinBrowserState& s = open(FILE_PICKER_SAVE);
  EXPECT_STREQ(s.title, "Save file");
  EXPECT_STREQ(browser_confirm_label(s), "Save here");
  struct Row {
    const char* typed;
    bool finishes;
    std::string path;
    const char* hint;
  };
  // The game.sfc row has to stay last: the checks after the loop use the overwrite mark it leaves
  // behind.
  const Row rows[] = {
      {"new.srm", true, tree_ + "/new.srm", ""},
      {"sub/", false, "", "Type a file name to save as."},
      {"", false, "", "Type a file name to save as."},
      {"nofolder/x.srm", false, "", "That folder does not exist."},
      {"game.sfc", false, "", "That file already exists. Press Overwrite to replace it."},
  };
  for (const Row& r : rows) {
    // Clearing the mark and the hint makes each row a first press, so neither a pending overwrite
    // nor an old message can carry over.
    s.overwrite_pending = 0;
    s.hint[0] = 0;
    std::snprintf(s.file_name, sizeof s.file_name, "%s", r.typed);
    std::string path;
    EXPECT_EQ(browser_confirm(s, &path), r.finishes) << r.typed;
    EXPECT_EQ(path, r.path) << r.typed;
    EXPECT_STREQ(s.hint, r.hint) << r.typed;
  }
  // The mark from the last row is still set and the file name is unchanged. The label has
  // therefore turned to "Overwrite", and confirming again returns the path instead of asking.
  EXPECT_STREQ(browser_confirm_label(s), "Overwrite");
  std::string path;
  ASSERT_TRUE(browser_confirm(s, &path)) << "the second press writes over it";
  EXPECT_EQ(path, tree_ + "/game.sfc");
}

TEST_F(BuiltinBrowser, UpHomeEntriesAndTheFolderField) {
  BuiltinBrowserState& s = open(FILE_PICKER_OPEN);
  // The root has no folder above it, so going up stays there.
  std::snprintf(s.folder, sizeof s.folder, "/");
  browser_go_up(s);
  EXPECT_STREQ(s.folder, "/");
  // Up goes to the folder above the one listed, whatever "." and ".."
  // steps or closing separator its path has.
  const std::string above = std::filesystem::path(tree_).parent_path().string();
  struct Up {
    std::string folder, after;
  };
  // The path has to be resolved before its last part is removed. "sub/.." is the tree itself, so
  // up leads to the tree's parent; simply cutting off ".." would lead to sub. In the same way
  // "sub/." leads to the tree, not back to sub.
  for (const Up& u : {Up{tree_ + "/sub/", tree_}, Up{tree_ + "/sub/..", above}, Up{tree_ + "/sub/.", tree_},
                      Up{tree_ + "/./sub//", tree_}, Up{tree_ + "/sub/../sub", tree_}}) {
    SCOPED_TRACE(u.folder);
    std::snprintf(s.folder, sizeof s.folder, "%s", u.folder.c_str());
    // A name is filled in so that its clearing can be seen: after moving up, it would belong to a
    // folder no longer listed.
    std::snprintf(s.file_name, sizeof s.file_name, "x");
    browser_go_up(s);
    EXPECT_EQ(std::string(s.folder), u.after);
    EXPECT_STREQ(s.file_name, "");
  }
  std::snprintf(s.folder, sizeof s.folder, "%s/sub", tree_.c_str());
  unsetenv("HOME");
  browser_go_home(s);
  EXPECT_EQ(std::string(s.folder), tree_ + "/sub") << "no HOME: nothing happens";
  setenv("HOME", tree_.c_str(), 1);
  browser_go_home(s);
  EXPECT_EQ(std::string(s.folder), tree_);

  s.overwrite_pending = 1;
  // Picking a file stores its full path, where a user may type a bare name. Picking a folder moves
  // the listing there and empties the file name.
  browser_pick_entry(s, {tree_ + "/game.sfc", false, "game.sfc", "game.sfc"});
  EXPECT_EQ(std::string(s.file_name), tree_ + "/game.sfc");
  EXPECT_TRUE(s.overwrite_pending) << "picking from the list keeps the overwrite mark";
  browser_pick_entry(s, {tree_ + "/sub", true, "sub", "sub"});
  EXPECT_EQ(std::string(s.folder), tree_ + "/sub");
  EXPECT_STREQ(s.file_name, "");

  std::snprintf(s.folder, sizeof s.folder, "%s/none", tree_.c_str());
  browser_folder_entered(s);
  EXPECT_STREQ(s.hint, "That folder does not exist or cannot be opened.");
  EXPECT_TRUE(list_browser_folder(s).empty());
  EXPECT_STREQ(s.hint, "That folder does not exist or cannot be opened.") << "an earlier message stays";
  // The listing writes its own message just when no hint is present, so the earlier one is removed
  // to bring it out.
  s.hint[0] = 0;
  list_browser_folder(s);
  EXPECT_STREQ(s.hint, "Unable to open this folder.");
  std::snprintf(s.folder, sizeof s.folder, "%s", tree_.c_str());
  // Entering a folder that opens clears the message left by the failed one.
  browser_folder_entered(s);
  EXPECT_STREQ(s.hint, "");
}

// A deep folder that exists (its path past 1,100 bytes) opens and lists as
// any other; a path past the system's limit is never set cut, and the hint
// gives its length and the limit.
TEST_F(BuiltinBrowser, ADeepFolderOpensAndAnOverlongPathIsRefusedWhole) {
  // Each pass adds 100 bytes, a separator and a 99-letter name, so single names stay short while
  // the whole path passes 1,100.
  std::string deep = tree_;
  while (deep.size() < 1100) deep += "/" + std::string(99, 'd');
  fs::create_directories(deep + "/inner");
  write(deep + "/deep.sfc", "x");
  BuiltinBrowserState& s = open(FILE_PICKER_OPEN, {"*.sfc"}, deep + "/deep.sfc");
  EXPECT_EQ(std::string(s.folder), deep);
  EXPECT_EQ(std::string(s.file_name), deep + "/deep.sfc");
  EXPECT_EQ(names(s), (std::vector<std::string>{"[Folder] inner", "deep.sfc"}));
  EXPECT_STREQ(s.hint, "");
  browser_pick_entry(s, {deep + "/inner", true, "inner", "inner"});
  EXPECT_EQ(std::string(s.folder), deep + "/inner");
  browser_go_up(s);
  EXPECT_EQ(std::string(s.folder), deep);
  EXPECT_STREQ(s.hint, "");
  // Entering inner emptied the file name, so the file is picked again to give the last check a
  // value that must survive.
  browser_pick_entry(s, {deep + "/deep.sfc", false, "deep.sfc", "deep.sfc"});

  // The path is PATH_MAX + 11 bytes long, counting the slash, and the limit is PATH_MAX - 1
  // because the ending zero byte needs room. With a PATH_MAX of 4096 the hint says 4107 bytes, at
  // most 4095.
  const std::string overlong = "/" + std::string(PATH_MAX + 10, 'x');
  browser_pick_entry(s, {overlong, true, "x", "x"});
  EXPECT_EQ(std::string(s.folder), deep) << "the listed folder stays";
  EXPECT_EQ(std::string(s.hint), "The path is too long: " + std::to_string(overlong.size()) + " bytes, at most " +
                                     std::to_string(PATH_MAX - 1) + ".");
  // The same refusal applies to a file: the field keeps its old path whole instead of taking a cut
  // one.
  browser_pick_entry(s, {overlong, false, "x", "x"});
  EXPECT_EQ(std::string(s.file_name), deep + "/deep.sfc") << "the picked file stays";
}

TEST_F(BuiltinBrowser, ANewRequestDropsTheEarlierContinuationAndCancelAnswersNull) {
  open(FILE_PICKER_OPEN);
  std::vector<std::string> second;
  FilePickerRequest r;
  // Titles are cut where paths are refused: 120 letters come back as 95.
  r.title = std::string(120, 't');
  r.filter_label = "Saves";
  r.patterns = {"*.srm"};
  r.on_result = [&](const char* p) { second.push_back(p ? p : "(null)"); };
  open_builtin_file_browser(nullptr, r);
  EXPECT_EQ(std::string(builtin_browser_state().title), std::string(95, 't'));
  // With a label, the patterns follow in brackets without their star. Without one, the filter text
  // is the bare ".sfc" seen in the first test.
  EXPECT_EQ(builtin_browser_state().filter, "Saves (.srm)");
  // A null path is the cancel answer. It reaches the second request's continuation and closes the
  // browser.
  builtin_browser_finish(nullptr);
  EXPECT_TRUE(answers_.empty()) << "the first continuation is never called";
  EXPECT_EQ(second, std::vector<std::string>{"(null)"});
  EXPECT_FALSE(builtin_browser_state().open);
}

TEST(BrowserFilter, NamesAgainstPatterns) {
  struct Row {
    std::vector<std::string> patterns;
    const char* name;
    bool matches;
  };
  // A star is a wildcard just at the start of a pattern: "a*c" refuses "abc" and takes "A*C"
  // literally. Without a star the whole name must match, so "keys.bin" refuses "old_keys.bin".
  // Case is ignored, an empty list or an empty pattern takes any name, and "*.*" also takes names
  // without a dot.
  const Row rows[] = {
      {{}, "anything", true},          {{"*.sfc"}, "GAME.SFC", true},   {{"*.sfc"}, "game.zip", false},
      {{"*_data.bin"}, "x_data.bin", true}, {{"a*c"}, "abc", false},      {{"a*c"}, "A*C", true},
      {{"keys.bin"}, "KEYS.BIN", true}, {{"keys.bin"}, "old_keys.bin", false}, {{"*.zip", ""}, "x", true},
      {{"*.*"}, "noext", true},        {{"*.tar.gz"}, "a.TAR.GZ", true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(browser_name_matches(r.patterns, fs::path("/d") / r.name), r.matches) << r.name;
}

}  // namespace
