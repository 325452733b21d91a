// The desktop dialogs over fake zenity and kdialog programs: which program
// runs on which desktop, what its exit status means, the argument lists it
// gets, the environment it inherits, the wrong-type check and the
// self-test.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/base/helper_program.h"
#include "launcher/content/pickers/native_dialogs.h"
#include "launcher/content/pickers/picker_selftest.h"
#include "launcher/content/pickers/warning_box.h"
#include "tests/launcher/content/pickers/fake_pickers.h"

namespace {

using Lines = std::vector<std::string>;

// Splits at line breaks. A final line break adds no empty entry, but empty lines inside are kept:
// "a\n\nb\n" gives "a", "" and "b". A last line without a break is kept as well.
Lines lines_of(const std::string& text) {
  Lines out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// Counts matches that may overlap, since the search moves on by one character: "aa" is found twice
// in "aaa".
size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class NativeDialogs : public FakePickers {};

std::vector<std::string> g_boxes;
// Stands in for the real box, so nothing appears on screen. The texts go to a global as
// "title|text", and each round must clear it before it looks.
void record_box(const char* title, const char* text) { g_boxes.push_back(std::string(title) + "|" + text); }

TEST_F(NativeDialogs, ToolOrderByDesktopAndInstalledPrograms) {
  struct Row {
    const char* session;  // null: unset
    const char* current;
    bool kdialog, zenity;  // installed
    bool kdialog_ok, zenity_ok;
    const char* runs;  // tool names in order
    int result;
    const char* out;
    // How many stderr lines the choosers caused. A program that is not installed adds none; one
    // that ran and failed adds one.
    size_t reports;
  };
  // The desktop decides only who is asked first. The other program is asked when the first is
  // missing or fails, so a gnome session with only kdialog still gets an answer, and lxqt asks
  // kdialog before zenity. The result is -1 when neither gives an answer.
  const Row rows[] = {
      {"KDE", nullptr, true, true, true, true, "kdialog\n", 1, "/k/game.sfc", 0},
      {nullptr, "GNOME", true, true, true, true, "zenity\n", 1, "/z/game.sfc", 0},
      {"", "KDE-Plasma", true, true, true, true, "kdialog\n", 1, "/k/game.sfc", 0},  // empty session: the current one
      {"gnome", nullptr, true, false, true, true, "kdialog\n", 1, "/k/game.sfc", 0},
      {"KDE", nullptr, false, true, true, true, "zenity\n", 1, "/z/game.sfc", 0},
      {"lxqt", nullptr, true, true, false, false, "kdialog\nzenity\n", -1, "", 2},
      {nullptr, "GNOME", true, true, true, false, "zenity\nkdialog\n", 1, "/k/game.sfc", 1},
      {nullptr, nullptr, false, false, true, true, "", -1, "", 0},
  };
  for (const Row& r : rows) {
    // Rows differ in what is installed, so programs and log from the row before must go first.
    std::filesystem::remove(bin_ + "/kdialog");
    std::filesystem::remove(bin_ + "/zenity");
    std::filesystem::remove(dir_ + "/runs.log");
    if (r.session) setenv("XDG_SESSION_DESKTOP", r.session, 1); else unsetenv("XDG_SESSION_DESKTOP");
    if (r.current) setenv("XDG_CURRENT_DESKTOP", r.current, 1); else unsetenv("XDG_CURRENT_DESKTOP");
    if (r.kdialog) fake("kdialog", r.kdialog_ok ? prints("/k/game.sfc") : fails_with_warning("k broke"));
    if (r.zenity) fake("zenity", r.zenity_ok ? prints("/z/game.sfc") : fails_with_warning("z broke"));
    char out[1024];
    testing::internal::CaptureStderr();
    const int got = pick_open_file_matching(nullptr, nullptr, 0, nullptr, out, sizeof out);
    const std::string err = testing::internal::GetCapturedStderr();
    // The log also holds each program's arguments. Keeping just the two names leaves the order in
    // which they were started.
    std::string ran;
    for (const std::string& line : lines_of(runs()))
      if (line == "kdialog" || line == "zenity") ran += line + "\n";
    const std::string row = std::string(r.session ? r.session : "-") + "/" + (r.current ? r.current : "-");
    EXPECT_EQ(ran, r.runs) << row;
    EXPECT_EQ(got, r.result) << row;
    EXPECT_EQ(count_of(err, "[launcher] file picker: "), r.reports) << row << err;
    EXPECT_STREQ(out, r.out) << row;
  }
}

// A refused answer (two lines, a path past the system's limit) is said in
// a box as well as on stderr; a path up to that limit is used whole.
TEST_F(NativeDialogs, ExitStatusesAndWhatTheyReport) {
  // The results are 1 for a path, 0 for nothing chosen and -1 for a chooser that failed. A refused
  // answer is 0, not -1: the user did choose, so the browser must not open on top of the warning.
  struct Row {
    const char* body;
    int result;
    const char* out;
    const char* report;  // the whole stderr
    const char* box = nullptr;
  };
  const char* const two_lines = "File chooser|The chosen name holds a line break, so nothing was opened.\nRename the "
                                "file and choose it again.";
  // One slash and 1999 letters make 2000 bytes, well past a small read buffer.
  const std::string long_path = "/" + std::string(1999, 'p');
  const std::string long_body = prints(long_path);
  // One slash and 4094 letters make 4095 bytes, the longest path accepted. With CR LF the program
  // prints 4097 bytes, so the limit has to be applied to the path without its line end.
  const std::string longest_path = "/" + std::string(4094, 'q');
  const std::string longest_body = "printf '%s\\r\\n' '" + longest_path + "'\nexit 0";
  // One letter more makes 4096 bytes, which is refused whole rather than cut, as a cut path would
  // name another file.
  const std::string too_long_body = prints(longest_path + "q");
  // The rows point into the strings above through c_str(), so those strings must outlive the
  // table.
  const Row rows[] = {
      {"exit 1", 0, "", ""},
      {"printf '/a/first.sfc\\r\\n'\nexit 0", 1, "/a/first.sfc", ""},
      // Either line alone names a file that was not chosen.
      {"printf '/a/first.sfc\\r\\n/a/second.sfc\\n'\nexit 0", 0, "",
       "[launcher] file picker: zenity answered more than one line (a name with a line break); nothing is opened\n",
       two_lines},
      {"printf '/a/fir\\nst.sfc'\nexit 0", 0, "",
       "[launcher] file picker: zenity answered more than one line (a name with a line break); nothing is opened\n",
       two_lines},
      {"exit 0", -1, "",
       "[launcher] file picker: zenity exited 0 without printing a path; falling back to the built-in browser\n"},
      {"printf 'w\\n\\n' >&2\nexit 255", -1, "",
       "[launcher] file picker: zenity exited 255; falling back to the built-in browser \xE2\x80\x94 w\n"},
      {"kill -9 $$", -1, "",
       "[launcher] file picker: zenity was killed by signal 9; falling back to the built-in browser\n"},
      // GLib's warnings begin with a line break: the reason stays on the
      // one line, its own line breaks made spaces.
      {"printf '\\n(zenity:7): Gtk-WARNING **: cannot open display\\r\\nagain\\n' >&2\nkill -15 $$", -1, "",
       "[launcher] file picker: zenity was killed by signal 15; falling back to the built-in browser \xE2\x80\x94 "
       "(zenity:7): Gtk-WARNING **: cannot open display again\n"},
      {"exit 3", -1, "", "[launcher] file picker: zenity exited 3; falling back to the built-in browser\n"},
      {"printf '/a/b\\000/c\\n'\nexit 0", -1, "",
       "[launcher] file picker: zenity exited 0 without printing a path; falling back to the built-in browser\n"},
      {long_body.c_str(), 1, long_path.c_str(), ""},
      {longest_body.c_str(), 1, longest_path.c_str(), ""},  // 4095 bytes, then CR LF
      {too_long_body.c_str(), 0, "", "[launcher] file picker: zenity printed a path longer than 4095 bytes; ignored\n",
       "File chooser|The chosen path is longer than 4095 bytes, so nothing was opened.\nMove the file to a shorter "
       "path and choose it again."},
  };
  const char* argv[] = {"zenity", nullptr};
  set_warning_box_hook(record_box);
  for (const Row& r : rows) {
    fake("zenity", r.body);
    g_boxes.clear();
    // The old text shows that the buffer is emptied on every outcome without a path. 4096 bytes
    // are just enough for the longest path and its terminating null.
    char out[4096] = "stale";
    testing::internal::CaptureStderr();
    EXPECT_EQ(spawn_picker_tool(argv, out, sizeof out), r.result) << r.body;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.report) << r.body;
    EXPECT_STREQ(out, r.out) << r.body;
    // A row without a box expects none at all: ordinary failures are told on stderr only, refused
    // answers in both places.
    EXPECT_EQ(g_boxes, r.box ? std::vector<std::string>{r.box} : std::vector<std::string>{}) << r.body;
  }
  // The hook is process-wide, so it is taken out before later tests run.
  set_warning_box_hook(nullptr);
  // With the program gone, the failure to start it must be told apart from a program that ran and
  // failed, and must carry the system's reason.
  std::filesystem::remove(bin_ + "/zenity");
  char out[16];
  testing::internal::CaptureStderr();
  EXPECT_EQ(spawn_picker_tool(argv, out, sizeof out), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[launcher] file picker: zenity could not be started; falling back to the built-in browser \xE2\x80\x94 " +
                std::string(std::strerror(ENOENT)) + "\n");
}

TEST_F(NativeDialogs, ArgumentListsOfTheSixForms) {
  // Both fakes log their arguments and then cancel. A cancel ends the request without asking the
  // other program, so the log holds one argument list per call.
  fake("zenity", "exit 1");
  fake("kdialog", "exit 1");
  // The two spellings of one extension are both passed as patterns, since matching may heed case,
  // but the label names it once, in the spelling that came first.
  const char* snes[] = {"*.sfc", "*.SMC", "*.smc"};
  const char* empties[] = {"", ""};
  const char* ini[] = {"*.ini"};
  struct Row {
    const char* desktop;
    std::function<int(char*, size_t)> call;
    Lines argv;
  };
  // zenity takes "label | patterns" and kdialog "patterns | label". For a folder zenity's start
  // path gets a closing slash, while kdialog gets the path as it is. No pattern list at all adds a
  // second "All files" filter; a list of blank patterns does not.
  const Row rows[] = {
      {"GNOME", [](char* o, size_t n) { return pick_open_file_matching(nullptr, nullptr, 0, nullptr, o, n); },
       {"zenity", "--file-selection", "--title=Select file", "--file-filter=Any file | *",
        "--file-filter=All files | *"}},
      {"GNOME", [&](char* o, size_t n) { return pick_open_file_matching("Pick", empties, 2, nullptr, o, n); },
       {"zenity", "--file-selection", "--title=Pick", "--file-filter=Any file | *"}},
      {"GNOME", [&](char* o, size_t n) { return pick_open_file_matching(nullptr, snes, 3, "SNES ROM", o, n); },
       {"zenity", "--file-selection", "--title=Select file", "--file-filter=SNES ROM (.sfc, .SMC) | *.sfc *.SMC *.smc"}},
      {"GNOME", [&](char* o, size_t n) { return pick_save_file("Export", ini, 1, "Settings", o, n); },
       {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=Export",
        "--file-filter=Settings | *.ini"}},
      {"GNOME", [](char* o, size_t n) { return pick_folder_from(nullptr, "/music/msu", o, n); },
       {"zenity", "--file-selection", "--directory", "--title=Select folder", "--filename=/music/msu/"}},
      {"GNOME", [](char* o, size_t n) { return pick_folder(nullptr, o, n); },
       {"zenity", "--file-selection", "--directory", "--title=Select folder", "--filename=./"}},
      {"KDE", [&](char* o, size_t n) { return pick_open_file_matching(nullptr, snes, 3, "SNES ROM", o, n); },
       {"kdialog", "--getopenfilename", ".", "*.sfc *.SMC *.smc | SNES ROM (.sfc, .SMC)", "--title", "Select file"}},
      {"KDE", [&](char* o, size_t n) { return pick_save_file(nullptr, ini, 1, nullptr, o, n); },
       {"kdialog", "--getsavefilename", ".", "*.ini", "--title", "Save file"}},
      {"KDE", [](char* o, size_t n) { return pick_folder_from("Music", "/music", o, n); },
       {"kdialog", "--getexistingdirectory", "/music", "--title", "Music"}},
  };
  for (const Row& r : rows) {
    std::filesystem::remove(dir_ + "/runs.log");
    setenv("XDG_SESSION_DESKTOP", r.desktop, 1);
    char out[1024];
    // Each fake exits 1, so every form must report a cancel.
    EXPECT_EQ(r.call(out, sizeof out), 0);
    Lines got = lines_of(runs());
    if (!got.empty() && got.back().empty()) got.pop_back();
    EXPECT_EQ(got, r.argv);
  }
  char tiny[1];
  // A missing buffer or one of size 0 is a failure, -1, and not the 0 the cancelling fakes would
  // lead to.
  EXPECT_EQ(pick_save_file(nullptr, nullptr, 0, nullptr, nullptr, 16), -1);
  EXPECT_EQ(pick_folder_from(nullptr, nullptr, tiny, 0), -1);
}

TEST(FilterTexts, JoinAndDescribe) {
  struct Row {
    std::vector<const char*> patterns;
    // Given apart from the list so that a negative count can be tried; it is treated like an empty
    // list.
    int count;
    const char* joined;
    const char* described;
  };
  // The joined text keeps every usable pattern, while the description drops repeats that differ
  // only in case and turns a "*" among others into a note. Empty and null patterns are skipped in
  // both, and a name without a wildcard is shown as it is.
  const Row rows[] = {
      {{"*.sfc", "*.SFC", "*"}, 3, "*.sfc *.SFC *", ".sfc (other filenames also shown)"},
      {{}, 0, "*", "Any file"},
      {{"*.*"}, 1, "*.*", "Any file"},
      {{"*.sfc", "*.SMC", "*.smc"}, 3, "*.sfc *.SMC *.smc", ".sfc, .SMC"},
      {{"*.png", "*"}, 2, "*.png *", ".png (other filenames also shown)"},
      {{"", nullptr, "keys.bin"}, 3, "keys.bin", "keys.bin"},
      {{"*.sfc"}, -1, "*", "Any file"},
  };
  for (const Row& r : rows) {
    char joined[256], described[512];
    join_filter_patterns(joined, sizeof joined, r.patterns.data(), r.count);
    describe_file_filters(r.patterns.data(), r.count, described, sizeof described);
    EXPECT_STREQ(joined, r.joined);
    EXPECT_STREQ(described, r.described);
  }
  describe_file_filters(nullptr, 0, nullptr, 8);  // no buffer: nothing happens
  // The first pattern that does not fit is cut at the end and ends the list.
  const char* two[] = {"*.abc", "*.defgh", "*.z"};
  // Room for 9 characters and the null: "*.abc", a space and the first three of "*.defgh". "*.z"
  // is not tried after that.
  char small[10];
  join_filter_patterns(small, sizeof small, two, 3);
  EXPECT_STREQ(small, "*.abc *.d");
  // Five characters and the null: the text ends after the first comma.
  char cut[6];
  describe_file_filters(two, 3, cut, sizeof cut);
  EXPECT_STREQ(cut, ".abc,");
}

// The chooser's filter line: a label that already lists the extensions is
// shown once, not followed by the same list again.
TEST(FilterTexts, TheLineNamesTheExtensionsOnce) {
  struct Row {
    const char* label;
    std::vector<const char*> patterns;
    const char* line;
  };
  // The description is left out only if the label names every extension as a whole, whatever the
  // case: "*.GB" is found in "(.gb/.gbc)". A "*" still adds its note, as the label says nothing
  // about other names. With no label the description stands alone.
  const Row rows[] = {
      {"SNES ROM (.sfc .smc .fig .swc)", {"*.sfc", "*.smc", "*.fig", "*.swc"}, "SNES ROM (.sfc .smc .fig .swc)"},
      {"Game Boy ROM (.gb/.gbc)", {"*.GB", "*.gbc"}, "Game Boy ROM (.gb/.gbc)"},
      {"SNES ROM (.sfc)", {"*.sfc", "*"}, "SNES ROM (.sfc) (other filenames also shown)"},
      {"SNES ROM", {"*.sfc", "*.smc"}, "SNES ROM (.sfc, .smc)"},
      // ".gb" inside ".gbc" is not the ".gb" pattern.
      {"Game Boy Color ROM (.gbc)", {"*.gbc", "*.gb"}, "Game Boy Color ROM (.gbc) (.gbc, .gb)"},
      {"Keys (keys.bin)", {"keys.bin"}, "Keys (keys.bin)"},
      {"Backup (.bin)", {"keys.bin"}, "Backup (.bin) (keys.bin)"},
      {"Any", {}, "Any (Any file)"},
      {"", {"*.sfc"}, ".sfc"},
      {nullptr, {"*.sfc"}, ".sfc"},
  };
  for (const Row& r : rows) {
    char line[768];
    describe_file_filter_line(r.label, r.patterns.data(), (int)r.patterns.size(), line, sizeof line);
    EXPECT_STREQ(line, r.line) << (r.label ? r.label : "null");
  }
  // Eight characters and the null, just the length of "SNES ROM"; the rest of the label and the
  // description are cut off.
  char cut[9];
  describe_file_filter_line("SNES ROM (.sfc)", nullptr, 0, cut, sizeof cut);
  EXPECT_STREQ(cut, "SNES ROM");
  describe_file_filter_line("x", nullptr, 0, nullptr, 8);  // no buffer: nothing happens
}

TEST_F(NativeDialogs, TheChildGetsACleanedEnvironmentAndNoOtherDescriptors) {
  const std::string env_file = dir_ + "/env.txt", fd_file = dir_ + "/fd.txt";
  const int fd = open((dir_ + "/held.txt").c_str(), O_CREAT | O_WRONLY, 0600);  // inheritable on purpose
  // Numbers 0 to 2 are the standard streams, which the dialog has for its own use, so the test
  // needs a higher one.
  ASSERT_GE(fd, 3);
  // The script writes down its environment, then asks what its own descriptor of that number
  // points to. readlink prints nothing if it is not open. $$ stays the script's process id
  // although readlink runs as its child.
  fake("zenity", "/usr/bin/env > '" + env_file + "'\n/usr/bin/readlink /proc/$$/fd/" + std::to_string(fd) +
                     " > '" + fd_file + "'\n" + prints("/x.sfc"));
  // These would make a host program load libraries or modules from the launcher's bundle. Setting
  // them here affects only programs started later, not this process.
  for (const char* name : {"LD_PRELOAD", "LD_AUDIT", "GTK_PATH", "PYTHONPATH", "APPIMAGE", "QT_PLUGIN_PATH"})
    setenv(name, "/nowhere/x", 1);
  setenv("LD_LIBRARY_PATH", "/bundle/lib", 1);
  // The host's own library path, kept under another name. The child must get it as LD_LIBRARY_PATH
  // in place of "/bundle/lib", and must not see this name.
  setenv("RECOMP_HOST_LD_LIBRARY_PATH", "/usr/lib", 1);
  // An unrelated variable must pass through: the environment is filtered, not replaced.
  setenv("PICKER_TEST_KEPT", "yes", 1);
  const char* argv[] = {"zenity", nullptr};
  char out[64];
  EXPECT_EQ(spawn_picker_tool(argv, out, sizeof out), 1);
  // Cleared before the checks, since the fixture does not restore these names and later tests
  // start programs too.
  for (const char* name : {"LD_PRELOAD", "LD_AUDIT", "GTK_PATH", "PYTHONPATH", "APPIMAGE", "QT_PLUGIN_PATH",
                           "RECOMP_HOST_LD_LIBRARY_PATH", "LD_LIBRARY_PATH", "PICKER_TEST_KEPT"})
    unsetenv(name);
  close(fd);
  const std::string env = read(env_file);
  for (const char* gone : {"LD_PRELOAD=", "LD_AUDIT=", "GTK_PATH=", "PYTHONPATH=", "APPIMAGE=", "QT_PLUGIN_PATH=",
                           "RECOMP_HOST_LD_LIBRARY_PATH="})
    EXPECT_EQ(env.find(std::string("\n") + gone), std::string::npos) << gone << "\n" << env;
  // The line break in front anchors the name to a line start, so the longer name that ends in
  // LD_LIBRARY_PATH cannot match, and the one added before the text lets the first line match. A
  // count of 1 rules out a second, older entry.
  EXPECT_EQ(count_of("\n" + env, "\nLD_LIBRARY_PATH="), 1u) << env;
  EXPECT_NE(("\n" + env).find("\nLD_LIBRARY_PATH=/usr/lib\n"), std::string::npos) << env;
  EXPECT_NE(env.find("PICKER_TEST_KEPT=yes\n"), std::string::npos);
  EXPECT_EQ(read(fd_file), "") << "the launcher's descriptor reached the dialog";
}

// Run with another user's HOME (su without "-", sudo -E), the chooser gets
// the running user's own home and none of the base folders in another
// user's tree, so it makes nothing (dconf, GTK's settings) in that home.
TEST_F(NativeDialogs, AChooserRunWithAnotherUsersHomeGetsTheUsersOwn) {
  // As root, a folder of the nobody user; else the root folder, root's.
  std::string other = "/";
  // Only root can give a folder away, so only then is a separate one made. For any other user the
  // root folder already belongs to someone else.
  if (geteuid() == 0) {
    other = dir_ + "/alice";
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
  }
  const std::string own = dir_ + "/own";
  ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
  // getpwuid returns storage that a later call may overwrite; the home path is copied into the
  // rows before any chooser starts.
  const passwd* pw = getpwuid(geteuid());
  ASSERT_TRUE(pw && pw->pw_dir);
  const char* const names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};
  struct Row {
    const char* values[5];  // relative to other ("o") or own ("m"); null: unset
    std::string shown;      // what the chooser sees, "-" for unset
  };
  const std::string o = other == "/" ? "" : other;
  // A foreign HOME becomes the home from the user database, while a foreign base folder is simply
  // unset. Each variable is judged by itself: the user's own state folder stays in the first row
  // although HOME is replaced, and the own HOME stays in the second although the config folder
  // goes. What was unset stays unset.
  const Row rows[] = {
      {{"o", "o/.config", "o/.cache", nullptr, "m/state"}, std::string(pw->pw_dir) + "|-|-|-|" + own + "/state"},
      {{"m", "o/.config", "m/cache", "m/data", nullptr}, own + "|-|" + own + "/cache|" + own + "/data|-"},
      {{"m", "m/config", nullptr, nullptr, nullptr}, own + "|" + own + "/config|-|-|-"},
  };
  // The fixture restores HOME but not the XDG folders, so the test keeps all five itself.
  std::vector<std::pair<const char*, std::string>> saved;
  for (const char* name : names)
    if (const char* v = getenv(name)) saved.push_back({name, v});
  // The environment comes back as if it were the chosen path. The shell form prints "-" for a
  // variable that is unset, which tells it apart from one set to nothing.
  fake("zenity", "printf '%s|%s|%s|%s|%s\\n' \"${HOME--}\" \"${XDG_CONFIG_HOME--}\" \"${XDG_CACHE_HOME--}\" "
                 "\"${XDG_DATA_HOME--}\" \"${XDG_STATE_HOME--}\"");
  const char* argv[] = {"zenity", nullptr};
  for (const Row& r : rows) {
    for (int i = 0; i < 5; ++i) {
      if (!r.values[i]) {
        unsetenv(names[i]);
        continue;
      }
      // The first letter picks the base and the rest is appended: "m/cache" becomes the own folder
      // plus "/cache". The test makes none of these subfolders.
      const std::string v = (r.values[i][0] == 'o' ? (o.empty() ? std::string("/") : o) : own) +
                            std::string(r.values[i] + 1);
      setenv(names[i], v.c_str(), 1);
    }
    char out[1024];
    EXPECT_EQ(spawn_picker_tool(argv, out, sizeof out), 1) << r.shown;
    EXPECT_EQ(std::string(out), r.shown);
  }
  // All five are unset first, so a name that was unset before the test ends up unset again; then
  // the kept ones are put back.
  for (const char* name : names) unsetenv(name);
  for (const auto& [name, value] : saved) setenv(name, value.c_str(), 1);
}

