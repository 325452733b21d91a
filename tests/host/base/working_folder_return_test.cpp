// The working folder on a FAT stick pulled and put back at its place: while
// it is gone the look fails with its reason and names the folder; once it is
// back the folder is entered again by its path and its files are there.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/base/working_folder_return.h"
#include "tests/host/host_test_util.h"
#include "tests/support/fuse_fat.h"

namespace {

using WorkingFolder = HostTempDir;

TEST_F(WorkingFolder, AStickPutBackAtItsPlaceIsEnteredAgain) {
  EXPECT_FULL_DISK_OK(fuse_fat::run(path("stick.img"), path("stick"),
                                    [&](const std::string& stick, const fuse_fat::Pull& pull,
                                        const fuse_fat::PutBack& put_back) -> std::string {
    if (chdir(stick.c_str()) != 0) return "no chdir";
    char where[4096];
    if (working_folder_return(where, sizeof where) != 0 || stick != where) return "not noted: " + std::string(where);
    write("config.ini", "[General]\n");
    pull();
    const int gone = working_folder_return(where, sizeof where);
    if (gone != ENOTCONN) return std::string("a pulled stick's look: ") + std::strerror(gone);
    if (stick != where) return "the gone folder is named " + std::string(where);
    if (!put_back(stick)) return "the stick did not come back";
    testing::internal::CaptureStdout();
    const int back = working_folder_return(where, sizeof where);
    const std::string said = testing::internal::GetCapturedStdout();
    if (back != 0) return std::string("not entered again: ") + std::strerror(back);
    if (said != "[Launcher] The working folder '" + stick +
                    "' could not be looked at (Transport endpoint is not connected) and is back: its files are used "
                    "again.\n")
      return "said: " + said;
    if (access("config.ini", R_OK) != 0) return std::string("its file is not there: ") + std::strerror(errno);
    // Looked at again while the stick was away, the bare mount point
    // answers and is entered; once the stick is mounted over it, the next
    // look follows the path to the stick.
    pull();
    umount2(stick.c_str(), MNT_DETACH);
    testing::internal::CaptureStdout();
    const int bare = working_folder_return(where, sizeof where);
    testing::internal::GetCapturedStdout();
    if (bare != 0 || access("config.ini", F_OK) == 0) return "the bare mount point was not entered";
    if (!put_back(stick)) return "the stick did not come back over the bare mount point";
    testing::internal::CaptureStdout();
    const int over = working_folder_return(where, sizeof where);
    const std::string followed = testing::internal::GetCapturedStdout();
    if (over != 0 || access("config.ini", R_OK) != 0) return "the stick mounted over the folder stood in is not used";
    if (followed.find("is another folder now") == std::string::npos) return "said: " + followed;
    return "";
  }));
}

// A folder the program moved into itself is the one noted from then on:
// the look never takes it back to where it stood before.
TEST_F(WorkingFolder, AMoveTheProgramMadeItselfIsKept) {
  char where[4096];
  ASSERT_EQ(working_folder_return(where, sizeof where), 0);
  mkdir(path("elsewhere").c_str(), 0755);
  ASSERT_EQ(chdir(path("elsewhere").c_str()), 0);
  char* real = realpath(".", nullptr);
  const std::string elsewhere = real;
  std::free(real);
  testing::internal::CaptureStdout();
  ASSERT_EQ(working_folder_return(where, sizeof where), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(where, elsewhere);
  char* cwd = realpath(".", nullptr);
  EXPECT_EQ(std::string(cwd), elsewhere);
  std::free(cwd);
}

}  // namespace
