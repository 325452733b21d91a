/*
 * Runs fake build tools and checks what becomes of their output: the log file, the echo on stderr,
 * the error lines kept in the shared rebuild_state(), the progress reports and the failure text
 * for the caller. The fixture points that state at a build folder and a fake cmake, and run()
 * sends the script's output through spawn_logged_command; two tests skip the process and feed
 * log_tool_line and format_tool_failure directly. begin_log_section has to come before the first
 * tool line, because it opens the log and drops the error lines of the section before.
 */
#include "modcore/rebuild/tool_log.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/modcore/rebuild_env.h"

namespace {

using namespace modcore;
using namespace rebuild_test;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Compared whole with the state's hint, so a change of wording there has to be made here too. The
// touch in it sets the files' times to now, which ends the future dates.
const char kHint[] =
    "Files in this folder are dated in the future (zip from another time zone). In this folder run: find . -exec "
    "touch {} +";

class ToolLog : public RebuildEnv {
 protected:
  void SetUp() override {
    RebuildEnv::SetUp();
    set_build_dir(dir / "build");
  }
  // Stores only the path and creates no folder, so a test can also name one that cannot exist.
  // snprintf cuts a path that is too long for the array.
  void set_build_dir(const fs::path& build) {
    std::snprintf(rebuild_state().build_dir, sizeof rebuild_state().build_dir, "%s", build.c_str());
  }
  // The fake cmake runs the given shell lines.
  void fake_cmake(const std::string& body) {
    fake("cmake", body);
    // The bare name, not a path, so the fake script is reached by a search of the PATH.
    std::snprintf(rebuild_state().cmake, sizeof rebuild_state().cmake, "cmake");
  }
  // The step label is "--build" whatever args holds, so the failure texts read "cmake --build
  // failed" even for a call with "-S". Without a progress object the callback is null as well.
  bool run(const std::vector<const char*>& args, char* error, size_t capacity, Progress* progress = nullptr,
           float base = 0.1f) {
    return spawn_logged_command(args.data(), (int)args.size(), "--build", progress ? &Progress::record : nullptr,
                                progress, error, base, capacity);
  }
  // Built from dir and not from the state's build_dir, so a test that moves the build folder has
  // to spell out its own log path.
  fs::path log() const { return dir / "build/quillon_rebuild.log"; }
};

TEST_F(ToolLog, SevenErrorLinesKeepTheLastSixAndShowTheNewestTwo) {
  fake_cmake("for i in 1 2 3 4 5 6 7; do echo \"src.c:$i: error: bad $i\"; echo \"ok line $i\"; done\nexit 2");
  begin_log_section("cmake --build");
  char error[640] = "";
  CaptureStderr();
  EXPECT_FALSE(run({"--build", "."}, error, sizeof error));
  const std::string err = GetCapturedStderr();
  const RebuildState& s = rebuild_state();
  ASSERT_EQ(s.error_line_count, 6);
  EXPECT_STREQ(s.error_lines[0], "src.c:2: error: bad 2");
  EXPECT_STREQ(s.error_lines[5], "src.c:7: error: bad 7");
  // The caller's text has room for little, so it takes the newest two, newest first: 7, then 6. On
  // stderr all six follow, oldest first.
  EXPECT_EQ(std::string(error), "cmake --build failed (exit 2).\nsrc.c:7: error: bad 7\nsrc.c:6: error: bad 6\nLog: " +
                                    log().string());
  std::string tail = "quillon-codegen: cmake --build failed (exit 2)\n";
  for (int i = 2; i <= 7; i++) tail += "quillon-codegen:   src.c:" + std::to_string(i) + ": error: bad " +
                                       std::to_string(i) + "\n";
  tail += "quillon-codegen: full log: " + log().string() + "\n";
  // The sizes are unsigned: without this check a short err would make the subtraction wrap and
  // substr throw.
  ASSERT_GE(err.size(), tail.size());
  EXPECT_EQ(err.substr(err.size() - tail.size()), tail);
  EXPECT_NE(err.find("  ok line 3\n"), std::string::npos);
  // The log holds the header and every line as printed.
  const std::string text = read_file(log());
  // rfind with position 0 can match only at the start, so this tests a prefix without searching
  // the whole text.
  EXPECT_EQ(text.rfind("\n==== cmake --build ====\nsrc.c:1: error: bad 1\nok line 1\n", 0), 0u);
  EXPECT_NE(text.find("ok line 7\n"), std::string::npos);
  // A new section forgets the old lines.
  begin_log_section("cmake configure");
  EXPECT_EQ(rebuild_state().error_line_count, 0);
}

TEST_F(ToolLog, LongErrorLinesAreStoredCutAndShownShorter) {
  begin_log_section("quillon generate");
  // 6 + 294 = 300 characters, longer than both limits: 199 are stored, and 120 of those appear in
  // the failure text.
  const std::string line = "error " + std::string(294, 'x');
  CaptureStderr();
  log_tool_line(line.c_str());
  char text[640];
  format_tool_failure(text, sizeof text, "quillon generate", 3);
  GetCapturedStderr();
  EXPECT_EQ(std::string(rebuild_state().error_lines[0]), line.substr(0, 199));
  EXPECT_EQ(std::string(text), "quillon generate failed (exit 3).\n" + line.substr(0, 120) + "\nLog: " +
                                   log().string());
  // A small buffer is cut where it is full, always terminated.
  char small[48];
  CaptureStderr();
  format_tool_failure(small, sizeof small, "quillon generate", 3);
  GetCapturedStderr();
  // 48 bytes hold 47 characters and the terminator. The first line with its newline takes 34, so
  // 13 characters of the error line still fit.
  EXPECT_EQ(std::string(small), ("quillon generate failed (exit 3).\n" + line).substr(0, 47));
}

TEST_F(ToolLog, TheFutureTimestampHintComesBeforeTheErrorLines) {
  begin_log_section("cmake --build");
  CaptureStderr();
  // This one line does two jobs: it is kept as an error line and it sets the hint. The plain line
  // after it does neither, so the count stays at 1.
  log_tool_line("ninja: error: manifest 'build.ninja' still dirty after 100 tries");
  log_tool_line("plain output");
  char text[640];
  format_tool_failure(text, sizeof text, "cmake --build", 1);
  const std::string err = GetCapturedStderr();
  EXPECT_STREQ(rebuild_state().hint, kHint);
  EXPECT_EQ(rebuild_state().error_line_count, 1);
  EXPECT_EQ(std::string(text), std::string("cmake --build failed (exit 1).\n") + kHint +
                                   "\nninja: error: manifest 'build.ninja' still dirty after 100 tries\nLog: " +
                                   log().string());
  EXPECT_NE(err.find(std::string("quillon-codegen: ") + kHint + "\n"), std::string::npos);
}

TEST_F(ToolLog, ABuildFolderThatCannotBeMadeStillNamesTheLog) {
  // A plain file where a parent folder is needed makes creating the build folder fail whatever
  // rights the user has. The command must still run and give its error text with log_file null.
  write_file(dir / "file", "x");
  set_build_dir(dir / "file/build");
  fake_cmake("echo 'fatal: nope'\nexit 4");
  CaptureStderr();
  begin_log_section("cmake configure");
  char error[640] = "";
  EXPECT_FALSE(run({"-S", "."}, error, sizeof error));
  GetCapturedStderr();
  EXPECT_EQ(rebuild_state().log_file, nullptr);
  const std::string expected = "Log: " + (dir / "file/build/quillon_rebuild.log").string();
  const std::string text = error;
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
  EXPECT_EQ(text.rfind("cmake --build failed (exit 4).\nfatal: nope\n", 0), 0u);
}

TEST_F(ToolLog, AChildKilledByASignalReportsExitOne) {
  // $$ is the script's own process, so it dies without an exit status. The text then says 1, not
  // the 137 a shell would report.
  fake_cmake("echo going\nkill -9 $$");
  begin_log_section("cmake --build");
  char error[640] = "";
  CaptureStderr();
  EXPECT_FALSE(run({}, error, sizeof error));
  GetCapturedStderr();
  EXPECT_EQ(std::string(error).rfind("cmake --build failed (exit 1).", 0), 0u);
}

TEST_F(ToolLog, ProgressSweepsEightyLinesAndStartsAgain) {
  // Each of the 81 rounds prints a numbered line, an empty one and one with only a carriage
  // return, so 243 lines give 81 reports.
  fake_cmake("i=0; while [ $i -lt 81 ]; do echo \"line $i\"; echo; printf '\\r\\n'; i=$((i+1)); done\nexit 0");
  begin_log_section("cmake --build");
  char error[640] = "untouched";
  Progress progress;
  CaptureStderr();
  EXPECT_TRUE(run({"--build", "."}, error, sizeof error, &progress, 0.2f));
  GetCapturedStderr();
  // Success leaves the caller's buffer as it was.
  EXPECT_STREQ(error, "untouched");
  ASSERT_EQ(progress.reports.size(), 81u);  // empty lines are not reported
  EXPECT_EQ(progress.reports[0].first, "line 0");
  EXPECT_FLOAT_EQ(progress.reports[0].second, 0.2f);
  EXPECT_NEAR(progress.reports[79].second, 0.2 + 0.395, 1e-6);
  EXPECT_FLOAT_EQ(progress.reports[80].second, 0.2f);
  // Here 0.9 + 0.395 would pass 1, so the value stops at 0.95.
  EXPECT_FLOAT_EQ(tool_line_fraction(0.9f, 79), 0.95f);
}

TEST_F(ToolLog, OutputLargerThanThePipeIsReadWhileTheToolRuns) {
  // Half a megabyte: the tool would block on a full pipe if nobody read it.
  fake_cmake("pad=$(/usr/bin/printf '%090d' 0); i=0; while [ $i -lt 5000 ]; do echo \"$i $pad\"; i=$((i+1)); done");
  begin_log_section("cmake --build");
  Progress progress;
  char error[640] = "";
  CaptureStderr();
  EXPECT_TRUE(run({}, error, sizeof error, &progress));
  GetCapturedStderr();
  ASSERT_EQ(progress.reports.size(), 5000u);
  // The last line arriving whole shows that output still in the pipe when the tool ends is not
  // lost.
  EXPECT_EQ(progress.reports[4999].first.rfind("4999 000", 0), 0u);
}

TEST_F(ToolLog, PathsReachTheWrapperOnlyAsParameters) {
  // A pack folder whose name is shell text; its env.sh is sourced.
  const fs::path pack = dir / "pack $(touch INJECTED) ; x";
  write_file(pack / "env.sh", "export FROM_PACK=loaded\n");
  std::snprintf(rebuild_state().toolchain_dir, sizeof rebuild_state().toolchain_dir, "%s", pack.c_str());
  fake_cmake("echo \"pack=$FROM_PACK args=$# first=$1 last=$2\"");
  begin_log_section("cmake --build");
  Progress progress;
  char error[640] = "";
  CaptureStderr();
  // The second argument holds a space, a semicolon and a command substitution. The count of 2 in
  // the report shows it was not split, and the absent INJECTED2 that it was not run.
  ASSERT_TRUE(run({"--build", "a b;$(touch INJECTED2)"}, error, sizeof error, &progress)) << error;
  GetCapturedStderr();
  ASSERT_EQ(progress.reports.size(), 1u);
  EXPECT_EQ(progress.reports[0].first, "pack=loaded args=2 first=--build last=a b;$(touch INJECTED2)");
  EXPECT_FALSE(fs::exists(dir / "INJECTED"));
  EXPECT_FALSE(fs::exists(dir / "INJECTED2"));
  // No pack: the command runs in the tools' environment.
  rebuild_state().toolchain_dir[0] = 0;
  // Reports pile up over runs, so the old one has to go before index 0 can mean the new run.
  progress.reports.clear();
  CaptureStderr();
  ASSERT_TRUE(run({"x"}, error, sizeof error, &progress));
  GetCapturedStderr();
  EXPECT_EQ(progress.reports[0].first, "pack= args=1 first=x last=");
  // One argument more than the limit makes the call fail.
  std::vector<const char*> many(kMaxLoggedArguments + 1, "x");
  EXPECT_FALSE(run(many, error, sizeof error));
}

TEST_F(ToolLog, NeitherTheLogNorThePipeReachesTheTool) {
  begin_log_section("cmake --build");
  ASSERT_NE(rebuild_state().log_file, nullptr);
  // The flag closes the descriptor when a new program is started, so the tool does not inherit the
  // open log.
  EXPECT_TRUE(fcntl(fileno(rebuild_state().log_file), F_GETFD) & FD_CLOEXEC);
  // The tool lists where its open descriptors lead: the log never, and
  // the pipe only as its output.
  fake_cmake("for f in /proc/$$/fd/*; do echo \"${f##*/} $(/usr/bin/readlink $f)\"; done");
  Progress progress;
  char error[640] = "";
  CaptureStderr();
  ASSERT_TRUE(run({}, error, sizeof error, &progress));
  GetCapturedStderr();
  // Both ends of the pipe read as the same "pipe:[inode]".
  std::string output;
  for (const auto& r : progress.reports)
    if (r.first.rfind("1 ", 0) == 0) output = r.first.substr(2);
  // This must stop the test if no line for descriptor 1 came: an empty output would be found in
  // every string below.
  ASSERT_EQ(output.rfind("pipe:", 0), 0u);
  for (const auto& r : progress.reports) {
    const std::string& fd = r.first;
    EXPECT_EQ(fd.find(log().string()), std::string::npos) << fd;
    if (fd[0] != '1' && fd[0] != '2') {
      EXPECT_EQ(fd.find(output), std::string::npos) << fd;
    }
  }
}

}  // namespace
