// What a play session keeps, end to end with host-test on an image whose
// battery RAM counts its fields (SRAM word 0; byte 2 names the image): the
// battery save when the terminal closes or the program is told to stop,
// save states that belong to another image or cannot be restored (refused
// with their reason, the game and its battery save going on unchanged),
// older states without an identity, a start state that cannot be loaded,
// the script's refused lines and files (in both programs) and the
// autosave's thumbnail.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"
#include "tests/host/ui/screenshot_message.h"

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The identity block that opens a state file (magic, size, SHA-256).
constexpr size_t kIdentity = 40;

class PlaySession : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("t.ini"), entry_test_config());
    const std::string a = read(FIELD_COUNT_IMAGE);
    ASSERT_EQ(a.size(), 32768u);
    std::string b = a;
    b[0x7FC0] = 'G';  // the title's first byte: another image
    std::string c = a;
    c[0x7FD8] = 0x02;  // the header's SRAM size: 4 KiB
    write(path("a.sfc"), a);
    write(path("b.sfc"), b);
    write(path("c.sfc"), c);
  }
  // image's script run, headless and unpaced.
  ChildResult play(const std::string& image, const std::string& script, const std::string& ini = "t.ini") {
    write(path("s.txt"), script);
    return run_child(HOST_TEST_EXE, {"--config", ini, "--capture-out", "d", "--capture-size", "256x224", "--script",
                                     "s.txt", image + ".sfc"},
                     dir_);
  }
  std::string save_of(const std::string& image) { return read(path("saves/" + image + "/save.srm")); }
  // The message line's text in the screenshot a run took at window scale
  // 1, sampled back at the picture's pixels (the picture fills the window).
  std::string message_line_of_screenshot() {
    std::string bmp;
    if (exists(path("screenshots")))
      for (const auto& e : fs::directory_iterator(path("screenshots"))) bmp = read(e.path().string());
    return screenshot_message_line(bmp);
  }
  static int count(const std::string& srm) {
    return srm.size() < 3 ? -1 : (uint8_t)srm[0] | (uint8_t)srm[1] << 8;
  }
  // A load of the slot amid twenty fields.
  static std::string load_run(int slot) {
    return "wait 10\nloadstate " + std::to_string(slot) + "\nwait 10\nquit\n";
  }
  // The fields that load_run counts from a start without a save, loading
  // the empty slot 6: nothing, which a refused load must match.
  int fields_of_a_refused_load(const std::string& image) {
    fs::remove_all(path("saves/" + image));
    const ChildResult r = play(image, load_run(5));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "*** Slot 6 is empty")) << r.out;
    return count(save_of(image));
  }
};

// SIGHUP (a closed terminal), SIGINT, SIGTERM, SIGQUIT (Ctrl+\ at a
// terminal), SIGXCPU (a CPU time limit), the user signals and the others
// the program has no use for (the timers' and the real-time ones among
// them) each end the game through its normal
// exit: the battery save holds the count of the last field run; the ones
// that end it as SIGTERM does are named in the log.
TEST_F(PlaySession, EachStopSignalLeavesTheLastFieldsCount) {
  fs::create_directory(path("dumps"));
  write(path("s.txt"), "dump go\nwait 2000000000\n");
  for (const int sig : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGXCPU, SIGIO, SIGPWR, SIGVTALRM, SIGPROF,
                        SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    SCOPED_TRACE(strsignal(sig));
    fs::remove_all(path("saves"));
    fs::remove(path("dumps/go.fb.bgrx"));
    const std::string out = path("child.out"), err = path("child.err");
    const pid_t pid = fork();
    if (pid == 0) {
      child_prepare(dir_, {{"QUILLON_DUMP_DIR", "dumps"}, {"QUILLON_LOG_CONSOLE", "1"}});
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(121);
      child_exec(HOST_TEST_EXE, {"--config", "t.ini", "--script", "s.txt", "a.sfc"});
    }
    ASSERT_GT(pid, 0);
    // The script's first entry has run once its dump exists: the loop runs.
    bool running = false;
    for (int i = 0; i < 3000 && !(running = exists(path("dumps/go.fb.bgrx"))); ++i) usleep(10000);
    usleep(200000);
    kill(pid, sig);
    const int st = child_wait(pid, 30000);
    ASSERT_TRUE(running) << read(err);
    const std::string log = read(err);
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0) << "\n" << log;
    EXPECT_EQ(WEXITSTATUS(st), 0) << log;
    if (sig >= SIGRTMIN) {
      EXPECT_TRUE(has(log, "stop signal SIGRTMIN+" + std::to_string(sig - SIGRTMIN) + ": ending as on SIGTERM\n"))
          << log;
    } else if (sig != SIGINT && sig != SIGTERM) {
      // The C library calls SIGIO by its other name, SIGPOLL.
      EXPECT_TRUE(has(log, std::string("stop signal SIG") + (sig == SIGIO ? "IO" : sigabbrev_np(sig)))) << log;
    }
    const size_t at = log.find("exit: SDL_QUIT event after ");
    ASSERT_NE(at, std::string::npos) << log;
    const int frames = std::stoi(log.substr(at + 27));
    const std::string srm = save_of("a");
    ASSERT_EQ(srm.size(), 2048u) << log;
    EXPECT_GT(count(srm), 0);
    // Every field but the first raises an NMI that counts.
    EXPECT_EQ(count(srm), frames - 1) << log;
  }
}

