// Two copies of the game started at once from one fresh folder, each with
// its own image: the first holds the save folder, the second goes to a
// folder of its own and says so, and whichever ends first, each image's
// battery save is whole in its own folder, whose record names it; each
// image's next start finds its own save again.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"
#include "tests/host/loop/entry_test_util.h"

namespace {

namespace fs = std::filesystem;

using TwoCopies = HostTempDir;

// The game's GPU layers need OpenGL, which the capture's dummy driver lacks.
const std::vector<std::pair<std::string, const char*>> kEnv = {{"VHLW_LAYERS", "0"},
                                                               {"QUILLON_LOG_CONSOLE", nullptr}};

std::vector<std::string> capture(const std::string& image, int frames) {
  return {"--config", "t.ini", "--capture-wav", image + ".wav", "--capture-size", "256x224",
          "--exit-at-frame", std::to_string(frames), image};
}

pid_t start(const std::string& dir, const std::string& image, int frames) {
  const pid_t pid = fork();
  if (pid == 0) {
    child_prepare(dir, kEnv);
    if (!freopen((dir + "/" + image + ".out").c_str(), "w", stdout) ||
        !freopen((dir + "/" + image + ".err").c_str(), "w", stderr))
      _exit(121);
    child_exec(VORNHOLLOW_EXE, capture(image, frames));
  }
  return pid;
}

int status_of(pid_t pid) {
  const int st = child_wait(pid, 120000);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

std::string record_of(const std::string& image_bytes) {
  uint8_t digest[32];
  sha256_buffer((const uint8_t*)image_bytes.data(), image_bytes.size(), digest);
  char hex[65];
  launcher_sha256_hex(digest, hex);
  return std::string(hex) + "\n";
}

TEST_F(TwoCopies, EachImageKeepsItsSaveInItsOwnFolderWhicheverEndsFirst) {
  const std::string a = read(BATTERY_COUNT_IMAGE);
  ASSERT_EQ(a.size(), 32768u);
  std::string b = a;
  b[0x7FC0] = 'C';  // the title's first byte, which the image copies into its save
  const std::string hex_b = record_of(b).substr(0, 16);
  for (const bool first_ends_first : {false, true}) {
    SCOPED_TRACE(first_ends_first ? "the first copy ends first" : "the second copy ends first");
    const std::string work = path(first_ends_first ? "one" : "two");
    fs::create_directories(work);
    write(work + "/t.ini", entry_test_config());
    write(work + "/alpha.sfc", a);
    write(work + "/beta.sfc", b);
    const std::string saves = work + "/saves", own = saves + "/" + hex_b;

    // The first copy holds the save folder and is held still there.
    const pid_t first = start(work, "alpha.sfc", 1800);
    ASSERT_TRUE(wait_until([&] { return holds(first, saves) || !alive(first); }));
    ASSERT_EQ(kill(first, SIGSTOP), 0);
    ASSERT_TRUE(holds(first, saves)) << "the first copy ended before the second began";
    const pid_t second = start(work, "beta.sfc", first_ends_first ? 1800 : 3);
    if (first_ends_first) {
      ASSERT_TRUE(wait_until([&] { return holds(second, own) || !alive(second); }));
      ASSERT_EQ(kill(second, SIGSTOP), 0);
      ASSERT_EQ(kill(first, SIGCONT), 0);
      EXPECT_EQ(status_of(first), 0) << read(work + "/alpha.sfc.err");
      ASSERT_EQ(kill(second, SIGCONT), 0);
      EXPECT_EQ(status_of(second), 0) << read(work + "/beta.sfc.err");
    } else {
      EXPECT_EQ(status_of(second), 0) << read(work + "/beta.sfc.err");
      ASSERT_EQ(kill(first, SIGCONT), 0);
      EXPECT_EQ(status_of(first), 0) << read(work + "/alpha.sfc.err");
    }
    const std::string line = "[saves] The saves in saves are in use by another copy of the program; this image's "
                             "(SHA-256 " + hex_b + "...) go to saves/" + hex_b + "\n";
    EXPECT_NE(read(work + "/beta.sfc.out").find(line), std::string::npos) << read(work + "/beta.sfc.out");
    EXPECT_EQ(read(work + "/alpha.sfc.out").find("[saves]"), std::string::npos) << read(work + "/alpha.sfc.out");

    // Each save whole, in the folder whose record names its image.
    const std::string mine = read(saves + "/save.srm"), theirs = read(own + "/save.srm");
    ASSERT_EQ(mine.size(), 2048u);
    ASSERT_EQ(theirs.size(), 2048u);
    EXPECT_EQ(mine[0], 1);
    EXPECT_EQ(mine[1], 'B');
    EXPECT_EQ(theirs[0], 1);
    EXPECT_EQ(theirs[1], 'C');
    EXPECT_EQ(read(saves + "/image.sha256"), record_of(a));
    EXPECT_EQ(read(own + "/image.sha256"), record_of(b));
    EXPECT_FALSE(fs::exists(saves + "/save.srm.bak")) << "one image's save became the other's backup";

    // Each image's next start plays on from its own save.
    for (const char* image : {"beta.sfc", "alpha.sfc"}) {
      const ChildResult r = run_child(VORNHOLLOW_EXE, capture(image, 3), work, kEnv);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    EXPECT_EQ(read(saves + "/save.srm")[0], 2);
    EXPECT_EQ(read(own + "/save.srm")[0], 2);
  }
}

// Copies of the same image at once: the second goes to a folder of its
// own, a third (both folders held) is told its battery save is not kept and
// writes neither; once the folder is recorded for the image, a second copy
// is told the same and the first copy's save is never overwritten.
TEST_F(TwoCopies, ASecondCopyOfTheSameImageNeverWritesTheFirstOnesFolder) {
  const std::string a = read(BATTERY_COUNT_IMAGE);
  const std::string hex_a = record_of(a).substr(0, 16);
  const std::string work = path("same");
  fs::create_directories(work);
  write(work + "/t.ini", entry_test_config());
  for (const char* name : {"one.sfc", "two.sfc", "three.sfc"}) write(work + "/" + name, a);
  const std::string saves = work + "/saves", own = saves + "/" + hex_a;
  const std::string unkept = "this copy's battery save is not kept\n";

  const pid_t first = start(work, "one.sfc", 1800);
  ASSERT_TRUE(wait_until([&] { return holds(first, saves) || !alive(first); }));
  ASSERT_EQ(kill(first, SIGSTOP), 0);
  const pid_t second = start(work, "two.sfc", 1800);
  ASSERT_TRUE(wait_until([&] { return holds(second, own) || !alive(second); }));
  ASSERT_EQ(kill(second, SIGSTOP), 0);
  const pid_t third = start(work, "three.sfc", 3);
  EXPECT_EQ(status_of(third), 0) << read(work + "/three.sfc.err");
  EXPECT_NE(read(work + "/three.sfc.out")
                .find("[saves] The saves in saves/" + hex_a + " are in use by another copy of the program; " + unkept),
            std::string::npos)
      << read(work + "/three.sfc.out");
  EXPECT_FALSE(fs::exists(saves + "/save.srm"));
  EXPECT_FALSE(fs::exists(own + "/save.srm"));
  ASSERT_EQ(kill(first, SIGCONT), 0);
  EXPECT_EQ(status_of(first), 0) << read(work + "/one.sfc.err");
  ASSERT_EQ(kill(second, SIGCONT), 0);
  EXPECT_EQ(status_of(second), 0) << read(work + "/two.sfc.err");
  EXPECT_NE(read(work + "/two.sfc.out").find("[saves] The saves in saves are in use by another copy of the program; "
                                              "this image's (SHA-256 " + hex_a + "...) go to saves/" + hex_a + "\n"),
            std::string::npos)
      << read(work + "/two.sfc.out");
  EXPECT_EQ(read(saves + "/save.srm")[0], 1);
  EXPECT_EQ(read(own + "/save.srm")[0], 1);

  // The folder now recorded for this image, held by a copy of it, which
  // first takes the second copy's save (written last) and keeps its own
  // older one as save.srm.older.
  const pid_t holder = start(work, "one.sfc", 1800);
  ASSERT_TRUE(wait_until([&] {
    return (holds(holder, saves) && read(work + "/one.sfc.out").find("the older is saves/save.srm.older\n") != std::string::npos) ||
           !alive(holder);
  }));
  ASSERT_EQ(kill(holder, SIGSTOP), 0);
  EXPECT_FALSE(fs::exists(own + "/save.srm"));
  const std::string older = read(saves + "/save.srm.older");
  ASSERT_EQ(older.size(), 2048u);
  const pid_t late = start(work, "two.sfc", 3);
  EXPECT_EQ(status_of(late), 0) << read(work + "/two.sfc.err");
  EXPECT_NE(read(work + "/two.sfc.out").find("[saves] The saves in saves are in use by another copy of the program; " +
                                              unkept),
            std::string::npos)
      << read(work + "/two.sfc.out");
  EXPECT_EQ(read(saves + "/save.srm")[0], 1) << "the second copy wrote the first one's save";
  EXPECT_EQ(read(saves + "/save.srm.older"), older);
  ASSERT_EQ(kill(holder, SIGCONT), 0);
  EXPECT_EQ(status_of(holder), 0) << read(work + "/one.sfc.err");
  EXPECT_EQ(read(saves + "/save.srm")[0], 2);
}

}  // namespace
