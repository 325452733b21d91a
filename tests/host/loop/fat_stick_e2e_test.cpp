// host-test with its working folder on a FAT stick (a FAT image of the
// test's own through FUSE): an image whose name holds a character FAT
// refuses, or ends in a space or a dot, keeps its battery save there, and
// the next start plays on from it; a stick pulled while the game runs has
// the session's battery save kept in the per-user data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/host/loop/entry_test_util.h"
#include "tests/support/fuse_fat.h"

namespace {

using FatStick = HostTempDir;

TEST_F(FatStick, AnImageNamedWithACharacterFatRefusesKeepsItsSave) {
  const std::string image = read(BATTERY_COUNT_IMAGE), home = path("home");
  const std::vector<std::string> names = {"Vorn: Quest", "Vorn? Quest", "Vorn* Quest", "Vorn \"Quest\"", "Vorn <Quest>",
                                          "Vorn | Quest", "Vorn Quest ", "Vorn Quest."};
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

// The driver ends while the game runs: the exit keeps this session's save
// in the data folder and says where, never that there was no earlier save.
TEST_F(FatStick, APulledStickHasTheSessionsSaveKeptInTheDataFolder) {
  write(path("game.sfc"), read(BATTERY_COUNT_IMAGE));
  const std::string home = path("home"), out = path("pulled.out"), err = path("pulled.err");
  const std::vector<std::pair<std::string, const char*>> env = {{"HOME", home.c_str()}, {"XDG_DATA_HOME", nullptr}};
  const auto args = [&](const char* frames) {
    return std::vector<std::string>{"--config", "t.ini",  "--capture-wav", path("game.wav"), "--capture-size",
                                    "256x224",  "--exit-at-frame", frames, path("game.sfc")};
  };
  EXPECT_FULL_DISK_OK(fuse_fat::run(path("stick.img"), path("stick"),
                                    [&](const std::string& stick, const fuse_fat::Pull& pull) -> std::string {
    write(stick + "/t.ini", entry_test_config());
    const ChildResult first = run_child(HOST_TEST_EXE, args("3"), stick, env);
    if (first.status != 0 || read(stick + "/saves/game/save.srm").empty()) return "no first save\n" + first.err;
    const pid_t pid = fork();
    if (pid == 0) {
      child_prepare(stick, env);
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(121);
      child_exec(HOST_TEST_EXE, args("3000"));
    }
    bool playing = false;
    for (int i = 0; i < 3000 && !playing; ++i) {
      playing = read(err).find("entering main loop") != std::string::npos;
      if (!playing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pull();
    const int st = child_wait(pid, 120000);
    const std::string said = read(out);
    if (!playing) return "the game never ran\n" + read(err);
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

}  // namespace