// A state of another image is refused with a line that says so; the game
// goes on from its own state, so its battery save carries on from its own
// count with its own name byte. The slot file stays as it was.
TEST_F(PlaySession, AStateOfAnotherImageIsRefused) {
  ChildResult r = play("a", "wait 300\nsavestate 1\nquit\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string state = read(path("saves/a/save1.sav"));
  ASSERT_GT(state.size(), kIdentity);
  EXPECT_EQ(state.compare(0, 4, "QSIM"), 0);
  const int per_run = fields_of_a_refused_load("b");
  const int before = count(save_of("b"));
  write(path("saves/b/save1.sav"), state);
  r = play("b", load_run(1));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "*** Loading slot 2: saves/b/save1.sav\n"
                         "*** Slot 2 not loaded (saves/b/save1.sav): a state of another game image; the game goes on "
                         "unchanged\n"))
      << r.out;
  EXPECT_TRUE(has(r.err, "savestate load REFUSED: saves/b/save1.sav: a state of another game image")) << r.err;
  const std::string srm = save_of("b");
  EXPECT_EQ(count(srm), before + per_run);
  EXPECT_EQ(srm[2], 'G');
  EXPECT_EQ(read(path("saves/b/save1.sav")), state);
}

// At the smallest window (window scale 1, the OpenGL presenter on SDL's
// offscreen driver) the message line shows the refusal's whole reason: the
// screenshot the script takes right after the load, sampled back at the
// picture's pixels (the picture fills the window here), reads as the text.
TEST_F(PlaySession, TheRefusalsReasonFitsTheSmallestWindow) {
  ChildResult r = play("a", "wait 30\nsavestate 1\nquit\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  fs::create_directories(path("saves/b"));
  fs::copy_file(path("saves/a/save1.sav"), path("saves/b/save1.sav"));
  write(path("w.ini"), std::string(entry_test_config()) + "[Graphics]\nWindowScale = 1\nOutputMethod = OpenGL\n");
  std::string ini = read(path("w.ini"));
  ini.replace(ini.find("WindowScale = 2\n"), 16, "");  // the one scale
  write(path("w.ini"), ini);
  write(path("s.txt"), "wait 10\nloadstate 1\nwait 5\nscreenshot\nwait 5\nquit\n");
  r = run_child(HOST_TEST_EXE, {"--config", "w.ini", "--script", "s.txt", "b.sfc"}, dir_,
                {{"SDL_VIDEODRIVER", "offscreen"}, {"QUILLON_NO_LAUNCHER", "1"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_TRUE(has(r.out, "*** Slot 2 not loaded (saves/b/save1.sav): a state of another game image")) << r.out;
  EXPECT_EQ(message_line_of_screenshot(), "Slot 2 not loaded: a state of another game image");
}

// A --load-state that cannot be loaded is said on the message line too,
// with the path and the reason, while the game starts from power-on.
TEST_F(PlaySession, AStartStateThatCannotBeLoadedIsOnTheMessageLine) {
  write(path("junk.sav"), "not a state at all");
  write(path("w.ini"), std::string(entry_test_config()) + "[Graphics]\nWindowScale = 1\nOutputMethod = OpenGL\n");
  std::string ini = read(path("w.ini"));
  ini.replace(ini.find("WindowScale = 2\n"), 16, "");
  write(path("w.ini"), ini);
  write(path("s.txt"), "wait 5\nscreenshot\nwait 5\nquit\n");
  const ChildResult r = run_child(HOST_TEST_EXE, {"--config", "w.ini", "--load-state", "junk.sav", "--script", "s.txt", "a.sfc"},
                                  dir_, {{"SDL_VIDEODRIVER", "offscreen"}, {"QUILLON_NO_LAUNCHER", "1"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_TRUE(has(r.err, "load state FAILED to load: " + path("junk.sav") + " (not a save state)")) << r.err;
  // A long path wraps anywhere: compared without the blanks.
  std::string shown = message_line_of_screenshot(), want = "State not loaded: " + path("junk.sav") + ": not a save state";
  for (std::string* t : {&shown, &want}) t->erase(std::remove(t->begin(), t->end(), ' '), t->end());
  EXPECT_EQ(shown, want);
}

// A state written before states named their image (the same file without
// the identity block) loads as it always did: the count goes on from the
// state's. Stripped of its identity, a state of a cartridge with another
// SRAM size is refused by its layout; with it, by its image.
TEST_F(PlaySession, AStateWithoutIdentityLoadsAndOneOfAnotherSramSizeIsRefused) {
  const int per_run = fields_of_a_refused_load("a");
  ChildResult r = play("a", "wait 100\nsavestate 2\nwait 200\nquit\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string state = read(path("saves/a/save2.sav"));
  ASSERT_GT(state.size(), kIdentity);
  const std::string older = state.substr(kIdentity);
  ASSERT_EQ(older.compare(0, 7, "RSGUARD"), 0);
  const int saved_at = count(read(path("saves/a/save.srm"))) - 200;
  write(path("saves/a/save2.sav"), older);
  r = play("a", load_run(2));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(has(r.out, "not loaded")) << r.out;
  // The state's count, then the fields after the load.
  const int after = count(save_of("a"));
  EXPECT_GT(after, saved_at);
  EXPECT_LT(after, saved_at + per_run);

  struct Case {
    std::string file, why;
  } cases[] = {{older, "made for a cartridge with another SRAM size or board"},
               {state, "a state of another game image"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const int c_per_run = fields_of_a_refused_load("c");
    ASSERT_EQ(save_of("c").size(), 4096u);
    write(path("saves/c/save2.sav"), c.file);
    r = play("c", load_run(2));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "*** Slot 3 not loaded (saves/c/save2.sav): " + c.why + "; the game goes on unchanged\n"))
        << r.out;
    EXPECT_EQ(count(save_of("c")), 2 * c_per_run);
    EXPECT_EQ(read(path("saves/c/save2.sav")), c.file);
  }
}

// A slot file cut short is refused with its reason; the game and the file
// stay as they were.
TEST_F(PlaySession, ATruncatedSlotIsRefused) {
  ChildResult r = play("a", "wait 100\nsavestate 3\nquit\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string state = read(path("saves/a/save3.sav"));
  const int per_run = fields_of_a_refused_load("a");
  for (const size_t size : {state.size() / 2, (size_t)100, (size_t)20}) {
    SCOPED_TRACE(size);
    const int before = count(save_of("a"));
    write(path("saves/a/save3.sav"), state.substr(0, size));
    r = play("a", load_run(3));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "*** Slot 4 not loaded (saves/a/save3.sav): cut short or damaged; the game goes on "
                           "unchanged\n"))
        << r.out;
    EXPECT_EQ(count(save_of("a")), before + per_run);
    EXPECT_EQ(read(path("saves/a/save3.sav")).size(), size);
  }
}

// A line that is no command (a slot outside the save-state menu's, a typo,
// a word where a number goes) is the script's error, named as FILE:LINE:
// the start ends there, before any window or file. The battery save and its backup stay as
// they were, and nothing else appears in the folder.
TEST_F(PlaySession, ARefusedScriptEndsTheStartWritingNothing) {
  ASSERT_EQ(play("a", "wait 30\nquit\n").status, 0);
  ASSERT_EQ(play("a", "wait 30\nquit\n").status, 0);
  const std::string srm = save_of("a"), bak = read(path("saves/a/save.srm.bak"));
  ASSERT_EQ(srm.size(), 2048u);
  ASSERT_EQ(bak.size(), 2048u);
  ASSERT_NE(srm, bak);
  const auto tree = [this] {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.path().filename() != "child.out" && e.path().filename() != "child.err" &&
          e.path().filename() != "s.txt")
        names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = tree();
  struct Case {
    std::string line;
    std::string err;
  } cases[] = {
      {"savestate 16", "savestate takes a slot from 0 to 12 (12 is the quick slot): savestate 16\n"},
      {"savestate 13", "savestate takes a slot from 0 to 12 (12 is the quick slot): savestate 13\n"},
      {"savestate -1", "savestate takes a slot from 0 to 12 (12 is the quick slot): savestate -1\n"},
      {"savestate", "savestate takes a slot from 0 to 12 (12 is the quick slot): savestate\n"},
      {"loadstate 99", "loadstate takes a slot from 0 to 12 (12 is the quick slot): loadstate 99\n"},
      {"turbo maybe", "expected 'turbo on' or 'turbo off': turbo maybe\n"},
      // A typo'd quit would leave an unattended run going for ever.
      {"qiut", "unknown command 'qiut': qiut\n"},
      {"press jump 5", "unknown button 'jump': press jump 5\n"},
      {"until 0000 == zz 30", "'zz' is not a hex value of 8 bits: until 0000 == zz 30\n"},
      {"poke zz 12", "'zz' is not a work-RAM address (0 to 1FFFF): poke zz 12\n"},
      {"dump", "dump takes a name: dump\n"},
      {"wait ten", "wait takes a number of fields from 0: wait ten\n"},
      {std::string("dump a\0b", 8), "a NUL byte inside the line: dump a?b\n"},
      // The quoted word shows its escape and bell as the copy of the line does.
      {"qu\x1b[31mit\x07", "unknown command 'qu?[31mit?': qu?[31mit?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ChildResult r = play("a", "wait 5\n" + c.line + "\nsavestate 1\nquit\n");
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_TRUE(has(r.err, path("s.txt") + ":2: " + c.err)) << r.err;
    EXPECT_TRUE(has(r.err, "exit: script refused (" + path("s.txt") + "); the game did not start")) << r.err;
    EXPECT_FALSE(has(r.err, "window created")) << r.err;
    EXPECT_FALSE(has(r.err, "timed out")) << r.err;
    EXPECT_FALSE(has(r.err, "\x1b") || has(r.err, "\x07")) << r.err;
    EXPECT_EQ(save_of("a"), srm);
    EXPECT_EQ(read(path("saves/a/save.srm.bak")), bak);
    EXPECT_EQ(tree(), before);
  }
}

// Both programs: a script that cannot be read (missing, a FIFO, a folder)
// or has a line that is no command (each kind) ends the start with status
// 3 and the reason, before a window opens or any file (log, settings,
// rom.cfg) is written.
TEST_F(PlaySession, NeitherProgramStartsWithAScriptItCannotUse) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_directory(path("folder"));
  write(path("typo.txt"), "wait 5\nqiut\n");
  // Each kind of line that is no command, one script each.
  const std::pair<std::string, std::string> lines[] = {
      {"press jump 5", "unknown button 'jump'"},
      {"until 0000 == zz 30", "'zz' is not a hex value of 8 bits"},
      // No time-out: an until that never holds would never end the run.
      {"until 0000 == 55", "until takes an address, == or !=, a value and a time-out in fields"},
      {"until16 1FFFE == BEEF", "until16 takes an address, == or !=, a value and a time-out in fields"},
      {"poke zz 12", "'zz' is not a work-RAM address (0 to 1FFFF)"},
      {"dump", "dump takes a name"},
      {"wait ten", "wait takes a number of fields from 0"},
      {"savestate", "savestate takes a slot from 0 to 12 (12 is the quick slot)"},
      {"turbo maybe", "expected 'turbo on' or 'turbo off'"},
      {std::string("quit\0", 5), "a NUL byte inside the line"},
  };
  std::vector<std::pair<std::string, std::string>> bad;
  for (size_t i = 0; i < std::size(lines); i++) {
    const std::string name = "bad" + std::to_string(i) + ".txt";
    write(path(name), "wait 5\n" + lines[i].first + "\nquit\n");
    std::string shown = lines[i].first;
    std::replace(shown.begin(), shown.end(), '\0', '?');
    bad.emplace_back(name, path(name) + ":2: " + lines[i].second + ": " + shown + "\n");
  }
  const auto tree = [this] {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.path().filename() != "child.out" && e.path().filename() != "child.err") names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  std::vector<std::pair<std::string, std::string>> cases = {
      {"missing.txt", "script: cannot open '" + path("missing.txt") + "': No such file or directory\n"},
      {"fifo", "script: cannot open '" + path("fifo") + "': not a regular file\n"},
      {"folder", "script: cannot open '" + path("folder") + "': a directory\n"},
      {"typo.txt", path("typo.txt") + ":2: unknown command 'qiut': qiut\n"},
  };
  cases.insert(cases.end(), bad.begin(), bad.end());
  const std::vector<std::string> before = tree();
  for (const char* exe : {HOST_TEST_EXE, VORNHOLLOW_EXE}) {
    for (const auto& [script, err] : cases) {
      SCOPED_TRACE(std::string(exe) + " " + script);
      const ChildResult r = run_child(exe, {"--config", "t.ini", "--script", script, "a.sfc"}, dir_);
      EXPECT_EQ(r.status, 3) << r.out << r.err;
      EXPECT_TRUE(has(r.err, err)) << r.err;
      EXPECT_TRUE(has(r.err, "exit: script refused (" + path(script) + "); the game did not start")) << r.err;
      EXPECT_FALSE(has(r.err, "window created")) << r.err;
      EXPECT_EQ(tree(), before);
    }
  }
}

// The autosave at exit writes its thumbnail beside the state, as every
// other save does.
TEST_F(PlaySession, TheAutosaveWritesItsThumbnail) {
  write(path("auto.ini"), std::string(entry_test_config()) + "[General]\nAutosave = 1\n");
  const ChildResult r = play("a", "wait 30\nquit\n", "auto.ini");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "*** Saving slot 1: saves/a/save0.sav\n")) << r.out;
  EXPECT_GT(read(path("saves/a/save0.sav")).size(), kIdentity);
  EXPECT_GT(read(path("saves/a/save0.sav.thumb")).size(), 0u);
}

// This game has no rewind settings: a [Rewind] key the user changed gets
// one line saying it has no effect and what does; the ring keeps its
// defaults. A size in the environment that is not a number is named, and
// the default is used.
TEST_F(PlaySession, RewindSettingsSayWhatTheyDo) {
  struct Case {
    std::string ini;
    const char* depth;
    std::string line;
  } cases[] = {
      {"[Rewind]\nEnabled = 0\n", nullptr,
       "rewind.ini: the [Rewind] settings have no effect in this game; QUILLON_REWIND=0 switches rewind off, "
       "QUILLON_REWIND_DEPTH and QUILLON_REWIND_INTERVAL size it\n"},
      {"[Rewind]\nDepth = 100\n", nullptr, "rewind.ini: the [Rewind] settings have no effect in this game;"},
      {"", "abc", "[snes_rewind] Can't parse 'QUILLON_REWIND_DEPTH' = 'abc' (not a whole number from 4 to 240); using 60\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    write(path("rewind.ini"), std::string(entry_test_config()) + c.ini);
    write(path("s.txt"), "wait 5\nquit\n");
    const ChildResult r = run_child(HOST_TEST_EXE,
                                    {"--config", "rewind.ini", "--capture-out", "d", "--capture-size", "256x224",
                                     "--script", "s.txt", "a.sfc"},
                                    dir_, {{"QUILLON_REWIND_DEPTH", c.depth}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const size_t at = r.err.find(c.line);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(c.line, at + 1), std::string::npos) << "once\n" << r.err;
    EXPECT_TRUE(has(r.err, "[snes_rewind] 60 snapshots every 6 frames")) << r.err;
  }
  // The defaults written out say nothing.
  write(path("rewind.ini"), std::string(entry_test_config()) + "[Rewind]\nEnabled = 1\n");
  write(path("s.txt"), "wait 5\nquit\n");
  const ChildResult r = run_child(
      HOST_TEST_EXE, {"--config", "rewind.ini", "--capture-out", "d", "--capture-size", "256x224", "--script", "s.txt",
                      "a.sfc"},
      dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(has(r.err, "[Rewind]")) << r.err;
}

}  // namespace
