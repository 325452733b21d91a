// host-test with its working folder on a FAT stick (a FAT image of the
// test's own through FUSE): an image whose name holds a character FAT
// refuses, ends in a space or a dot, is a device name or is one the disk
// refuses to make a folder of, keeps its battery save there, and
// the next start plays on from it; a stick pulled while the game runs has
// the session's battery save kept in the per-user data folder.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/host/loop/entry_test_util.h"
#include "tests/support/fuse_fat.h"

namespace {

class FatStick : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("game.sfc"), read(BATTERY_COUNT_IMAGE));
  }
  // host-test playing game.sfc (the battery counter) to the given frame.
  std::vector<std::string> args(const char* frames) {
    return {"--config",      "t.ini",  "--capture-wav", path("game.wav"), "--capture-size",
            "256x224",       "--exit-at-frame", frames, path("game.sfc")};
  }
  // The stick's settings and a first battery save there: "", else what is wrong.
  std::string first_save(const std::string& stick, const std::vector<std::pair<std::string, const char*>>& env) {
    write(stick + "/t.ini", entry_test_config());
    const ChildResult first = run_child(HOST_TEST_EXE, args("3"), stick, env);
    if (first.status != 0 || read(stick + "/saves/game/save.srm").empty()) return "no first save\n" + first.err;
    return "";
  }
};

TEST_F(FatStick, AnImageNamedWithACharacterFatRefusesKeepsItsSave) {
  const std::string image = read(BATTERY_COUNT_IMAGE), home = path("home");
  const std::vector<std::string> names = {"Vorn: Quest", "Vorn? Quest", "Vorn* Quest", "Vorn \"Quest\"", "Vorn <Quest>",
                                          "Vorn | Quest", "Vorn Quest ", "Vorn Quest.",
                                          // Device names; names fusefat refuses to make.
                                          "CON", "nul", "con.game", "COM1", "lpt1", "\u30b2\u30fc\u30e0",
                                          "\u03a9mega"};
  for (const std::string& name : names) write(path(name + ".sfc"), image);
  const std::vector<std::pair<std::string, const char*>> env = {{"HOME", home.c_str()}, {"XDG_DATA_HOME", nullptr}};
  EXPECT_FULL_DISK_OK(fuse_fat::run(path("stick.img"), path("stick"), [&](const std::string& stick) -> std::string {
    write(stick + "/t.ini", entry_test_config());
    // The names hold the same image, whose folder is named by its digest:
    // each start plays on from the save the one before it kept.
    int start = 0;
    for (int round = 0; round < 2; ++round)
      for (const std::string& name : names) {
        ++start;
        const ChildResult r = run_child(HOST_TEST_EXE,
                                        {"--config", "t.ini", "--capture-wav", path(name + ".wav"), "--capture-size",
                                         "256x224", "--exit-at-frame", "3", path(name + ".sfc")},
                                        stick, env);
        const std::string why = "'" + name + "', start " + std::to_string(start) + ": ";
        if (r.status != 0) return why + "status " + std::to_string(r.status) + "\n" + r.out + r.err;
        const std::string said = "host-test: saves of this image go to ";
        const size_t at = r.err.find(said);
        if (at == std::string::npos) return why + "no save folder named\n" + r.err;
        const std::string folder = r.err.substr(at + said.size(), r.err.find('\n', at) - at - said.size());
        const std::string save = read(stick + "/" + folder + "/save.srm");
        if (save.empty() || save[0] != start) return why + "the save in " + folder + " counts " +
                                                     (save.empty() ? "nothing" : std::to_string(save[0]));
      }
    return "";
  }));
}

// host-test started on the stick with its output in out and err.
pid_t start_host(const std::string& stick, const std::vector<std::pair<std::string, const char*>>& env,
                 const std::vector<std::string>& args, const std::string& out, const std::string& err) {
  // An earlier run's lines are not this one's.
  std::remove(out.c_str());
  std::remove(err.c_str());
  const pid_t pid = fork();
  if (pid == 0) {
    child_prepare(stick, env);
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(121);
    child_exec(HOST_TEST_EXE, args);
  }
  return pid;
}

