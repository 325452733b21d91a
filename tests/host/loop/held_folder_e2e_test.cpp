// A save folder another copy of the program holds, with both programs: the
// copy that does not hold it writes no state there (script, autosave) and
// says so, in the window too; a first copy stopped while later starts went
// on in the image's own folder leaves the newer progress played or named;
// a state write cut by SIGKILL leaves no temporary file past the next start.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/host/loop/saving_programs.h"
#include "tests/host/ui/screenshot_message.h"

namespace {

namespace fs = std::filesystem;

using HeldFolder = HostTempDir;

const std::vector<std::pair<std::string, const char*>> kEnv = {{"VHLW_LAYERS", "0"},
                                                               {"QUILLON_LOG_CONSOLE", nullptr}};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> capture(int frames) {
  return {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", "256x224", "--exit-at-frame",
          std::to_string(frames), "a.sfc"};
}

// A long capture run of a.sfc in dir, its output in name.out / name.err.
pid_t start(const std::string& dir, const std::string& exe, const std::string& name) {
  const pid_t pid = fork();
  if (pid == 0) {
    child_prepare(dir, kEnv);
    if (!freopen((dir + "/" + name + ".out").c_str(), "w", stdout) ||
        !freopen((dir + "/" + name + ".err").c_str(), "w", stderr))
      _exit(121);
    std::vector<std::string> args = capture(2000000);
    std::replace(args.begin(), args.end(), std::string("a.wav"), name + ".wav");
    child_exec(exe, args);
  }
  return pid;
}

// Its WAV holds a few fields' sound: the game has played its first
// fields (the battery count's boot) rather than only taken the folder.
bool played(const std::string& dir, const std::string& name) {
  std::error_code ec;
  const auto size = fs::file_size(dir + "/" + name + ".wav", ec);
  return !ec && size > 8192;
}

// Started, then held still once it holds folder and has played.
pid_t hold(const std::string& dir, const std::string& exe, const std::string& name, const std::string& folder) {
  const pid_t pid = start(dir, exe, name);
  EXPECT_TRUE(wait_until([&] { return (holds(pid, folder) && played(dir, name)) || !alive(pid); }));
  EXPECT_EQ(kill(pid, SIGSTOP), 0);
  return pid;
}

// Ended as a closed terminal ends a stopped program: SIGTERM, then SIGCONT.
int end_stopped(pid_t pid) {
  kill(pid, SIGTERM);
  kill(pid, SIGCONT);
  const int st = child_wait(pid, 120000);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string own_folder(const std::string& folder, const std::string& image) {
  uint8_t digest[32];
  sha256_buffer((const uint8_t*)image.data(), image.size(), digest);
  char hex[65];
  launcher_sha256_hex(digest, hex);
  return folder + "/" + std::string(hex, 16);
}

// The work folder for p with autosave on and the script s.txt, its save
// folder recorded for the image by a first run (whose autosave goes).
void record_folder(const SavingProgram& p, const std::string& work, const std::string& script) {
  fs::create_directories(work);
  HostTempDir::write(work + "/t.ini", std::string(entry_test_config()) + "[General]\nAutosave = 1\n");
  HostTempDir::write(work + "/a.sfc", HostTempDir::read(BATTERY_COUNT_IMAGE));
  HostTempDir::write(work + "/s.txt", script);
  const ChildResult first = run_child(p.exe, capture(3), work, kEnv);
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  for (const char* state : {"/save0.sav", "/save0.sav.thumb"}) fs::remove(work + "/" + p.folder + state);
}

// The work folder with the test's config and image a.sfc.
void plain_work(const std::string& work, const std::string& image) {
  fs::create_directories(work);
  HostTempDir::write(work + "/t.ini", entry_test_config());
  HostTempDir::write(work + "/a.sfc", image);
}

// The script's savestate and the exit's autosave of a second copy write
// nothing into the folder the first copy holds; each refusal is one line.
TEST_F(HeldFolder, ACopyThatDoesNotHoldTheFolderWritesNoStateThere) {
  for (const SavingProgram& p : kSavingPrograms) {
    SCOPED_TRACE(p.exe);
    const std::string work = path(fs::path(p.exe).filename().string());
    record_folder(p, work, "wait 10\nsavestate 1\nwait 5\nquit\n");
    const std::string folder = work + "/" + p.folder;
    const std::vector<std::string> before = names_in(folder);
    const std::string save = read(folder + "/save.srm");
    const pid_t holder = hold(work, p.exe, "holder", folder);

    const ChildResult r = run_child(p.exe, {"--config", "t.ini", "--script", "s.txt", "a.sfc"}, work, kEnv);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string shown = std::string(p.folder);
    EXPECT_TRUE(has(r.out, "Unable to save state to " + shown + "/save1.sav: another copy of the program holds " + shown +
                               "\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "Unable to save state to " + shown + "/save0.sav: another copy of the program holds " + shown +
                               "\n"))
        << r.out;
    EXPECT_FALSE(has(r.out, "*** Saving slot")) << "a refused save is announced: " << r.out;
    EXPECT_EQ(names_in(folder), before) << "the second copy wrote a file into the held folder";
    EXPECT_EQ(read(folder + "/save.srm"), save);
    EXPECT_EQ(end_stopped(holder), 0) << read(work + "/holder.err");
  }
}

// A second copy that plays on after the copy holding the folder ends
// takes the folder at its next write: its states (to any slot) and its
// battery save are kept there, one line says so, and the save the first
// copy wrote at its end is kept beside it; no refusal names the gone copy.
TEST_F(HeldFolder, ACopyThatPlaysOnAfterTheHolderEndsKeepsItsSaves) {
  for (const SavingProgram& p : kSavingPrograms) {
    SCOPED_TRACE(p.exe);
    const std::string work = path(fs::path(p.exe).filename().string());
    record_folder(p, work, "wait 10\nsavestate 1\nwait 600\nsavestate 4\nwait 5\nquit\n");
    const std::string folder = work + "/" + p.folder, shown = p.folder;
    const pid_t holder = hold(work, p.exe, "holder", folder);

    const pid_t second = fork();
    if (second == 0) {
      child_prepare(work, kEnv);
      if (!freopen((work + "/second.out").c_str(), "w", stdout) || !freopen((work + "/second.err").c_str(), "w", stderr))
        _exit(121);
      child_exec(p.exe, {"--config", "t.ini", "--script", "s.txt", "a.sfc"});
    }
    const std::string refused = "Unable to save state to " + shown + "/save1.sav: another copy of the program holds " + shown;
    EXPECT_TRUE(wait_until([&] { return has(read(work + "/second.out"), refused) || !alive(second); }));
    ASSERT_EQ(kill(second, SIGSTOP), 0);
    EXPECT_EQ(end_stopped(holder), 0) << read(work + "/holder.err");
    const std::string theirs = read(folder + "/save.srm");
    ASSERT_EQ(theirs.size(), 2048u);
    // The file clock is coarse: a margin either side.
    usleep(200000);
    const auto resumed = fs::file_time_type::clock::now() - std::chrono::milliseconds(100);
    kill(second, SIGCONT);
    const int st = child_wait(second, 120000);
    const std::string out = read(work + "/second.out");
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0) << out << read(work + "/second.err");
    EXPECT_TRUE(has(out, "[saves] The other copy of the program has ended; this copy's saves are kept in " + shown +
                             " from now on, and the battery save that copy wrote is kept as " + shown +
                             "/save.srm.older\n"))
        << out;
    EXPECT_TRUE(has(out, "*** Saving slot 5: " + shown + "/save4.sav\n")) << out;
    EXPECT_EQ(out.find("holds " + shown, out.find(refused) + refused.size()), std::string::npos)
        << "a refusal named the copy that had ended: " << out;
    EXPECT_TRUE(fs::exists(folder + "/save4.sav"));
    EXPECT_TRUE(fs::exists(folder + "/save0.sav")) << "the exit's autosave";
    EXPECT_EQ(read(folder + "/save.srm.older"), theirs);
    EXPECT_GT(fs::last_write_time(folder + "/save.srm"), resumed) << "this copy's battery save was not written";
  }
}

// Two copies of an image without battery RAM: the first to write a state
// holds the folder, and the other's states (script, autosave) are refused
// there with a line, never written over the first one's.
TEST_F(HeldFolder, AnImageWithoutBatteryRamIsKeptApartToo) {
  struct Case {
    const char* exe;
    const char* folder;  // where its states of nosram.sfc go
  } const cases[] = {{HOST_TEST_EXE, "saves/nosram"}, {VORNHOLLOW_EXE, "saves"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe);
    const std::string work = path(fs::path(c.exe).filename().string());
    fs::create_directories(work);
    write(work + "/t.ini", std::string(entry_test_config()) + "[General]\nAutosave = 1\n");
    write(work + "/nosram.sfc", read(ENTRY_CAPTURE_IMAGE));
    write(work + "/a.txt", "wait 5\nsavestate 1\nwait 100000\nquit\n");
    write(work + "/b.txt", "wait 5\nsavestate 1\nwait 5\nquit\n");
    const std::string folder = work + "/" + c.folder, shown = c.folder;
    const pid_t first = fork();
    if (first == 0) {
      child_prepare(work, kEnv);
      if (!freopen((work + "/first.out").c_str(), "w", stdout) || !freopen((work + "/first.err").c_str(), "w", stderr))
        _exit(121);
      child_exec(c.exe, {"--config", "t.ini", "--script", "a.txt", "nosram.sfc"});
    }
    // The state is renamed into place whole.
    ASSERT_TRUE(wait_until([&] { return fs::exists(folder + "/save1.sav") || !alive(first); })) << read(work + "/first.out");
    ASSERT_TRUE(holds(first, folder)) << read(work + "/first.out");
    const std::string state = read(folder + "/save1.sav");
    const ChildResult r = run_child(c.exe, {"--config", "t.ini", "--script", "b.txt", "nosram.sfc"}, work, kEnv);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* slot : {"save1.sav", "save0.sav"})
      EXPECT_TRUE(has(r.out, "Unable to save state to " + shown + "/" + slot + ": another copy of the program holds " +
                                 shown + "\n"))
          << r.out;
    EXPECT_EQ(read(folder + "/save1.sav"), state) << "the second copy wrote over the first one's state";
    EXPECT_FALSE(fs::exists(folder + "/save0.sav"));
    kill(first, SIGTERM);
    EXPECT_EQ(child_wait(first, 60000), 0) << read(work + "/first.err");
  }
}