TEST_F(NativeDialogs, OnlyAValueOtherThanZeroOrFalseForcesTheBuiltinBrowser) {
  // The off words are compared as written: "false" and "FALSE" are off, but "False" counts as any
  // other value and forces the browser.
  const struct {
    const char* value;  // null: unset
    bool forced;
  } rows[] = {{"1", true}, {"yes", true}, {"False", true}, {"0", false}, {"false", false}, {"FALSE", false},
              {"", false}, {nullptr, false}};
  for (const auto& r : rows) {
    if (r.value) setenv("QUORVEX_BUILTIN_FILE_PICKER", r.value, 1); else unsetenv("QUORVEX_BUILTIN_FILE_PICKER");
    EXPECT_EQ(builtin_file_picker_forced(), r.forced) << (r.value ? r.value : "(unset)");
  }
}

TEST_F(NativeDialogs, AFileOfTheWrongTypeIsRefusedAfterAWarning) {
  set_warning_box_hook(record_box);
  const char* sfc[] = {"*.sfc"};
  // Neither entry is usable, so the dialog offered every file and the answer must not be checked
  // against the list.
  const char* none[] = {"", nullptr};
  struct Row {
    const char* picked;
    const char* const* patterns;
    int count;
    int result;
    bool warned;
  };
  // The extension is compared without regard to case and taken from the last path component only,
  // so the ".sfc" of a folder does not help "readme".
  const Row rows[] = {
      {"/games/game.SFC", sfc, 1, 1, false},
      {"/games/game.zip", sfc, 1, 0, true},
      {"/games.sfc/readme", sfc, 1, 0, true},  // no extension in the last component
      {"/games/game.zip", nullptr, 0, 1, false},
      {"/games/game.zip", none, 2, 1, false},  // offered as "Any file"
  };
  for (const Row& r : rows) {
    g_boxes.clear();
    fake("zenity", prints(r.picked));
    char out[1024];
    // A refused file gives 0, as if nothing was chosen, so no second chooser and no browser follow
    // the warning.
    EXPECT_EQ(pick_open_file_matching(nullptr, r.patterns, r.count, nullptr, out, sizeof out), r.result) << r.picked;
    EXPECT_STREQ(out, r.result == 1 ? r.picked : "") << r.picked;
    // Stops the test on a wrong count, because the next check reads the first entry.
    ASSERT_EQ(g_boxes.size(), r.warned ? 1u : 0u) << r.picked;
    if (r.warned) {
      EXPECT_EQ(g_boxes[0],
                "Select file|This file type is not supported here.\nChoose a file with one of these extensions: .sfc");
    }
  }
  set_warning_box_hook(nullptr);
}