// The same, once it plays (its process id), else -1.
pid_t start_playing(const std::string& stick, const std::vector<std::pair<std::string, const char*>>& env,
                    const std::vector<std::string>& args, const std::string& out, const std::string& err) {
  const pid_t pid = start_host(stick, env, args, out, err);
  for (int i = 0; i < 3000; ++i) {
    if (HostTempDir::read(err).find("entering main loop") != std::string::npos) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  child_wait(pid, 10000);
  return -1;
}

// What follows said in text, to the line's end ("" when said is not there).
std::string after(const std::string& text, const std::string& said) {
  const size_t at = text.find(said);
  return at == std::string::npos ? "" : text.substr(at + said.size(), text.find('\n', at) - at - said.size());
}

// The driver ends while the game runs: the exit keeps this session's save
// in the data folder and says where, never that there was no earlier save.
TEST_F(FatStick, APulledStickHasTheSessionsSaveKeptInTheDataFolder) {
  const std::string home = path("home"), out = path("pulled.out"), err = path("pulled.err");
  const std::vector<std::pair<std::string, const char*>> env = {{"HOME", home.c_str()}, {"XDG_DATA_HOME", nullptr}};
  EXPECT_FULL_DISK_OK(fuse_fat::run(path("stick.img"), path("stick"),
                                    [&](const std::string& stick, const fuse_fat::Pull& pull) -> std::string {
    if (const std::string wrong = first_save(stick, env); !wrong.empty()) return wrong;
    const pid_t pid = start_playing(stick, env, args("3000"), out, err);
    if (pid < 0) return "the game never ran\n" + read(err);
    pull();
    const int st = child_wait(pid, 120000);
    const std::string said = read(out);
    if (!WIFEXITED(st) || WEXITSTATUS(st) == 0) return "status " + std::to_string(st) + "\n" + said;
    if (said.find("there was no earlier save") != std::string::npos) return "claimed no earlier save\n" + said;
    const std::string kept = "The battery save could not be written, and whether saves/game holds an earlier save "
                             "could not be read (Transport endpoint is not connected); this session's is kept as ";
    const size_t at = said.find(kept);
    if (at == std::string::npos) return "the copy is not named\n" + said;
    const std::string copy = said.substr(at + kept.size(), said.find('\n', at) - at - kept.size());
    if (copy.rfind(home + "/.local/share/quillon/unwritten-saves/", 0) != 0) return "kept elsewhere: " + copy;
    const std::string save = read(copy);
    if (save.empty() || save[0] != 2) return "the copy " + copy + " does not hold the session's save";
    return "";
  }));
}

// Two sessions pulled in turn, the stick put back at its place after each:
// each exit keeps its session's save beside the other's, and the next start
// on the stick names both and how to take them, never to move files.
TEST_F(FatStick, EverySessionOfAPulledStickIsKeptAndNamedOnceItIsBack) {
  const std::string home = path("home"), out = path("play.out"), err = path("play.err");
  const std::vector<std::pair<std::string, const char*>> env = {{"HOME", home.c_str()}, {"XDG_DATA_HOME", nullptr}};
  EXPECT_FULL_DISK_OK(fuse_fat::run(path("stick.img"), path("stick"),
                                    [&](const std::string& stick, const fuse_fat::Pull& pull,
                                        const fuse_fat::PutBack& put_back) -> std::string {
    if (const std::string wrong = first_save(stick, env); !wrong.empty()) return wrong;
    std::vector<std::string> copies;
    for (int session = 0; session < 2; ++session) {
      const pid_t pid = start_playing(stick, env, args("3000"), out, err);
      if (pid < 0) return "the game never ran\n" + read(err);
      pull();
      child_wait(pid, 120000);
      const std::string copy = after(read(out), "this session's is kept as ");
      if (copy.empty()) return "session " + std::to_string(session) + ": no copy named\n" + read(out);
      copies.push_back(copy);
      if (!put_back(stick)) return "the stick did not come back";
    }
    if (copies[0] == copies[1]) return "the second session's copy replaced the first: " + copies[0];
    const ChildResult back = run_child(HOST_TEST_EXE, args("3"), stick, env);
    for (const std::string& copy : copies)
      if (read(copy).empty()) return copy + " is gone";
    // The later session's is the one offered; the earlier one is named
    // behind it.
    if (back.out.find("could not take is kept as " + copies[1] + "; choose \"Play on from the kept save\"") ==
        std::string::npos)
      return copies[1] + " is not offered\n" + back.out;
    if (back.out.find("could not take is kept as " + copies[0] + "; " + copies[1] +
                      " is later and is the one \"Play on from the kept save\" takes") == std::string::npos)
      return copies[0] + " is not named\n" + back.out;
    if (back.out.find("move it to") != std::string::npos) return "the start asks to move a file\n" + back.out;
    return "";
  }));
}

// The stick pulled while the game runs and put back at another place: the
// start there finds the session's copy by the image, names it as this
// folder's own and offers to take it.
TEST_F(FatStick, AKeptSaveIsFoundWhenTheStickIsBackAtAnotherPlace) {
  const std::string home = path("home"), out = path("moved.out"), err = path("moved.err");
  const std::vector<std::pair<std::string, const char*>> env = {{"HOME", home.c_str()}, {"XDG_DATA_HOME", nullptr}};
  EXPECT_FULL_DISK_OK(fuse_fat::run(path("stick.img"), path("stick"),
                                    [&](const std::string& stick, const fuse_fat::Pull& pull,
                                        const fuse_fat::PutBack& put_back) -> std::string {
    if (const std::string wrong = first_save(stick, env); !wrong.empty()) return wrong;
    const pid_t pid = start_playing(stick, env, args("3000"), out, err);
    if (pid < 0) return "the game never ran\n" + read(err);
    pull();
    child_wait(pid, 120000);
    const std::string copy = after(read(out), "this session's is kept as ");
    if (copy.empty()) return "no copy named\n" + read(out);
    const std::string moved = path("LABEL1");
    if (!put_back(moved)) return "the stick did not come back";
    const ChildResult back = run_child(HOST_TEST_EXE, args("3"), moved, env);
    const std::string named = after(back.out, "[saves] The battery save of a session that saves/game could not take is "
                                              "kept as ");
    if (named.empty()) return "the copy is not named at the other place\n" + back.out;
    const std::string found = named.substr(0, named.find(';'));
    if (found == copy || read(found).empty() || read(found)[0] != 2)
      return "the copy found is " + found + " (kept as " + copy + ")";
    if (named.find("Play on from the kept save") == std::string::npos) return "nothing offers it: " + named;
    return "";
  }));
}

// The stick pulled while the launcher is open: PLAY then asks before playing
// without the stick's saves; put back at its place, PLAY uses the stick
// again: the game plays on from its save and writes the next one there.
TEST_F(FatStick, PlayAfterAPullAsksAndAfterAPutBackUsesTheStick) {
  const std::string home = path("home"), out = path("launcher.out"), err = path("launcher.err");
  const std::string shot = path("open.png");
  const char* display = getenv("DISPLAY");
  if (!display || !display[0]) GTEST_SKIP() << "no X display for the launcher's window";
  for (const bool back : {false, true}) {
    SCOPED_TRACE(back ? "put back" : "pulled");
    std::remove(shot.c_str());
    const std::string script = "wait:2;shot:" + shot + ";wait:120;play;wait:100000;quit";
    const std::vector<std::pair<std::string, const char*>> env = {
        {"HOME", home.c_str()},          {"XDG_DATA_HOME", nullptr},         {"SDL_VIDEODRIVER", nullptr},
        {"QUILLON_NO_LAUNCHER", nullptr}, {"SDL_VIDEO_DRIVER", "x11"},        {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
        {"KVT_SMOKE_FRAMES", "0"},       {"QUILLON_WINDOW_HIDDEN", "1"},     {"KVT_SCRIPT", script.c_str()},
        {"ASAN_OPTIONS", "detect_leaks=0"}};
    const std::vector<std::string> launcher = {"--config", "t.ini", "--exit-at-frame", "3", "--launcher",
                                               path("game.sfc")};
    EXPECT_FULL_DISK_OK(fuse_fat::run(path("stick.img"), path("stick"),
                                      [&](const std::string& stick, const fuse_fat::Pull& pull,
                                          const fuse_fat::PutBack& put_back) -> std::string {
      if (const std::string wrong = first_save(stick, env); !wrong.empty()) return wrong;
      const pid_t pid = start_host(stick, env, launcher, out, err);
      for (int i = 0; i < 3000 && !exists(shot); ++i) usleep(10000);
      if (!exists(shot)) {
        kill(pid, SIGKILL);
        child_wait(pid, 10000);
        return std::string(full_disk::kSkip) + "the launcher did not open here\n" + read(err);
      }
      if (back ? !put_back(stick) : (pull(), false)) return "the stick did not come back";
      if (!back) {
        for (int i = 0; i < 3000 && read(err).find("[dbg] Play ") == std::string::npos; ++i) usleep(10000);
        kill(pid, SIGTERM);
        child_wait(pid, 60000);
        const std::string said = read(err);
        if (said.find("[dbg] Play refused by the normal launch gate") == std::string::npos)
          return "PLAY did not ask\n" + said;
        return "";
      }
      const int st = child_wait(pid, 120000);
      if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return "status " + std::to_string(st) + "\n" + read(out) + read(err);
      const std::string save = read(stick + "/saves/game/save.srm");
      if (save.empty() || save[0] != 2) return "the game did not play on from the stick's save\n" + read(out);
      return "";
    }));
  }
}

// The stick turns read-only while the game runs: the exit keeps the earlier
// save there and this session's in the data folder, and says both.
TEST_F(FatStick, AStickTurnedReadOnlyDuringPlayHasTheSessionsSaveKept) {
  const std::string home = path("home"), out = path("ro.out"), err = path("ro.err");
  const std::vector<std::pair<std::string, const char*>> env = {{"HOME", home.c_str()}, {"XDG_DATA_HOME", nullptr}};
  EXPECT_FULL_DISK_OK(fuse_fat::run(path("stick.img"), path("stick"), [&](const std::string& stick) -> std::string {
    if (const std::string wrong = first_save(stick, env); !wrong.empty()) return wrong;
    const pid_t pid = start_playing(stick, env, args("100000"), out, err);
    if (pid < 0) return "the game never ran\n" + read(err);
    const bool locked = mount(nullptr, stick.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    const int why = errno;
    // Ended as a user ends it; the exit writes the battery save.
    kill(pid, SIGTERM);
    child_wait(pid, 120000);
    if (!locked) return std::string(full_disk::kSkip) + "the stick could not be made read-only (" + strerror(why) + ")";
    const std::string said = read(out);
    const std::string copy =
        after(said, "The battery save could not be written; the previous one is kept. This session's is kept as ");
    if (copy.empty()) return "the session's save is not kept\n" + said + read(err);
    if (copy.rfind(home + "/.local/share/quillon/unwritten-saves/", 0) != 0) return "kept elsewhere: " + copy;
    const std::string save = read(copy.substr(0, copy.size() - 1));
    if (save.empty() || save[0] != 2) return "the copy " + copy + " does not hold the session's save";
    if (read(stick + "/saves/game/save.srm")[0] != 1) return "the earlier save on the stick changed";
    return "";
  }));
}

}  // namespace