// What the second copy says on the terminal it says in its window too: at
// the start that its battery save is not kept, at a state save the refusal.
TEST_F(HeldFolder, TheCopyThatDoesNotHoldTheFolderSaysSoInItsWindow) {
  write(path("t.ini"), entry_test_config());
  std::string ini = std::string(entry_test_config()) + "[Graphics]\nOutputMethod = OpenGL\n";
  ini.replace(ini.find("WindowScale = 2\n"), 16, "WindowScale = 1\n");
  write(path("w.ini"), ini);
  write(path("a.sfc"), read(BATTERY_COUNT_IMAGE));
  ASSERT_EQ(run_child(HOST_TEST_EXE, capture(3), dir_, kEnv).status, 0);
  const pid_t holder = hold(dir_, HOST_TEST_EXE, "holder", path("saves/a"));
  // One screenshot a run: two within half a second are one.
  const auto shown_after = [&](const std::string& script) {
    fs::remove_all(path("screenshots"));
    write(path("s.txt"), script);
    const ChildResult r = run_child(HOST_TEST_EXE, {"--config", "w.ini", "--script", "s.txt", "a.sfc"}, dir_,
                                    {{"SDL_VIDEODRIVER", "offscreen"}, {"QUILLON_NO_LAUNCHER", "1"}, {"VHLW_LAYERS", "0"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::string bmp;
    if (exists(path("screenshots")))
      for (const auto& e : fs::directory_iterator(path("screenshots"))) bmp = read(e.path().string());
    return blankless(screenshot_message_line(bmp));
  };
  EXPECT_EQ(shown_after("wait 5\nscreenshot\nwait 2\nquit\n"),
            blankless("[saves] The saves in saves/a are in use by another copy of the program; this copy's battery "
                      "save is not kept"));
  EXPECT_EQ(shown_after("wait 5\nsavestate 1\nwait 3\nscreenshot\nwait 2\nquit\n"),
            blankless("Unable to save state to saves/a/save1.sav: another copy of the program holds saves/a"));
  EXPECT_EQ(end_stopped(holder), 0) << read(path("holder.err"));
}

// A first copy stopped in a fresh folder while later starts play on in the
// image's own folder: when it ends last, the later progress plays on from
// the folder and its own older one is kept beside it as save.srm.older;
// when a later copy ends last, the next start plays on from that newer
// save, the older kept as save.srm.older.
TEST_F(HeldFolder, ProgressMadeBesideAStoppedCopyIsNeverHidden) {
  const std::string image = read(BATTERY_COUNT_IMAGE);
  for (const SavingProgram& p : kSavingPrograms) {
    for (const bool stopped_ends_last : {true, false}) {
      SCOPED_TRACE(std::string(p.exe) + (stopped_ends_last ? ": the stopped copy ends last" : ": a later copy ends last"));
      const std::string work = path(fs::path(p.exe).filename().string() + (stopped_ends_last ? "-a" : "-b"));
      fs::create_directories(work);
      write(work + "/t.ini", entry_test_config());
      write(work + "/a.sfc", image);
      const std::string folder = work + "/" + p.folder, own = own_folder(folder, image);
      const std::string shown = p.folder, shown_own = own_folder(shown, image);
      const pid_t first = hold(work, p.exe, "first", folder);
      if (stopped_ends_last) {
        for (int run = 0; run < 2; ++run) ASSERT_EQ(run_child(p.exe, capture(3), work, kEnv).status, 0);
        ASSERT_EQ(read(own + "/save.srm")[0], 2);
        EXPECT_EQ(end_stopped(first), 0) << read(work + "/first.err");
        EXPECT_TRUE(has(read(work + "/first.out"), "[saves] This image's saves went on in " + shown_own +
                                                       " while this copy was stopped; that later save plays on from " +
                                                       shown + "/save.srm, and this copy's is kept as " + shown +
                                                       "/save.srm.older\n"))
            << read(work + "/first.out");
        EXPECT_EQ(read(folder + "/save.srm")[0], 2) << "the later progress plays on";
        EXPECT_EQ(read(folder + "/save.srm.older")[0], 1) << "the stopped copy's own progress";
        EXPECT_FALSE(fs::exists(own + "/save.srm"));
        const ChildResult r = run_child(p.exe, capture(3), work, kEnv);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_FALSE(has(r.out, "[saves]")) << "a split settled whole is named no more: " << r.out;
        EXPECT_EQ(read(folder + "/save.srm")[0], 3);
      } else {
        const pid_t later = hold(work, p.exe, "later", own);
        EXPECT_EQ(end_stopped(first), 0) << read(work + "/first.err");
        EXPECT_EQ(end_stopped(later), 0) << read(work + "/later.err");
        const std::string older = read(folder + "/save.srm");
        ASSERT_EQ(older.size(), 2048u);
        const ChildResult r = run_child(p.exe, capture(3), work, kEnv);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(has(r.out, "[saves] Took the newer save of " + shown_own + " as " + shown +
                                   "/save.srm; the older is " + shown + "/save.srm.older\n"))
            << r.out;
        EXPECT_FALSE(fs::exists(own + "/save.srm"));
        EXPECT_EQ(read(folder + "/save.srm")[0], 2) << "the next start played on from the later copy's save";
        // The older one outlives the backups' rotation of later exits.
        for (int run = 0; run < 2; ++run) {
          const ChildResult again = run_child(p.exe, capture(3), work, kEnv);
          EXPECT_FALSE(has(again.out, "[saves]")) << again.out;
        }
        EXPECT_EQ(read(folder + "/save.srm.older"), older);
      }
    }
  }
}

// A first copy that plays on (never stopped) while a later start goes on
// in the image's own folder and ends first: the first one's save, written
// last, plays on from the folder, and the later start's is named, never
// put in its place.
TEST_F(HeldFolder, ACopyThatPlayedBesideALaterStartKeepsItsOwnSave) {
  const std::string image = read(BATTERY_COUNT_IMAGE);
  for (const SavingProgram& p : kSavingPrograms) {
    SCOPED_TRACE(p.exe);
    const std::string work = path(fs::path(p.exe).filename().string());
    plain_work(work, image);
    const std::string folder = work + "/" + p.folder, own = own_folder(folder, image);
    const std::string shown = p.folder, shown_own = own_folder(shown, image);
    const pid_t first = start(work, p.exe, "first");
    ASSERT_TRUE(wait_until([&] { return holds(first, folder) || !alive(first); })) << read(work + "/first.out");
    ASSERT_EQ(run_child(p.exe, capture(3), work, kEnv).status, 0);
    const std::string theirs = read(own + "/save.srm");
    ASSERT_EQ(theirs.size(), 2048u);
    // The file clock is coarse: the first copy's write comes well after.
    usleep(200000);
    kill(first, SIGTERM);
    const int st = child_wait(first, 60000);
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0) << read(work + "/first.err");
    const std::string out = read(work + "/first.out");
    EXPECT_TRUE(has(out, "[saves] This image's saves went on in " + shown_own + " while this copy ran; this copy's save is "
                             "written to " + shown + "/save.srm and that one is kept\n"))
        << out;
    EXPECT_FALSE(has(out, "while this copy was stopped")) << out;
    EXPECT_FALSE(fs::exists(folder + "/save.srm.older")) << "the first copy's save was put aside";
    EXPECT_EQ(read(own + "/save.srm"), theirs);
    EXPECT_GT(fs::last_write_time(folder + "/save.srm"), fs::last_write_time(own + "/save.srm"));
    const ChildResult r = run_child(p.exe, capture(3), work, kEnv);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[saves] Playing " + shown + "/save.srm; an older save of it is in " + shown_own + "\n"))
        << r.out;
  }
}

// A split's save dated after now (a clock not yet set) is not taken as the
// later play: the start plays on from the folder and says so, on the
// terminal and on the message line; one dated before the folder's is named
// as the older.
TEST_F(HeldFolder, ASaveDatedAfterNowIsNamedNotTaken) {
  const std::string image = read(BATTERY_COUNT_IMAGE);
  uint8_t digest[32];
  sha256_buffer((const uint8_t*)image.data(), image.size(), digest);
  char hex[65];
  launcher_sha256_hex(digest, hex);
  for (const SavingProgram& p : kSavingPrograms) {
    SCOPED_TRACE(p.exe);
    const std::string work = path(fs::path(p.exe).filename().string());
    plain_work(work, image);
    ASSERT_EQ(run_child(p.exe, capture(3), work, kEnv).status, 0);
    const std::string folder = work + "/" + p.folder, own = own_folder(folder, image);
    const std::string shown = p.folder, shown_own = own_folder(shown, image);
    fs::create_directories(own);
    write(own + "/image.sha256", std::string(hex) + "\n");
    std::string ahead = read(folder + "/save.srm");
    ASSERT_EQ(ahead.size(), 2048u);
    ahead[0] = 9;
    write(own + "/save.srm", ahead);
    fs::last_write_time(own + "/save.srm", fs::file_time_type::clock::now() + std::chrono::hours(24));
    const ChildResult r = run_child(p.exe, capture(3), work, kEnv);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string named = "[saves] Playing " + shown + "/save.srm; the save in " + shown_own + " is dated ahead of now";
    EXPECT_TRUE(has(r.out, named + "\n")) << r.out;
    EXPECT_FALSE(has(r.out, "Took the newer save")) << r.out;
    EXPECT_EQ(read(folder + "/save.srm")[0], 2) << "the folder's save played on";
    EXPECT_EQ(read(own + "/save.srm"), ahead);
    // The window's message line keeps the whole line.
    std::string ini = std::string(entry_test_config()) + "[Graphics]\nOutputMethod = OpenGL\n";
    ini.replace(ini.find("WindowScale = 2\n"), 16, "WindowScale = 1\n");
    write(work + "/w.ini", ini);
    write(work + "/s.txt", "wait 5\nscreenshot\nwait 2\nquit\n");
    const ChildResult w = run_child(p.exe, {"--config", "w.ini", "--script", "s.txt", "a.sfc"}, work,
                                    {{"SDL_VIDEODRIVER", "offscreen"}, {"QUILLON_NO_LAUNCHER", "1"}, {"VHLW_LAYERS", "0"}});
    EXPECT_EQ(w.status, 0) << w.out << w.err;
    std::string bmp;
    if (fs::exists(work + "/screenshots"))
      for (const auto& e : fs::directory_iterator(work + "/screenshots")) bmp = read(e.path().string());
    const std::string line = blankless(screenshot_message_line(bmp));
    EXPECT_EQ(line, blankless(named));
    // Dated before the folder's: named as the older.
    fs::last_write_time(own + "/save.srm", fs::file_time_type::clock::now() - std::chrono::hours(1));
    const ChildResult older = run_child(p.exe, capture(3), work, kEnv);
    EXPECT_TRUE(has(older.out, "[saves] Playing " + shown + "/save.srm; an older save of it is in " + shown_own + "\n"))
        << older.out;
    // The folder's own dated ahead: the split's is not called the older.
    fs::last_write_time(folder + "/save.srm", fs::file_time_type::clock::now() + std::chrono::hours(24));
    const ChildResult played_ahead = run_child(p.exe, capture(3), work, kEnv);
    EXPECT_TRUE(has(played_ahead.out, "[saves] Playing " + shown + "/save.srm, dated ahead of now; another save of it is in " +
                                          shown_own + "\n"))
        << played_ahead.out;
    EXPECT_FALSE(has(played_ahead.out, "an older save")) << played_ahead.out;
  }
}

// The states a second copy made in the image's own folder while the first
// held the folder are settled with its battery save: those whose slot is
// free come into the folder, those whose slot holds another state stay and
// are named with their slots at every start.
TEST_F(HeldFolder, StatesMadeInASplitFolderAreTakenInOrNamed) {
  const std::string image = read(BATTERY_COUNT_IMAGE);
  for (const SavingProgram& p : kSavingPrograms) {
    SCOPED_TRACE(p.exe);
    const std::string work = path(fs::path(p.exe).filename().string());
    plain_work(work, image);
    write(work + "/s.txt", "wait 10\nsavestate 1\nwait 2\nsavestate 3\nwait 5\nquit\n");
    const std::string folder = work + "/" + p.folder, own = own_folder(folder, image);
    const std::string shown = p.folder, shown_own = own_folder(shown, image);
    const pid_t first = hold(work, p.exe, "first", folder);
    write(folder + "/save3.sav", "a state of the folder's own");
    const ChildResult second = run_child(p.exe, {"--config", "t.ini", "--script", "s.txt", "a.sfc"}, work, kEnv);
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    ASSERT_TRUE(fs::exists(own + "/save1.sav")) << second.out;
    ASSERT_TRUE(fs::exists(own + "/save3.sav")) << second.out;
    EXPECT_EQ(end_stopped(first), 0) << read(work + "/first.err");
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      const ChildResult r = run_child(p.exe, capture(3), work, kEnv);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_EQ(has(r.out, "[saves] Took the save states of " + shown_own + " into " + shown + " (slot 2)\n"), run == 0)
          << r.out;
      EXPECT_TRUE(has(r.out, "[saves] Save states of this image are kept in " + shown_own + " (slot 4), as those slots in " +
                                 shown + " hold states of their own\n"))
          << r.out;
    }
    EXPECT_TRUE(fs::exists(folder + "/save1.sav"));
    EXPECT_FALSE(fs::exists(own + "/save1.sav"));
    EXPECT_EQ(read(folder + "/save3.sav"), "a state of the folder's own");
    EXPECT_TRUE(fs::exists(own + "/save3.sav"));
  }
}

// The temporary files a state and its picture leave when their writer is
// killed before the rename are gone after the next start, and a picture
// moved aside comes back to a state it shows or goes; those of a
// writer still running stay.
TEST_F(HeldFolder, ACutStateWritesTemporaryFilesGoAtTheNextStart) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), live = std::to_string(getpid());
  for (const SavingProgram& p : kSavingPrograms) {
    SCOPED_TRACE(p.exe);
    const std::string work = path(fs::path(p.exe).filename().string());
    fs::create_directories(work + "/" + p.folder);
    write(work + "/t.ini", entry_test_config());
    write(work + "/a.sfc", read(BATTERY_COUNT_IMAGE));
    const std::string folder = work + "/" + p.folder + "/";
    const std::vector<std::string> stale = {"save1.sav.tmp-" + dead + "-0x5594aa-0",
                                            "save1.sav.thumb.tmp-" + dead + "-0x5594ab-0",
                                            "save12.sav.tmp-" + dead + "-0x1-3"};
    const std::vector<std::string> kept = {"save2.sav.tmp-" + live + "-0x5594aa-0", "notes.txt.tmp-" + dead + "-0x1-0"};
    for (const auto& name : stale) write(folder + name, std::string(1000, 'x'));
    for (const auto& name : kept) write(folder + name, "x");
    // Pictures moved aside by cut state saves: slot 4's state is the one
    // its picture shows, slot 5 has its picture back already, slot 6's
    // state was replaced after its picture moved aside.
    for (const char* slot : {"save3", "save4", "save5"}) write(folder + slot + ".sav.thumb.old", std::string("old ") + slot);
    write(folder + "save4.sav.thumb", "new save4");
    const auto now = fs::file_time_type::clock::now();
    for (const char* slot : {"save3", "save4", "save5"}) write(folder + slot + ".sav", "state");
    fs::last_write_time(folder + "save3.sav", now - std::chrono::seconds(100));
    fs::last_write_time(folder + "save5.sav", now + std::chrono::seconds(100));
    const ChildResult r = run_child(p.exe, capture(3), work, kEnv);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(folder + name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(folder + name)) << name;
    for (const char* slot : {"save3", "save4", "save5"}) EXPECT_FALSE(fs::exists(folder + slot + ".sav.thumb.old")) << slot;
    EXPECT_EQ(read(folder + "save3.sav.thumb"), "old save3");
    EXPECT_EQ(read(folder + "save4.sav.thumb"), "new save4");
    EXPECT_FALSE(fs::exists(folder + "save5.sav.thumb"));
  }
}

}  // namespace
