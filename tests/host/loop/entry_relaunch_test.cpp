// Starting the executable again, and the content-preparation window's job
// handling.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "host/loop/host_main.h"
#include "tests/host/host_test_util.h"

namespace {

class Relaunch : public HostTempDir {};

TEST_F(Relaunch, StartsTheExecutableWithTheArguments) {
  // APPIMAGE names the executable; here a script that records its arguments.
  const std::string exe = path("quillon.AppImage");
  // The arguments go to args.tmp, one per line, and mv then renames it in the same folder, so the
  // test's polling can't see a half-written args.txt.
  write(exe, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\nmv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
  ASSERT_EQ(chmod(exe.c_str(), 0755), 0);
  // The space in "my config.ini" shows that an argument arrives whole: split, it would take two
  // lines of args.txt.
  const char* args[] = {"--launcher", "--config", "my config.ini", "--rom", "/x/y.sfc"};
  ASSERT_EQ(host_relaunch(5, args), 1);
  // The script runs in a process of its own, so its file may appear after host_relaunch has
  // returned; 500 polls of 10 ms allow about 5 seconds.
  for (int i = 0; i < 500 && !exists(path("args.txt")); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(read(path("args.txt")), "--launcher\n--config\nmy config.ini\n--rom\n/x/y.sfc\n");
}

TEST_F(Relaunch, RefusesMoreThan32Arguments) {
  const std::string exe = path("quillon.AppImage");
  write(exe, "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
  ASSERT_EQ(chmod(exe.c_str(), 0755), 0);
  // One array serves both calls: 33 entries are one over the limit, and passing 32 uses just the
  // first 32.
  std::vector<const char*> args(33, "-x");
  EXPECT_EQ(host_relaunch(33, args.data()), 0);
  // 32 is still fine.
  EXPECT_EQ(host_relaunch(32, args.data()), 1);
}

TEST_F(Relaunch, MissingExecutableFails) {
  const char* args[] = {"--launcher"};
  EXPECT_EQ(host_relaunch(1, args), 0);  // APPIMAGE names nothing
}

// A plain function pointer carries no state, so the job reports through these globals. Nothing
// resets them.
int g_job_runs = 0;
std::string g_job_path;
int job(const char* image) {
  g_job_runs++;
  g_job_path = image;
  return 1;
}

TEST(ContentPreparation, RunsTheJobOnce) {
  EXPECT_EQ(run_content_preparation("t", "img.sfc", nullptr, true), 1);  // no job
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_content_preparation(nullptr, "img.sfc", job, true), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The count spans both calls, so 1 also shows that the call with a null job ran nothing.
  EXPECT_EQ(g_job_runs, 1);
  EXPECT_EQ(g_job_path, "img.sfc");
  EXPECT_NE(err.find("[content] preparation completed without a window"), std::string::npos) << err;
}

}  // namespace
