// host-test with its working folder on a FAT stick (a FAT image of the
// test's own through FUSE): an image whose name holds a character FAT
// refuses, or ends in a space or a dot, keeps its battery save there, and
// the next start plays on from it.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
