// Where a run's files go: with "--config" naming a file in another folder,
// keybinds.ini, the saves and last_run_report.json all go to the working
// folder (the current one), the settings file's folder gets nothing else,
// and nothing is written beside the executable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/host/loop/entry_test_util.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

class WorkingFolder : public HostTempDir {};

TEST_F(WorkingFolder, ConfigElsewhereKeepsEveryFileInTheWorkingFolder) {
  mkdir(path("settings").c_str(), 0755);
  write(path("settings/my.ini"), entry_test_config());
  const std::string exe_dir = fs::path(HOST_TEST_EXE).parent_path().string();
  const std::string exe_keybinds = exe_dir + "/keybinds.ini";
  const bool had_keybinds = exists(exe_keybinds);
  const std::string before = had_keybinds ? read(exe_keybinds) : "";
  const auto stamp = had_keybinds ? fs::last_write_time(exe_keybinds) : fs::file_time_type{};

  const ChildResult r = run_child(HOST_TEST_EXE,
                                  {"--config", "settings/my.ini", "--capture-wav", "a.wav", "--capture-size",
                                   "256x224", "--exit-at-frame", "3", ENTRY_CAPTURE_IMAGE},
                                  dir_, {{"APPIMAGE", nullptr}, {"QUILLON_NO_LAUNCHER", "1"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* file : {"keybinds.ini", "saves", "last_run_report.json"})
    EXPECT_TRUE(exists(path(file))) << file << " in the working folder";
  EXPECT_NE(read(path("keybinds.ini")).find("[player1]"), std::string::npos);
  EXPECT_EQ(names_in(path("settings")), std::set<std::string>{"my.ini"});
  EXPECT_EQ(exists(exe_keybinds), had_keybinds) << "keybinds.ini beside the executable";
  if (had_keybinds) {
    EXPECT_EQ(read(exe_keybinds), before);
    EXPECT_TRUE(fs::last_write_time(exe_keybinds) == stamp);
  }
}

}  // namespace