TEST_F(NativeDialogs, TheSelfTestRunsForAnyValueButFalseAndZero) {
  const char* kSwitches[] = {"false", "0", ""};
  for (const char* off : kSwitches) {
    setenv("QUORVEX_PICKER_SELFTEST", off, 1);
    testing::internal::CaptureStdout();
    // Switched off, the self-test returns 0 and prints nothing, so the caller can go on with a
    // normal start.
    EXPECT_EQ(run_picker_selftest(), 0) << off;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << off;
  }
  // Unlike the switch for the built-in browser, this one knows "false" only in small letters, so
  // "FALSE" runs the test. No program is installed yet, hence native_available=0 and result -1.
  setenv("QUORVEX_PICKER_SELFTEST", "FALSE", 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(run_picker_selftest(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[picker-selftest] native_available=0\n[picker-selftest] result=-1 path=[]\n"
            "[picker-selftest] builtin_fallback=yes\n");
  fake("zenity", prints("/roms/game.sfc"));
  testing::internal::CaptureStdout();
  // The return value says that the self-test ran, not how it went: it is 1 with a path and with a
  // failed chooser alike.
  EXPECT_EQ(run_picker_selftest(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[picker-selftest] native_available=1\n[picker-selftest] result=1 path=[/roms/game.sfc]\n"
            "[picker-selftest] builtin_fallback=no\n");
  fake("zenity", "exit 9");
  testing::internal::CaptureStdout();
  // The failing chooser also writes its report to stderr; it is caught and dropped, since only the
  // self-test's own lines matter here.
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_picker_selftest(), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("result=-1 path=[]\n[picker-selftest] builtin_fallback=yes\n"),
            std::string::npos);
  // The fixture does not restore this variable, so it is removed by hand.
  unsetenv("QUORVEX_PICKER_SELFTEST");
}

// Each failure line names what happens next: the other chooser when the
// tool order asks it, else the built-in browser.
TEST_F(NativeDialogs, AFailedChooserNamesWhatComesNext) {
  struct Row {
    const char* desktop;
    bool kdialog_ok, zenity_ok;
    const char* report;
  };
  // A failure followed by another chooser says "trying", the last one names the browser. In the
  // third row both lines appear, in the order in which the programs were asked.
  const Row rows[] = {
      {"KDE", false, true, "[launcher] file picker: kdialog was killed by signal 9; trying zenity\n"},
      {"GNOME", true, false, "[launcher] file picker: zenity exited 5; trying kdialog\n"},
      {"KDE", false, false,
       "[launcher] file picker: kdialog was killed by signal 9; trying zenity\n"
       "[launcher] file picker: zenity exited 5; falling back to the built-in browser\n"},
  };
  for (const Row& r : rows) {
    setenv("XDG_SESSION_DESKTOP", r.desktop, 1);
    fake("kdialog", r.kdialog_ok ? prints("/k.sfc") : "kill -9 $$");
    fake("zenity", r.zenity_ok ? prints("/z.sfc") : "exit 5");
    char out[64];
    testing::internal::CaptureStderr();
    // The result is left unchecked, as this test is about the wording alone.
    pick_open_file_matching(nullptr, nullptr, 0, nullptr, out, sizeof out);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.report) << r.desktop;
  }
}

// Signal 0 sends nothing and only asks whether the process can be signalled.
bool process_gone(pid_t pid) {
  // Gone, or a zombie its new parent has not reaped yet.
  if (kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The stat line reads like "812 (sleep) Z 1". The name in brackets may itself hold spaces or
  // brackets, so the last ")" is sought; the state letter stands two characters after it.
  const size_t close = line.rfind(')');
  // No bracket means the process vanished between the two looks and the file could not be read,
  // which also counts as gone.
  return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

// Looks every 10 ms and once more after the last sleep, so an end during that sleep still counts.
bool gone_within(pid_t pid, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (process_gone(pid)) return true;
    usleep(10 * 1000);
  }
  return process_gone(pid);
}

// Opens the file anew on each try, because it may be missing or still empty at first. Gives 0 when
// the time is up; with ms at 0 it tries exactly once.
pid_t read_pid(const std::string& file, int ms) {
  for (int waited = 0;; waited += 10) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    if (waited >= ms) return 0;
    usleep(10 * 1000);
  }
}

int g_service_calls = 0;
std::string g_started_mark;
// Stops once the chooser has started what it waits on.
std::chrono::steady_clock::time_point g_stopped_at;
bool stop_once_started() {
  // The counter comes first so that every call is counted. A stop needs at least the fifth call,
  // which proves that the wait asks again and again, and the mark, which proves that the chooser's
  // child exists.
  if (++g_service_calls < 5 || access(g_started_mark.c_str(), F_OK) != 0) return false;
  g_stopped_at = std::chrono::steady_clock::now();
  return true;
}

// The wait asks its service in short steps; a stop request ends the chooser
// (and what it started) within moments and counts as nothing chosen.
TEST_F(NativeDialogs, AStopRequestEndsTheWaitingChooser) {
  // The child's id is written to another name and then moved, so the file called child appears
  // only when it is complete. The script then waits on a 60 second sleep and would not end by
  // itself.
  fake("zenity", "echo $$ > '" + dir_ + "/pid'\n/bin/sleep 60 &\necho $! > '" + dir_ + "/child.new'\n/bin/mv '" + dir_ + "/child.new' '" + dir_ + "/child'\nwait");
  g_service_calls = 0;
  g_started_mark = dir_ + "/child";
  // Process-wide as well; it is taken out straight after the call, before any check can leave the
  // test early.
  set_helper_wait_service(stop_once_started);
  const char* argv[] = {"zenity", nullptr};
  char out[64] = "stale";
  testing::internal::CaptureStderr();
  const int r = spawn_picker_tool(argv, out, sizeof out);
  const std::string err = testing::internal::GetCapturedStderr();
  set_helper_wait_service(nullptr);
  // Measured from the moment the service asked for the stop, so the time the script took to start
  // does not count.
  EXPECT_LT(std::chrono::steady_clock::now() - g_stopped_at, std::chrono::seconds(1));
  // A stop is not a failure: -1 would open the built-in browser while the launcher is ending.
  EXPECT_EQ(r, 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(err, "[launcher] file picker: zenity closed, as the launcher is ending\n");
  // No waiting time is needed, since the stop came only after both files were written.
  const pid_t helper = read_pid(dir_ + "/pid", 0), child = read_pid(dir_ + "/child", 0);
  ASSERT_GT(helper, 0);
  ASSERT_GT(child, 0);
  EXPECT_TRUE(gone_within(helper, 1000));
  // Ending the script alone would leave its background sleep running, so the stop has to reach
  // what the script started too.
  EXPECT_TRUE(gone_within(child, 1000));
}

// A launcher killed outright (SIGKILL, a crash) takes its chooser with it.
TEST_F(NativeDialogs, AChooserEndsWithTheLauncherKilledOutright) {
  // exec turns the shell into the sleep, so the id written is that of the one process that must
  // end.
  fake("zenity", "echo $$ > '" + dir_ + "/pid'\nexec /bin/sleep 60");
  const pid_t launcher = fork();
  ASSERT_GE(launcher, 0);
  if (launcher == 0) {
    const char* argv[] = {"zenity", nullptr};
    char out[64];
    spawn_picker_tool(argv, out, sizeof out);
    // The forked copy must not return into the test runner, where it would go on with the
    // remaining tests and exit handlers.
    _exit(0);
  }
  // The launcher may be killed only once the chooser runs; before that there would be nothing to
  // take along.
  const pid_t helper = read_pid(dir_ + "/pid", 5000);
  kill(launcher, SIGKILL);
  int status = 0;
  // Reaps the killed copy. The check of the chooser's id comes after this, so that a failed start
  // leaves no launcher behind.
  waitpid(launcher, &status, 0);
  ASSERT_GT(helper, 0);
  EXPECT_TRUE(gone_within(helper, 1000));
  // If the chooser did outlive its launcher, it is ended here rather than left sleeping for a
  // minute.
  if (!process_gone(helper)) kill(helper, SIGKILL);
}

}  // namespace
