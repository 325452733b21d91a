/*
 * Checks that a relaunch turns the process into the rebuilt executable, started with --launcher,
 * and leaves the image path in rom.cfg beside it. A successful relaunch does not return, so it
 * runs in a forked child, and the parent then reads the exit status, the child's stderr and the
 * record the stub wrote. The last test goes through the launcher's hooks with fake tools, from
 * generating to building, and relaunches into the file the build left. The relaunch path is
 * process-wide: tests set it before the fork, and TearDown clears it.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launcher/record/launcher_relaunch.h"
#include "modcore/rebuild/build.h"
#include "tests/modcore/rebuild_project.h"

namespace {

using namespace modcore;
using namespace rebuild_test;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The macro has to be a string literal holding the stub's absolute path, because SetUp changes the
// working folder before the file is copied.
const char kStub[] = RELAUNCH_STUB;

class Relaunch : public RebuildProject {
 protected:
  void SetUp() override {
    RebuildProject::SetUp();
    record = dir / "stub_record.txt";
    // The tests work from this empty folder, so a rom.cfg written to the working folder, and not
    // beside the executable, would be noticed.
    elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    ASSERT_EQ(chdir(elsewhere.c_str()), 0);
  }
  void TearDown() override {
    // Without this the path would carry over into the next test, and the one that expects no
    // recorded path would fail.
    launcher_set_relaunch_path(nullptr);
    RebuildProject::TearDown();
  }
  // Runs the relaunch in a child with its stderr in a file; the exit
  // status, or -1 when it did not exit.
  int relaunch_in_child(const char* rom) {
    // The child inherits unwritten stdio buffers; text left in them could come out twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      FILE* err = std::freopen((dir / "child_stderr.txt").c_str(), "w", stderr);
      // _exit skips the exit handlers and buffers that the child shares with the test program.
      if (!err) _exit(99);
      // The stub is the executable itself, not the test's stand-in path.
      unsetenv("APPIMAGE");
      // The environment passes through the exec, so the stub learns here where to write its
      // record, and "kept" in that record proves the passing.
      setenv("QUILLON_TEST_STUB_RECORD", record.c_str(), 1);
      setenv("QUILLON_TEST_STUB_MARKER", "kept", 1);
      // Ends the child either way: as the stub, with the stub's status, or with status 1 when the
      // relaunch fails.
      relaunch_into_launcher(rom);
    }
    int status = 0;
    // -2 marks a failed fork or wait, kept apart from the -1 of a child that was ended by a
    // signal.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string child_stderr() const { return read_file(dir / "child_stderr.txt"); }
  // The stub copied to where a build leaves the executable.
  fs::path place_stub(const fs::path& where) {
    fs::create_directories(where.parent_path());
    // The copy keeps the stub's mode bits and so can be executed.
    fs::copy_file(kStub, where, fs::copy_options::overwrite_existing);
    return where;
  }

  fs::path record, elsewhere;
};

TEST_F(Relaunch, WithoutARecordedPathItSaysSoAndExitsOne) {
  EXPECT_EQ(relaunch_in_child("/roms/game.sfc"), 1);
  EXPECT_EQ(child_stderr(), "quillon-codegen: relaunch requested but no path\n");
  EXPECT_FALSE(fs::exists(elsewhere / "rom.cfg"));
}

TEST_F(Relaunch, AnEmptyImagePathLeavesRomCfgAlone) {
  const fs::path exe = place_stub(dir / "out/program");
  write_file(dir / "out/rom.cfg", "/roms/earlier.sfc\n");
  ASSERT_TRUE(launcher_set_relaunch_path(exe.c_str()));
  EXPECT_EQ(relaunch_in_child(""), 0);
  EXPECT_EQ(read_file(dir / "out/rom.cfg"), "/roms/earlier.sfc\n");
  // The stub finds the earlier image in the untouched rom.cfg, and the 0 above is the stub's own
  // exit status.
  const std::vector<std::string> expected = {"argc=2", "argv[0]=" + exe.string(), "argv[1]=--launcher",
                                             "marker=kept", "rom=/roms/earlier.sfc"};
  EXPECT_EQ(read_lines(record), expected);
  EXPECT_EQ(child_stderr(), "quillon-codegen: relaunching " + exe.string() + "\n");
}

TEST_F(Relaunch, AnExecutableThatCannotStartEndsWithStatusOne) {
  write_file(dir / "out/not-executable", "data\n", 0644);
  // One path has no file and no folder; the other has a file without the execute bit.
  for (const fs::path& exe : {dir / "missing/program", dir / "out/not-executable"}) {
    SCOPED_TRACE(exe.string());
    ASSERT_TRUE(launcher_set_relaunch_path(exe.c_str()));
    EXPECT_EQ(relaunch_in_child("/roms/game.sfc"), 1);
    const std::string err = child_stderr();
    // rfind from position 0 is a starts-with test. The system's error text after the prefix
    // differs between the two cases and is left open.
    EXPECT_EQ(err.rfind("quillon-codegen: relaunching " + exe.string() + "\nquillon-codegen: execv failed: ", 0), 0u)
        << err;
    EXPECT_FALSE(fs::exists(record));
  }
  // The image was remembered beside the executable that could be found.
  EXPECT_EQ(read_file(dir / "out/rom.cfg"), "/roms/game.sfc\n");
  EXPECT_FALSE(fs::exists(elsewhere / "rom.cfg"));
}

TEST(RelaunchPath, RomCfgLiesBesideTheExecutable) {
  // Everything after the last slash is replaced, so a path ending in a slash keeps its whole
  // folder and a bare name gives a bare rom.cfg.
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/program", "/a/b/rom.cfg"}, {"program", "rom.cfg"},   {"/program", "/rom.cfg"},
      {"rel/program", "rel/rom.cfg"},   {"/a/b/", "/a/b/rom.cfg"}};
  for (const auto& [exe, cfg] : cases) {
    char buffer[64];
    ASSERT_TRUE(relaunch_rom_cfg_path(exe, buffer, sizeof buffer)) << exe;
    EXPECT_STREQ(buffer, cfg);
  }
  // "/a/b/rom.cfg" has 12 characters and needs 13 bytes, so this buffer is one short, and it must
  // be left empty.
  char small[12];
  EXPECT_FALSE(relaunch_rom_cfg_path("/a/b/program", small, sizeof small));
  EXPECT_STREQ(small, "");
}

// The launcher's whole sequence with fakes: the hooks with its buffer
// sizes, then the host's relaunch into what the build left.
TEST_F(Relaunch, GenerateBuildAndRelaunchEndToEnd) {
  // The first event has no message, so its phase name becomes the progress text; the third has
  // both, and the message wins.
  fake_python(
      "{\"event\":\"phase\",\"phase\":\"verify\",\"pct\":0.1}\n"
      "{\"event\":\"log\",\"message\":\"ROM verified\"}\n"
      "{\"event\":\"phase\",\"message\":\"Emitting C\",\"pct\":0.8}\n");
  fake_cmake(kStub);
  install_default_codegen_hooks(&config, "Vornhollow");
  ASSERT_EQ(config.codegen_enabled, 1);
  EXPECT_EQ(config.setup_required, 1);  // no generated sources yet
  ASSERT_NE(config.tools_available_hook, nullptr);
  ASSERT_NE(config.generate_hook, nullptr);
  ASSERT_NE(config.build_hook, nullptr);
  EXPECT_EQ(config.tools_available_hook(), 1);

  // The space and the parentheses must come through the output, rom.cfg and the stub's record
  // unchanged.
  const std::string rom = "/roms/Vornhollow (USA).sfc";
  char output[512] = "", error[640] = "";
  CaptureStderr();
  ASSERT_EQ(config.generate_hook(rom.c_str(), output, sizeof output, error, sizeof error, &Progress::record,
                                 &progress),
            1)
      << error;
  EXPECT_EQ(std::string(output), rom);
  ASSERT_EQ(config.build_after_generate, 1);
  // One buffer serves as input and result, so the hook has to be done with the image path before
  // it writes the built path over it.
  ASSERT_EQ(config.build_hook(output, output, sizeof output, error, sizeof error, &Progress::record, &progress), 1)
      << error;
  GetCapturedStderr();
  // "program" is the file name that set_exe_dir put into APPIMAGE, here used as both target and
  // binary name.
  const fs::path built = root / "build/program";
  ASSERT_EQ(std::string(output), built.string());
  // The default descriptor builds the running executable's own name.
  EXPECT_EQ(read_lines(cmake_args()).back(), "--build|" + (root / "build").string() + "|--parallel|--target|program|");
  EXPECT_EQ(read_lines(python_args())[12], "--cfg-roots");

  std::vector<std::string> texts;
  for (const auto& r : progress.reports) texts.push_back(r.first);
  const std::vector<std::string> expected = {"Starting quillon generate…",
                                             "verify",
                                             "ROM verified",
                                             "Emitting C",
                                             "Generate complete",
                                             "Configuring build (first time)…",
                                             "-- Configuring done",
                                             "Starting cmake --build…",
                                             "[1/1] Linking C executable",
                                             "Build complete"};
  EXPECT_EQ(texts, expected);

  ASSERT_EQ(config.relaunch_after_build, 1);
  ASSERT_TRUE(launcher_set_relaunch_path(output));
  EXPECT_EQ(relaunch_in_child(rom.c_str()), 0) << child_stderr();
  EXPECT_EQ(read_file(root / "build/rom.cfg"), rom + "\n");
  EXPECT_FALSE(fs::exists(elsewhere / "rom.cfg"));
  // The final dot matches leftovers such as a temporary "rom.cfg.x" but not rom.cfg itself, so
  // this shows that the write left nothing behind.
  for (const auto& entry : fs::directory_iterator(root / "build"))
    EXPECT_EQ(entry.path().filename().string().find("rom.cfg."), std::string::npos) << entry.path();
  const std::vector<std::string> started = {"argc=2", "argv[0]=" + built.string(), "argv[1]=--launcher",
                                            "marker=kept", "rom=" + rom};
  EXPECT_EQ(read_lines(record), started);
}

}  // namespace
