// The battery-save row headless over the real native-save operations in a
// temporary folder ("saves/save.srm"), with a fake desktop dialog on PATH:
// the row's states, Import's size check, the confirmed Clear, the name's
// shortening, the password editor and the save page's visibility.
#include <sys/stat.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/frame/main_frame.h"
#include "launcher/model/cards_paks.h"
#include "launcher/model/saves.h"
#include "launcher/pages/page_draws.h"
#include "launcher/shell/config_schema.h"
#include "launcher/text/fonts.h"
#include "runtime/console/savestate/battery_kept.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/pages/saves/saves_fixture.h"

namespace {

// Drives the battery-save row, the password row and the page's visibility check through ImGui
// frames drawn without a window, then reads back both the drawn text and the files on disk. Tests
// set fields on the model m, draw with frames(row()), click by label and look at m, at "saves/" or
// at the text drawn. What a click changes may show only after another draw, so many tests call
// frames(row()) again before they look. The folder for kept saves and ImGui's IO flags lie outside
// the model, and a test that names such a folder takes it back at its end.
const char kSave[] = "saves/save.srm";

// Fixture for a SNES model with an 8192-byte battery save and an empty "saves" folder; a test adds
// the files it needs before its first draw.
class SaveRow : public SavesPageTest {
 protected:
  void SetUp() override {
    SavesPageTest::SetUp();
    m->system = launcher_system_profile("snes");
    m->native_save_path = kSave;
    m->native_save_available = 1;
    // Import and the check of save.srm.tmp compare file sizes with this number, and bytes() makes
    // files of the same length by default.
    m->native_save_size = 8192;
    // The folder exists but is empty, so the plain state is "no save yet" and not a folder that
    // cannot be read.
    mkdir("saves", 0755);
  }
  std::function<void()> row() {
    // The lambda captures this, not m, so each draw reads the model as it is then, including
    // fields changed between two calls of frames().
    return [this] { draw_save_row(m, &theme); };
  }
  static std::string bytes(char c, size_t n = 8192) { return std::string(n, c); }
  // The folder's save 'O', and a session's copy 'N' kept for it in data,
  // newer whatever the clock's grain; its path ("" when none is named).
  std::string keep_copy(const std::string& data) {
    write(kSave, bytes('O'));
    // One hour back is far more than a coarse file clock rounds away, so the copy written below is
    // newer for certain.
    std::filesystem::last_write_time(kSave, std::filesystem::last_write_time(kSave) - std::chrono::hours(1));
    // This setting outlives the test's model, so a test that calls keep_copy ends with
    // battery_kept_set_folder(nullptr).
    battery_kept_set_folder(data.c_str());
    char copies[4096], copy[4200];
    // The copies' folder is worked out from "saves", then the copy's file name from that folder,
    // so the second call needs the first one's result. If either fails, no copy is written and the
    // caller's check for an empty path stops the test.
    if (!battery_kept_folder_of("saves", copies, sizeof copies) ||
        !battery_kept_copy_name(copies, 1, copy, sizeof copy))
      return "";
    // Makes the parent folders too, since the data folder that a test names need not exist yet.
    std::filesystem::create_directories(copies);
    write(copy, bytes('N'));
    return copy;
  }
};

TEST_F(SaveRow, WithoutAFileItShowsNoSaveYetWithImportOnly) {
  frames(row());
  EXPECT_TRUE(shows("Save"));
  EXPECT_TRUE(shows("no save yet"));
  EXPECT_FALSE(disabled("Import"));
  EXPECT_TRUE(disabled("Clear"));
}

// An exit write cut between its renames leaves save.srm.tmp, which the next
// start plays when it has the SRAM's size: the row names it, never "no save
// yet"; one of another size is not played, so none is named.
TEST_F(SaveRow, ACutWritesSaveThatTheStartPlaysIsNamed) {
  // 8192 equals native_save_size, so that .tmp is named; 100 does not, and the row falls back to
  // "no save yet".
  const struct {
    size_t bytes;
    bool named;
  } cases[] = {{8192, true}, {100, false}};
  for (const auto& c : cases) {
    // The backup is there in both cases, so the 100-byte case also shows that a .bak alone does
    // not count as a save.
    write("saves/save.srm.bak", bytes('B'));
    write("saves/save.srm.tmp", bytes('T', c.bytes));
    frames(row());
    EXPECT_EQ(shows("save.srm.tmp"), c.named) << c.bytes;
    EXPECT_EQ(shows("no save yet"), !c.named) << c.bytes;
    // Both files go before the next case, which must start from an empty folder.
    std::remove("saves/save.srm.tmp");
    std::remove("saves/save.srm.bak");
  }
}

// A folder that cannot be looked at (a pulled stick; here a link to itself)
// is no folder without a save: the row says UNUSABLE with the reason, and
// Import and Clear are greyed.
TEST_F(SaveRow, AFolderThatCannotBeLookedAtShowsUnusableWithImportAndClearGreyed) {
  // rmdir takes only an empty folder, which holds here because SetUp put nothing in it; the name
  // must be free before the link can take it.
  rmdir("saves");
  // A link that points to itself never resolves, so a lookup through it fails with ELOOP. This
  // gives a real system error without needing special rights or a device.
  ASSERT_EQ(symlink("saves", "saves"), 0);
  frames(row());
  EXPECT_TRUE(shows("UNUSABLE"));
  EXPECT_FALSE(shows("no save yet"));
  // The part in brackets is the system's own text for ELOOP, so this line depends on the C
  // library's wording.
  EXPECT_TRUE(shows("UNUSABLE: the saves in saves cannot be looked at (Too many levels of symbolic links)."));
  EXPECT_TRUE(disabled("Import"));
  EXPECT_TRUE(disabled("Clear"));
  // std::remove deletes the link itself and does not follow it.
  std::remove("saves");
}

// A session's save kept in the data folder is said under the row, and
// "Play on from the kept save" takes it, the folder's save kept as the
// backup; then nothing more is offered.
TEST_F(SaveRow, AKeptSaveIsSaidAndTakenFromTheRow) {
  // keep_copy leaves 'O' in the folder and 'N' in the copy, so the letters read back below tell
  // which file ended up where.
  const std::string copy = keep_copy(path("data"));
  ASSERT_FALSE(copy.empty());
  frames(row());
  EXPECT_TRUE(shows("The last session's progress could not be written here and waits as " + copy +
                    ". \"Play on from the kept save\" takes it; the save here is then kept as its backup."));
  click("Play on from the kept save");
  // The two contents have changed places: 'N' from the copy is the live save and 'O' is its
  // backup, so neither progress is lost.
  EXPECT_EQ(read(kSave), bytes('N'));
  EXPECT_EQ(read(std::string(kSave) + ".bak"), bytes('O'));
  frames(row());
  EXPECT_FALSE(shows("Play on from the kept save"));
  EXPECT_TRUE(shows("Took the kept save as saves/save.srm; the save it replaced is kept as saves/save.srm.bak."));
  // Without this, a later test in the same process could find the copy's folder still set.
  battery_kept_set_folder(nullptr);
}

// The whole launcher at its default window size, in its own face and
// style: the kept save's notice and its button lie inside the game panel,
// no scrolling needed.
TEST_F(SaveRow, AKeptSaveAndItsButtonShowWithoutScrollingAtTheDefaultWindowSize) {
  const std::string face = std::string(LAUNCHER_FONTS_DIR) + "/LatoLatin-Regular.ttf";
  ASSERT_TRUE(std::filesystem::exists(face)) << face;
  const char* fonts[4] = {face.c_str(), "", "", ""};
  // Font and style decide the height of every row, so they must be in place before the layout is
  // measured.
  apply_theme_fonts_and_style(&theme, fonts, 1.0f);
  FakeHost host;
  fake_host_snes(host);
  // The path goes in through the host's configuration here, as the model is set up again from the
  // host on the next line.
  host.config.native_save_path = kSave;
  init_from(host.get());
  m->game_image_chosen = 1;
  m->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
  ASSERT_FALSE(keep_copy(path("data/quillon/unwritten-saves")).empty());
  // The claim holds for the default size alone, so the test stops if the fixture's display has
  // another one.
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  ASSERT_EQ(size.x, LAUNCHER_WINDOW_DEFAULT_WIDTH);
  ASSERT_EQ(size.y, LAUNCHER_WINDOW_DEFAULT_HEIGHT);
  // ImGui works out a window's scroll range from the content of an earlier frame, so several
  // frames are drawn before anything is measured.
  frames([&] { draw_launcher_frame(m, &theme, size.x, size.y); }, 4);
  ASSERT_TRUE(shows("The last session's progress could not be written here and waits as")) << text();
  ASSERT_TRUE(seen("Play on from the kept save"));
  const ImRect button = rect("Play on from the kept save");
  ImGuiWindow* panel = nullptr;
  // The panel is a child window, whose full name holds its parent's name, a slash and its own,
  // hence the search for a part of the name. Active leaves out windows that were not drawn in the
  // last frame.
  for (ImGuiWindow* w : GImGui->Windows)
    if (w->Active && std::string(w->Name).find("/game_") != std::string::npos) panel = w;
  ASSERT_NE(panel, nullptr);
  // ScrollMax.y is the height of content beyond the visible area; zero means that everything fits.
  EXPECT_EQ(panel->ScrollMax.y, 0.0f) << "the game panel scrolls";
  // Together with the next check this places the button's whole height inside the panel's visible
  // part, which the text search alone would not show.
  EXPECT_LE(button.Max.y, panel->InnerClipRect.Max.y) << "the button lies below the panel's fold";
  EXPECT_GE(button.Min.y, panel->InnerClipRect.Min.y);
  battery_kept_set_folder(nullptr);
}

TEST_F(SaveRow, ImportTakesAFileOfTheNativeSizeAndRefusesAnother) {
  write(path("red.srm"), bytes('R'));
  // The fake program answers as the dialog would, by printing the chosen path; runs() then gives
  // the arguments it was started with.
  fake("zenity", prints(path("red.srm")));
  frames(row());
  click("Import");
  EXPECT_NE(runs().find("--title=Import SRAM save"), std::string::npos) << runs();
  // The label lists the extensions; they are not repeated after it.
  EXPECT_NE(runs().find("--file-filter=Battery save (.srm .sav) | *.srm *.sav\n"), std::string::npos) << runs();
  EXPECT_STREQ(m->save_message, "Imported 8192 native save bytes.");
  EXPECT_EQ(read(kSave), bytes('R'));
  frames(row());
  EXPECT_TRUE(shows("save.srm"));
  EXPECT_FALSE(shows("no save yet"));
  EXPECT_TRUE(shows("Imported 8192 native save bytes.")) << "the status under the row";
  EXPECT_FALSE(disabled("Clear"));

  // Three bytes against the expected 8192: the refusal names both numbers and must come before the
  // old save is touched.
  write(path("short.srm"), "abc");
  fake("zenity", prints(path("short.srm")));
  click("Import");
  EXPECT_STREQ(m->save_message, "Save import rejected: 3 bytes; expected 8192 native save bytes.");
  EXPECT_EQ(read(kSave), bytes('R')) << "the old save is kept";
}

TEST_F(SaveRow, APickerWithoutAnAnswerChangesNothing) {
  write(kSave, bytes('O'));
  // zenity ends with status 1 when its dialog is cancelled, so this stands for a user who backs
  // out.
  fake("zenity", "exit 1");
  frames(row());
  click("Import");
  EXPECT_STREQ(m->save_message, "");
  EXPECT_EQ(read(kSave), bytes('O'));
}

TEST_F(SaveRow, ClearAsksFirstAndCancelKeepsTheSave) {
  write(kSave, bytes('O'));
  frames(row());
  ASSERT_FALSE(disabled("Clear"));
  // The row's button just opens the question; the file is still there until the modal's own Clear
  // is pressed.
  click("Clear");
  ASSERT_TRUE(window_open(kClearSaveTitle));
  EXPECT_TRUE(shows("Clear the battery save \"save.srm\"?"));
  EXPECT_TRUE(shows("The save is moved to \"save.srm.bak\"; an older backup there is replaced."));
  EXPECT_TRUE(exists(kSave)) << "nothing happens before the answer";
  click("Cancel");
  EXPECT_FALSE(window_open(kClearSaveTitle));
  EXPECT_EQ(read(kSave), bytes('O'));
  // No backup either, so Cancel has not moved the save even for a moment and put it back.
  EXPECT_FALSE(exists("saves/save.srm.bak"));
}

TEST_F(SaveRow, ClearInTheModalMovesTheSaveToItsBackup) {
  write(kSave, bytes('O'));
  frames(row());
  click("Clear");
  ASSERT_TRUE(window_open(kClearSaveTitle));
  click("Clear");  // the modal's, drawn after the row's
  EXPECT_FALSE(window_open(kClearSaveTitle));
  EXPECT_FALSE(exists(kSave));
  // Clear is a move and not a deletion: the old bytes are found again under the .bak name.
  EXPECT_EQ(read("saves/save.srm.bak"), bytes('O'));
  frames(row());
  EXPECT_TRUE(shows("no save yet"));
  EXPECT_TRUE(disabled("Clear"));
}

// Cleared by the keyboard, the greyed Clear hands the focus on to Import,
// so Tab and Enter act on a live control.
TEST_F(SaveRow, AfterAClearByKeysTheFocusLeavesTheGreyedClear) {
  ImGuiIO& io = ImGui::GetIO();
  // Turns on ImGui's keyboard navigation, through which Tab moves NavId, the id of the focused
  // control, and Enter presses it.
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  write(kSave, bytes('O'));
  frames(row());
  // Holds the key for one frame and draws two more after the release, because ImGui takes queued
  // events at the start of a frame and a focus move can settle one frame later.
  auto key = [&](ImGuiKey k) {
    io.AddKeyEvent(k, true);
    frames(row(), 1);
    io.AddKeyEvent(k, false);
    frames(row(), 2);
  };
  // The loop has a limit, so a focus that never reaches Clear fails the assertion below instead of
  // hanging the test.
  for (int i = 0; i < 6 && GImGui->NavId != id("Clear"); ++i) key(ImGuiKey_Tab);
  ASSERT_EQ(GImGui->NavId, id("Clear"));
  key(ImGuiKey_Enter);
  ASSERT_TRUE(window_open(kClearSaveTitle));
  // Two controls named Clear are drawn while the modal is open; "#1" picks the second, which is
  // the modal's.
  for (int i = 0; i < 4 && GImGui->NavId != id("Clear#1"); ++i) key(ImGuiKey_Tab);
  key(ImGuiKey_Enter);
  ASSERT_FALSE(exists(kSave)) << "cleared";
  EXPECT_FALSE(window_open(kClearSaveTitle));
  EXPECT_TRUE(disabled("Clear"));
  EXPECT_NE(GImGui->NavId, id("Clear")) << "the focus left the greyed Clear";
  EXPECT_EQ(GImGui->NavId, id("Import"));
  // With Clear greyed, Import is the one stop left in the row, so Tab leads from it back to
  // itself.
  key(ImGuiKey_Tab);
  EXPECT_EQ(GImGui->NavId, id("Import")) << "Tab goes round the live controls, Import the row's one";
  EXPECT_FALSE(window_open(kClearSaveTitle)) << "no question for a save that is gone";
}

TEST_F(SaveRow, TheModalsDefaultAnswerIsCancel) {
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as the launcher's loop sets it
  write(kSave, bytes('O'));
  frames(row());
  click("Clear");
  ASSERT_TRUE(window_open(kClearSaveTitle));
  // Enter pressed at once after the question opens therefore keeps the save; clearing by keys
  // takes a deliberate move to the other button.
  EXPECT_EQ(GImGui->NavId, id("Cancel")) << "the keyboard starts on Cancel";
  EXPECT_NE(GImGui->NavId, id("Clear"));
}

TEST_F(SaveRow, AnEmptyNativePathOffersNoImport) {
  // The row is still drawn with its label, but there is no file that Import could write to.
  m->native_save_path = "";
  frames(row());
  EXPECT_TRUE(shows("Save"));
  EXPECT_TRUE(shows("no save yet"));
  EXPECT_TRUE(disabled("Import"));
  EXPECT_TRUE(disabled("Clear"));
}

TEST_F(SaveRow, InGameThePathIsNullAndBothButtonsAreOff) {
  // The file is on disk on purpose: the buttons are off because of the null path and not because a
  // save is absent.
  write(kSave, bytes('O'));
  m->native_save_path = nullptr;
  frames(row());
  EXPECT_TRUE(disabled("Import"));
  EXPECT_TRUE(disabled("Clear"));
}

// Character widths of a fixed font: every byte 1, "…" 1.
float measure(const char* s) {
  float w = 0;
  // Bytes of the form 10xxxxxx continue a character and add nothing, so the two bytes C3 A9
  // measure 1 and the three bytes of the ellipsis also measure 1.
  for (const unsigned char* p = (const unsigned char*)s; *p; ++p)
    if ((*p & 0xC0) != 0x80) w += 1;
  return w;
}

// Checks the structure alone: each lead byte must be followed by as many continuation bytes as it
// announces. An empty string passes.
bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = (unsigned char)s[i];
    // The top bits of the lead byte give the length: 110 means 2, 1110 means 3, 11110 means 4. A
    // stray continuation byte gives 0.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Must come before the inner loop, which would otherwise read past the end of a cut character;
    // refusing 0 also keeps the outer loop moving.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// "save.srm" is 8 wide. At width 5 the ellipsis takes 1 and leaves 4 for "save"; at 1.5 only half
// a character is left, so the ellipsis stands alone. Width 0 sets no limit and gives the whole
// name.
TEST(SaveNameFit, CutsOnlyAtCharacterBoundaries) {
  const std::string ellipsis = "\xE2\x80\xA6";
  struct Case {
    const char* name;
    float width;
    std::string want;
  } cases[] = {
      {"save.srm", 20, "save.srm"},
      {"save.srm", 8, "save.srm"},
      {"save.srm", 0, "save.srm"},
      {"save.srm", 5, "save" + ellipsis},
      {"save.srm", 2, "s" + ellipsis},
      {"save.srm", 1.5f, ellipsis},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9" + ellipsis},
  };
  for (const Case& c : cases) EXPECT_EQ(fit_save_name(c.name, c.width, measure), c.want) << c.name << " " << c.width;

  // 2-, 3- and 4-byte characters at every width: valid UTF-8 that fits.
  for (const char* ch : {"\xC3\xA9", "\xE3\x81\x82", "\xF0\x9F\x98\x80"}) {
    std::string name;
    for (int i = 0; i < 6; ++i) name += ch;
    // Starts at 0.5 because 0 means no limit. Six characters measure 6, so from there on the name
    // is whole; below 1 the bare ellipsis is wider than the space, which the max() allows for.
    for (float w = 0.5f; w < 8; w += 0.5f) {
      const std::string got = fit_save_name(name.c_str(), w, measure);
      EXPECT_TRUE(valid_utf8(got)) << w;
      if (w >= 6) EXPECT_EQ(got, name);
      else EXPECT_LE(measure(got.c_str()), std::max(w, 1.0f)) << w;
    }
  }
  // Only 127 bytes of a long name count, still cut between characters.
  std::string long_name;
  // 50 characters of 3 bytes make 150. The 127-byte limit falls inside the 43rd character, so 42
  // whole ones remain, 126 bytes; the width of 1000 rules out a cut for space.
  for (int i = 0; i < 50; ++i) long_name += "\xE3\x81\x82";
  const std::string whole = fit_save_name(long_name.c_str(), 1000, measure);
  EXPECT_EQ(whole.size(), 126u);
  EXPECT_TRUE(valid_utf8(whole));
}

// Fixture for a game that saves by password: the native part is switched off and a valid password
// is already stored.
class PasswordRow : public SaveRow {
 protected:
  void SetUp() override {
    SaveRow::SetUp();
    // The path is set before the password is saved, so that the save has a file to go to.
    m->password_save_path = "pass.bin";
    m->native_save_available = 0;
    launcher_save_password(m, "111122223333");
    ASSERT_STREQ(m->password_text, "1111-2222-3333");
  }
  // Replaces the editor's whole text as a user would: click into the field, select all with
  // Ctrl+A, then type.
  void type(const std::string& chars) {
    click("##pwedit");
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(ImGuiKey_A, true);
    frames(row(), 1);
    io.AddKeyEvent(ImGuiKey_A, false);
    // Ctrl is released before the characters are queued, since an ImGui text field ignores typed
    // characters while Ctrl is held.
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    for (char c : chars) io.AddInputCharacter((unsigned)c);
    frames(row());
  }
};

TEST_F(PasswordRow, EditStartsFromTheStoredTextAndCancelAbandonsTheEdit) {
  frames(row());
  EXPECT_TRUE(shows("Password"));
  EXPECT_TRUE(shows("1111-2222-3333"));
  EXPECT_FALSE(seen("Import")) << "no Save line without the native save";
  click("Edit");
  ASSERT_TRUE(password_editor().editing);
  EXPECT_STREQ(password_editor().buffer, "1111-2222-3333");
  type("999");
  // Proves that the typing reached the buffer; without it the Cancel check below could pass with
  // no edit made.
  EXPECT_STRNE(password_editor().buffer, "1111-2222-3333");
  click("Cancel");
  EXPECT_FALSE(password_editor().editing);
  EXPECT_STREQ(m->password_text, "1111-2222-3333");
  // Edit fills the buffer from password_text anew, so what was typed before Cancel does not come
  // back.
  click("Edit");
  EXPECT_STREQ(password_editor().buffer, "1111-2222-3333") << "not the abandoned edit";
}

TEST_F(PasswordRow, SaveStoresAValidRecordAndRefusesOthers) {
  frames(row());
  click("Edit");
  type("123456781234");
  click("Save");
  EXPECT_FALSE(password_editor().editing);
  EXPECT_STREQ(m->password_text, "1234-5678-1234");
  const std::string stored = read("pass.bin");
  // The first has 11 digits instead of 12; the second has 12 and differs from the accepted
  // 123456781234 only in its ninth digit, 9 for 1; the third has no digits.
  for (const char* bad : {"12345678123", "123456789234", "abc"}) {
    click("Edit");
    type(bad);
    click("Save");
    EXPECT_FALSE(password_editor().editing) << "the editor closes all the same";
    EXPECT_STREQ(m->password_text, "1234-5678-1234") << bad;
    // A refused password must leave the file alone as well as the shown text, so the stored bytes
    // are compared too.
    EXPECT_EQ(read("pass.bin"), stored) << bad;
  }
}

TEST_F(PasswordRow, TheLabelIsTheHostsNameAndAnEmptyPasswordReadsNotSet) {
  m->password_save_path = nullptr;
  // The alternative path alone is enough for the password line to appear.
  m->password_save_alt_path = "pass.txt";
  m->password_text[0] = 0;
  m->password_fallback_name = "Code";
  frames(row());
  EXPECT_TRUE(shows("Code"));
  EXPECT_TRUE(shows("(Not set)"));
  // Once password_name is set it wins over the fallback name, which is still "Code".
  m->password_name = "Passphrase";
  frames(row());
  EXPECT_TRUE(shows("Passphrase"));
  m->native_save_available = 1;
  frames(row());
  EXPECT_TRUE(seen("Import")) << "the native part follows the password";
}

TEST(SavePageVisibility, FollowsTheSaveKind) {
  LauncherModel* m = launcher_model_new();
  EXPECT_FALSE(launcher_page_save_visible(m)) << "no profile";
  SystemDescriptor profile{};
  m->system = &profile;
  // m keeps a pointer to this local profile, so changing card_kind below takes effect without
  // setting m->system again.
  profile.card_kind = 1;
  EXPECT_FALSE(launcher_page_save_visible(m));
  // Kind 1 depends on the native save: hidden without it, shown with it.
  m->native_save_available = 1;
  EXPECT_TRUE(launcher_page_save_visible(m));
  profile.card_kind = 2;
  // Switched off so that kind 2 is shown on its own account and not through the native save.
  m->native_save_available = 0;
  EXPECT_TRUE(launcher_page_save_visible(m));
  profile.card_kind = 3;
  EXPECT_FALSE(launcher_page_save_visible(m)) << "no host slot";
  // The test needs an address that is not null here, so one dummy number is enough.
  static const int kInfo = 1;
  LauncherMemoryCardProvider host{};
  host.info = &kInfo;
  host.slot_count = 1;
  // The plus sign turns the lambda, which captures nothing, into the plain function pointer that
  // the table holds.
  host.set = +[](void*, int32_t, const char*, char*, size_t) -> int32_t { return 0; };
  m->memory_card_provider = &host;
  EXPECT_TRUE(launcher_page_save_visible(m));
  // The provider is still set, so kinds 0 and 4 are hidden although a host slot is on offer.
  profile.card_kind = 0;
  EXPECT_FALSE(launcher_page_save_visible(m));
  profile.card_kind = 4;
  EXPECT_FALSE(launcher_page_save_visible(m));
  launcher_model_free(m);
}

TEST_F(SaveRow, ThePageIsTheSavesPanelForTheBatterySave) {
  write(kSave, bytes('O'));
  // Draws the page instead of the row and expects the same save name in it.
  frames([this] { draw_save_page(m, &theme); });
  EXPECT_TRUE(shows("save.srm"));
  EXPECT_FALSE(seen("Open Memory Card Manager")) << "no card-editing service";
}

}  // namespace
