// The picker front door: when the desktop dialog runs and when the built-in
// browser answers, and how the continuation is called.
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/content/pickers/picker_helpers.h"
#include "launcher/ui/entry_points.h"
#include "tests/launcher/content/pickers/fake_pickers.h"

namespace {

// Each test gets a fresh folder whose bin is the whole PATH, and its continuations write into
// answers_. The built-in browser's state and the noted press outlive a single test, so a test that
// changes the press must set it back.
class FilePicker : public FakePickers {
 protected:
  // The browser state is process-wide and may still hold a continuation that captured this
  // fixture. Clearing it here stops a later test from finding an open browser or calling into a
  // destroyed object.
  void TearDown() override {
    builtin_browser_state() = BuiltinBrowserState{};
    FakePickers::TearDown();
  }
  // A request whose continuation records every call.
  FilePickerRequest request(uint32_t kind = FILE_PICKER_OPEN) {
    FilePickerRequest r;
    r.kind = kind;
    r.title = "Pick";
    // A null path is stored as "(null)", so a cancel stays distinct from a path in the expected
    // lists. The lambda holds this, so it must not be called after the fixture is gone.
    r.on_result = [this](const char* path) { answers_.push_back(path ? path : "(null)"); };
    return r;
  }
  std::vector<std::string> answers_;
};

// Counts the runs of a tool in runs.log, where names and arguments stand one per line. A hit needs
// a line break after it and a line start before it, so an argument that merely ends in the tool's
// name does not count. "zenity\n--title=Pick\nzenity\n" gives 2.
size_t runs_of(const std::string& log, const std::string& tool) {
  size_t n = 0;
  for (size_t at = 0; (at = log.find(tool + "\n", at)) != std::string::npos; at += tool.size())
    if (at == 0 || log[at - 1] == '\n') ++n;
  return n;
}

TEST_F(FilePicker, TheBuiltinSwitchAndMissingProgramsOpenTheBrowser) {
  // One test: the failed mark is process-wide and never cleared.
  ASSERT_FALSE(desktop_picker_failed());
  FilePickerRequest r = request();
  request_file_picker(nullptr, r);
  EXPECT_TRUE(builtin_browser_state().open) << "no programs on PATH";
  EXPECT_FALSE(desktop_picker_failed());
  EXPECT_TRUE(answers_.empty());

  fake("zenity", prints("/roms/game.sfc"));
  setenv("QUORVEX_BUILTIN_FILE_PICKER", "1", 1);
  EXPECT_FALSE(offer_builtin_browser()) << "the forced browser is the only one";
  // The first request left the browser open. Without this reset the next check for an open browser
  // would pass even if the forced request did nothing.
  builtin_browser_state() = BuiltinBrowserState{};
  // The earlier request gave its continuation away, so a request is built anew before each call.
  r = request();
  request_file_picker(nullptr, r);
  EXPECT_TRUE(builtin_browser_state().open);
  EXPECT_FALSE(r.on_result) << "the browser took the continuation";
  EXPECT_EQ(runs(), "");
  // Each of these four values leaves the switch off, so each round must run zenity and keep the
  // browser shut.
  for (const char* off : {"0", "false", "FALSE", ""}) {
    setenv("QUORVEX_BUILTIN_FILE_PICKER", off, 1);
    builtin_browser_state() = BuiltinBrowserState{};
    r = request();
    request_file_picker(nullptr, r);
    EXPECT_FALSE(builtin_browser_state().open) << off;
  }
  // The answers are not cleared between rounds: four rounds give four entries. They are there as
  // soon as request_file_picker returns, because the desktop dialog is waited for.
  EXPECT_EQ(answers_, (std::vector<std::string>{"/roms/game.sfc", "/roms/game.sfc", "/roms/game.sfc", "/roms/game.sfc"}));
  EXPECT_FALSE(offer_builtin_browser());

  // A failing program: the mark is set and the same request opens in the
  // browser, which answers later; the next request tries the program again.
  answers_.clear();
  // This replaces the script that worked, while runs.log keeps the four runs already made.
  fake("zenity", fails_with_warning("no display"));
  testing::internal::CaptureStderr();
  r = request();
  r.patterns = {"*.sfc"};
  request_file_picker(nullptr, r);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("zenity exited 255"), std::string::npos);
  EXPECT_TRUE(desktop_picker_failed());
  EXPECT_TRUE(offer_builtin_browser());
  // A reference to the live state, not a copy: the title and patterns must have come over from the
  // request that the desktop program failed.
  const BuiltinBrowserState& s = builtin_browser_state();
  EXPECT_TRUE(s.open);
  EXPECT_STREQ(s.title, "Pick");
  EXPECT_EQ(s.patterns, std::vector<std::string>{"*.sfc"});
  EXPECT_TRUE(answers_.empty());
  // Finishing the browser calls the continuation it took over, which is why answers_ was still
  // empty one step earlier.
  builtin_browser_finish("/later.sfc");
  EXPECT_EQ(answers_, std::vector<std::string>{"/later.sfc"});
  testing::internal::CaptureStderr();
  r = request();
  request_file_picker(nullptr, r);
  testing::internal::GetCapturedStderr();
  // Four runs with the switch off, one failed run and one more try make 6. The forced request
  // added none, and the failed mark did not stop the last request from starting zenity.
  EXPECT_EQ(runs_of(runs(), "zenity"), 6u) << runs();
}

