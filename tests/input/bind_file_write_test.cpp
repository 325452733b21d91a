/*
 * Checks that ini_set_key changes one key without harming the rest of the file, also when system
 * calls fail. To force a failure, a test copies the system's AtomicFileCalls table, replaces one
 * function, runs a single edit and restores the table with a null. The results are then read from
 * the disk: the file's bytes, the names left in its folder, its mode and its link.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "input/ini_edit.h"
#include "launcher/record/launcher_model.h"
#include "input_test_util.h"
#include "runtime/file/atomic_file.h"

namespace {

using BindFileWrite = InputTempDir;

int g_rename_calls = 0;
int failing_rename(const char*, const char*) {
  ++g_rename_calls;
  return -1;
}
int failing_open(const char*, int, mode_t) { return -1; }

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // directory_iterator gives names in no fixed order.
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(BindFileWrite, FailedRenameLeavesTheFile) {
  const std::string original = "[General]\nVolume = 80\n[KeyMap]\nPause = P\n";
  write(path("config.ini"), original);
  AtomicFileCalls calls = *atomic_file_system_calls();
  calls.rename_call = failing_rename;
  atomic_file_calls_set(&calls);
  ini_set_key(path("config.ini").c_str(), "KeyMap", "Pause", "Q");
  // Restored before the checks and before the local table goes out of scope.
  atomic_file_calls_set(nullptr);
  EXPECT_EQ(g_rename_calls, 1);
  EXPECT_EQ(read(path("config.ini")), original);
  // The temporary file must be gone too.
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"config.ini"});
}

TEST_F(BindFileWrite, NoTemporaryFallsBackToInPlace) {
  write(path("config.ini"), "[KeyMap]\nPause = P\n");
  AtomicFileCalls calls = *atomic_file_system_calls();
  // The edit still has to arrive, so the fallback can't depend on this call.
  calls.open_call = failing_open;
  atomic_file_calls_set(&calls);
  ini_set_key(path("config.ini").c_str(), "KeyMap", "Pause", "Q");
  atomic_file_calls_set(nullptr);
  EXPECT_EQ(read(path("config.ini")), "[KeyMap]\nPause = Q\n");
}

TEST_F(BindFileWrite, LinkStaysALinkAndModeIsKept) {
  std::filesystem::create_directory(path("real"));
  write(path("real/settings.ini"), "[KeyMap]\nPause = P\n");
  ASSERT_EQ(chmod(path("real/settings.ini").c_str(), 0640), 0);
  ASSERT_EQ(symlink("real/settings.ini", path("config.ini").c_str()), 0);
  // A bare name, so the current directory must be the fixture's folder.
  ini_set_key("config.ini", "KeyMap", "Reset", "Ctrl+R");
  EXPECT_TRUE(std::filesystem::is_symlink(path("config.ini")));
  EXPECT_EQ(read(path("real/settings.ini")), "[KeyMap]\nPause = P\nReset = Ctrl+R\n");
  struct stat st;
  ASSERT_EQ(stat(path("real/settings.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(path("real")), std::vector<std::string>{"settings.ini"});
}

}  // namespace
