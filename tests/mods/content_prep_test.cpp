// The content-preparation tool runner with small tools written here: the
// start marker found across blocks and polls exactly once, exit statuses,
// a missing program, a signal, and the blocking wait without a callback.
#include "mods/content_prep.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/mods/mods_tree.h"

namespace {

namespace fs = std::filesystem;
using mods::run_content_preparation;

// Counts the calls of the start callback, which takes no arguments and so can report only through
// file-level state.
int g_started = 0;
void started() { g_started++; }

class ContentPrep : public ::testing::Test {
 protected:
  // The counter outlives each fixture, so it must return to zero before every test.
  void SetUp() override { g_started = 0; }
  // A shell tool with this body.
  std::string tool(const std::string& name, const std::string& body) {
    const fs::path p = tree_.root / name;
    // The temporary stream closes at the end of this statement. The script must be flushed and no
    // longer open for writing before it runs, or Linux refuses to execute it as busy.
    std::ofstream(p) << "#!/bin/sh\n" << body;
    ::chmod(p.c_str(), 0755);
    return p.native();
  }
  std::string log() const { return (tree_.root / "prep.log").native(); }
  std::string read_log() const {
    std::ifstream in(log(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  mods_tree::Tree tree_;
};

TEST_F(ContentPrep, MarkerSplitAcrossBlocksAndPolls) {
  // The marker's first ten characters end the first 4,096-byte block.
  const std::string filler(4096 - 10, 'x');
  // The trailing sleep keeps the tool alive after its output, leaving time for a poll to find the
  // marker. No newline follows the marker here.
  const std::string blocks = tool("blocks.sh", "printf '%s' '" + filler + "[snes-content] work-started'\nsleep 0.3\n");
  EXPECT_EQ(run_content_preparation(blocks, {}, tree_.root.native(), log(), started), 0);
  EXPECT_EQ(g_started, 1);

  g_started = 0;
  // The first marker arrives in two writes 0.3 s apart, and the second one whole; the callback
  // must still run once in total.
  const std::string polls = tool("polls.sh", "printf '[snes-con'\nsleep 0.3\nprintf 'tent] work-started\\n'\n"
                                             "sleep 0.3\nprintf '[snes-content] work-started\\n'\n");
  EXPECT_EQ(run_content_preparation(polls, {}, tree_.root.native(), log(), started), 0);
  EXPECT_EQ(g_started, 1);
  // The same log path served the run before, so this also shows that each run starts its log
  // afresh: none of the filler remains.
  EXPECT_EQ(read_log(), "[snes-content] work-started\n[snes-content] work-started\n");
}

TEST_F(ContentPrep, StatusesArgumentsAndFolder) {
  const std::string quiet = tool("quiet.sh", "echo \"$1 $2\"\npwd\nexit 3\n");
  fs::create_directories(tree_.root / "work");
  EXPECT_EQ(run_content_preparation(quiet, {"one", "two words"}, (tree_.root / "work").native(), log(), started), 3);
  EXPECT_EQ(g_started, 0);
  // The argument with a space arrives as one word, and canonical() resolves symlinks to match what
  // pwd prints.
  EXPECT_EQ(read_log(), "one two words\n" + fs::canonical(tree_.root / "work").native() + "\n");

  // A program that cannot be started gives 127, as a shell does, and the log still loses the two
  // lines of the previous run.
  EXPECT_EQ(run_content_preparation((tree_.root / "absent").native(), {}, tree_.root.native(), log(), started), 127);
  EXPECT_EQ(read_log(), "");
  EXPECT_EQ(run_content_preparation(quiet, {}, (tree_.root / "no-such-folder").native(), log(), started), 127);

  // Death by a signal is reported as plain 1, not as the shell's 128 + 9 = 137.
  const std::string killed = tool("killed.sh", "kill -9 $$\n");
  EXPECT_EQ(run_content_preparation(killed, {}, tree_.root.native(), log(), started), 1);
  EXPECT_THROW(run_content_preparation(quiet, {}, tree_.root.native(), (tree_.root / "none/prep.log").native(), started),
               std::runtime_error);
}

TEST_F(ContentPrep, WithoutCallbackTheLogIsNeverRead) {
  const std::string marker = tool("marker.sh", "echo '[snes-content] work-started'\nsleep 0.2\n");
  // Other tests in this process may already have raised the count, so only the difference matters.
  const uint64_t opens = mods::content_log_open_count();
  EXPECT_EQ(run_content_preparation(marker, {}, tree_.root.native(), log(), nullptr), 0);
  EXPECT_EQ(mods::content_log_open_count(), opens);
  EXPECT_EQ(read_log(), "[snes-content] work-started\n");
}

}  // namespace