// A desktop chooser answers no pad: a request a pad's press made opens the
// built-in browser, one from the keyboard or the mouse the chooser.
TEST_F(FilePicker, APadsPressOpensTheBuiltinBrowserOverADesktopChooser) {
  fake("zenity", prints("/roms/game.sfc"));
  // The second pad round shows that the latest press decides: a keyboard press in between does not
  // switch the pad rule off for good.
  for (const bool from_pad : {true, false, true}) {
    SCOPED_TRACE(from_pad ? "pad" : "keyboard or mouse");
    // The log is appended to, so it is removed to make the expected counts of 0 or 1 hold for a
    // single round.
    std::filesystem::remove(dir_ + "/runs.log");
    builtin_browser_state() = BuiltinBrowserState{};
    answers_.clear();
    picker_note_press(from_pad);
    FilePickerRequest r = request();
    request_file_picker(nullptr, r);
    EXPECT_EQ(builtin_browser_state().open, from_pad);
    EXPECT_EQ(runs_of(runs(), "zenity"), from_pad ? 0u : 1u);
    EXPECT_EQ(answers_, from_pad ? std::vector<std::string>{} : std::vector<std::string>{"/roms/game.sfc"});
  }
  // The noted press is kept outside the fixture. Left at true, it would send the requests of later
  // tests to the browser.
  picker_note_press(false);
}

TEST_F(FilePicker, ACancelAnswersNullOnceAndARequestWithoutContinuationIsSilent) {
  fake("zenity", "exit 1");
  FilePickerRequest r = request();
  testing::internal::CaptureStderr();
  request_file_picker(nullptr, r);
  // This request has no continuation, so its cancelled dialog has nobody to tell and must neither
  // crash nor report anything.
  FilePickerRequest bare;
  request_file_picker(nullptr, bare);
  request_open_file_picker(nullptr, nullptr, {}, nullptr, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Three dialogs were cancelled but one continuation existed, so there is exactly one entry. A
  // cancel also does not fall back to the browser.
  EXPECT_EQ(answers_, std::vector<std::string>{"(null)"});
  EXPECT_FALSE(builtin_browser_state().open);
}

TEST_F(FilePicker, OnlyAFolderRequestPassesItsStartPath) {
  fake("zenity", "exit 1");
  for (uint32_t kind : {FILE_PICKER_OPEN, FILE_PICKER_SAVE, FILE_PICKER_FOLDER}) {
    FilePickerRequest r = request(kind);
    r.start_path = "/start/here";
    request_file_picker(nullptr, r);
  }
  const std::string log = runs();
  // Equal first and last positions mean the path occurs at most once in the log of all three
  // kinds. They would also be equal if it were absent, so the next check is needed to prove that
  // the folder request passed it.
  EXPECT_EQ(log.find("/start/here"), log.rfind("/start/here"));
  EXPECT_NE(log.find("--filename=/start/here/\n"), std::string::npos) << log;
  EXPECT_NE(log.find("--title=Pick\n"), std::string::npos);
}

TEST_F(FilePicker, TheBuildersGiveTheDesktopTheirTitlePatternsAndLabel) {
  fake("zenity", prints("/d/out.ini"));
  std::string got;
  // The lambda refers to a local, which is fine here because the fake answers before the call
  // returns.
  request_save_file_picker(nullptr, "Export", {"*.ini"}, "Settings", [&](const char* p) { got = p ? p : "(null)"; });
  EXPECT_EQ(got, "/d/out.ini");
  // Matching both lines as one text also checks that the filter directly follows the title.
  EXPECT_NE(runs().find("--title=Export\n--file-filter=Settings | *.ini\n"), std::string::npos) << runs();
  // With no title and no start path the folder dialog gets its default title and "./".
  request_folder_picker(nullptr, nullptr, [&](const char* p) { got = p ? p : "(null)"; });
  EXPECT_NE(runs().find("--title=Select folder\n--filename=./\n"), std::string::npos) << runs();
}

TEST(CardFileSelection, ASecondSelectionWhilePendingIsRefused) {
  int calls = 0;
  begin_card_file_selection(1, "/cards/a.mcd", [&](const std::filesystem::path&) { ++calls; });
  try {
    // Adding 100 rather than 1 makes the total tell which continuation ran: the final 1 proves
    // that the refused one replaced nothing.
    begin_card_file_selection(2, "/cards/b.mcd", [&](const std::filesystem::path&) { calls += 100; });
    ADD_FAILURE() << "no refusal";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "A file selection is already pending");
  }
  PendingCardSelection taken = take_card_file_selection();
  EXPECT_TRUE(taken.pending);
  EXPECT_EQ(taken.kind, 1);
  EXPECT_EQ(taken.path, "/cards/a.mcd");
  taken.continuation("/cards/chosen.mcd");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(take_card_file_selection().pending) << "the take leaves none pending";
  begin_card_file_selection(0, "/cards/c.mcd", nullptr);  // the continuation may begin a new one
  // This take also empties the shared record, so the next test can begin its own selection without
  // being refused.
  EXPECT_TRUE(take_card_file_selection().pending);
}

// The run loop's answer, with and without a platform service: the desktop's
// answer is the error text and no continuation; the record is taken before
// the service runs.
TEST(CardFileSelection, TheAnswerGoesToTheStatusOrTheContinuation) {
  struct Case {
    const char* name;
    bool has_service;
    // The first text is the chosen path, the second an error. When both are given the error wins
    // and the continuation is not called.
    CardFileAnswer answer;
    bool continuation_throws;
    // An empty status means the sink must not be called at all; an empty chosen means the
    // continuation must not run.
    std::string status, chosen;
  };
  const Case cases[] = {
      {"no service", false, {}, false, "No writable card service is available on this platform.", ""},
      {"a path", true, {"/cards/new.mcd", ""}, false, "", "/cards/new.mcd"},
      {"an error", true, {"/cards/new.mcd", "Card busy"}, false, "Card busy", ""},
      {"nothing chosen", true, {"", ""}, false, "", ""},
      {"a throwing continuation", true, {"/cards/new.mcd", ""}, true, "Card is read-only", "/cards/new.mcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "(none)" is a value the sink is never given here, so it shows that no status was sent.
    std::string status = "(none)", chosen, asked;
    const auto sink = [&](const std::string& text) { status = text; };
    // Stays empty in the first case, which is how the missing platform service is expressed.
    CardFileService service;
    if (c.has_service)
      service = [&](int32_t kind, const std::filesystem::path& start) {
        EXPECT_FALSE(take_card_file_selection().pending) << "taken before the service runs";
        asked = std::to_string(kind) + " " + start.string();
        return c.answer;
      };
    // Also shows that the round before left nothing behind.
    EXPECT_FALSE(serve_card_file_selection(service, sink)) << "none pending";
    begin_card_file_selection(3, "/cards/a.mcd", [&](const std::filesystem::path& p) {
      chosen = p.string();
      // Beginning here works only because the record was taken first; otherwise it would be
      // refused as already pending. It comes before the throw, so the new selection has to survive
      // the exception too.
      begin_card_file_selection(0, "/cards/next.mcd", nullptr);  // may begin the next one
      if (c.continuation_throws) throw std::runtime_error("Card is read-only");
    });
    // True means a selection was handled, whatever came of it: a missing service, an error and a
    // throwing continuation all count.
    EXPECT_TRUE(serve_card_file_selection(service, sink));
    EXPECT_EQ(status, c.status.empty() ? "(none)" : c.status);
    EXPECT_EQ(chosen, c.chosen);
    if (c.has_service) {
      EXPECT_EQ(asked, "3 /cards/a.mcd");
    }
    // chosen is set exactly when the continuation ran, and that is when a next selection exists.
    // The take clears it for the next round.
    EXPECT_EQ(take_card_file_selection().pending, !c.chosen.empty()) << "the continuation's new selection stays";
  }
}

}  // namespace
