/*
 * Drives the codegen hooks and the cmake build against a project tree on disk, with a fake cmake
 * that logs each run's arguments as one line. A test first prepares files, environment variables
 * and the descriptor, then calls install(), which fills config and the shared rebuild state.
 * build() then works from that state, and the test reads back the argument log, the progress
 * reports, the captured stderr and the files left behind. The order matters: a change to the
 * environment or the descriptor made after install() needs another install() to show in config.
 */
#include "modcore/rebuild/build.h"

#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "modcore/rebuild/toolchain.h"
#include "tests/modcore/rebuild_project.h"

namespace {

using namespace modcore;
using namespace rebuild_test;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

const char kRebuildDescription[] =
    "Regenerates sources with the local quillon SDK, then runs cmake --build and restarts into the new binary. You "
    "must legally own this ROM.";
const char kGenerateDescription[] =
    "Regenerates sources with the local quillon SDK. CMake/build dir not found — rebuild manually with cmake "
    "--build, then relaunch.";

// A std::string must not be built from null, and config texts stay null when their step is not
// installed.
std::string text(const char* t) { return t ? t : "(null)"; }

// Whole seconds, the same unit as std::time, so the two can be compared directly.
time_t mtime(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtime;
}

// Returns void because ASSERT_EQ needs that. A failure here ends only this helper; the calling
// test goes on.
void set_mtime(const fs::path& path, time_t when) {
  struct utimbuf times {when, when};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// Adds to the project fixture a descriptor with a target and a binary name, a file for the fake
// cmake to deliver as the built program, and a wrapper around the build. The descriptor is a
// member, so it outlives every install() that was given its address.
class Build : public RebuildProject {
 protected:
  void SetUp() override {
    // Must come first, since dir is used just below.
    RebuildProject::SetUp();
    descriptor.build_target = "game";
    descriptor.binary_name = "program";
    binary_source = dir / "built-program";
    write_file(binary_source, "#!/bin/sh\n", 0755);
  }
  void install() { install_codegen_hooks(&config, &descriptor); }
  // Runs one build and keeps its stderr in err. Callers that do not need the path of the built
  // program leave output null and a scratch buffer takes it.
  bool build(char* error, size_t capacity, char* output = nullptr, size_t output_capacity = 0) {
    char scratch[512];
    if (!output) {
      output = scratch;
      output_capacity = sizeof scratch;
    }
    // gtest allows one stderr capture at a time, so each capture has to be fetched before the next
    // begins.
    CaptureStderr();
    const bool ok = run_cmake_build("/roms/unused.sfc", output, output_capacity, error, capacity, &Progress::record,
                                    &progress);
    err = GetCapturedStderr();
    return ok;
  }
  std::vector<std::string> progress_texts() const {
    std::vector<std::string> texts;
    for (const auto& r : progress.reports) texts.push_back(r.first);
    return texts;
  }
  // Looks through the reports of all builds of the test so far, as build() does not clear them.
  bool reported(const std::string& t) const {
    for (const auto& r : progress.reports)
      if (r.first == t) return true;
    return false;
  }

  CodegenDescriptor descriptor{};
  fs::path binary_source;
  std::string err;
};

TEST_F(Build, OutsideAProjectTreeNothingIsInstalled) {
  unsetenv("QUILLON_PROJECT_ROOT");
  // A pattern instead of zeros, so that even a field set to 0 or null shows up in the comparison.
  std::memset(&config, 0x5A, sizeof config);
  LauncherHostConfig before;
  std::memcpy(&before, &config, sizeof config);
  install();
  install_default_codegen_hooks(&config, "Vornhollow");
  EXPECT_EQ(std::memcmp(&before, &config, sizeof config), 0);
  EXPECT_FALSE(rebuild_state().tree_available);
  // A tree without its generator script is no project tree either.
  setenv("QUILLON_PROJECT_ROOT", root.c_str(), 1);
  // config still holds the pattern from above, so the same copy serves for every refused tree.
  fs::remove(root / "quillon/quillon_cli.py");
  install();
  EXPECT_EQ(std::memcmp(&before, &config, sizeof config), 0);
  // Nor is one that others could have changed.
  write_file(root / "quillon/quillon_cli.py", "# the generator\n", 0666);
  install();
  EXPECT_EQ(std::memcmp(&before, &config, sizeof config), 0);
}

TEST_F(Build, AMissingBuildFolderFromItsVariableSelectsRebuildModeAndTheFirstBuildConfiguresIt) {
  add_generated_sources();
  // Neither this folder nor its parent exists, and the name has a space. Both levels must be
  // created, and the path must reach cmake as a single argument.
  const fs::path build_dir = dir / "not yet/build";
  setenv("QUILLON_BUILD_DIR", build_dir.c_str(), 1);
  fake_cmake(binary_source);
  install();
  ASSERT_EQ(config.codegen_enabled, 1);
  const std::vector<std::pair<std::string, std::string>> texts = {
      {text(config.generate_step_title), "Generate C sources & rebuild"},
      {text(config.generating_text), "Generating sources…"},
      {text(config.generated_text), "Sources ready — building…"},
      {text(config.action_label), "Generate & rebuild…"},
      {text(config.action_description), kRebuildDescription},
      {text(config.building_text), "Building game…"},
      {text(config.built_text), "Build complete — restarting…"},
  };
  for (const auto& [got, want] : texts) EXPECT_EQ(got, want);
  EXPECT_EQ(config.toolchain_hooks_enabled, 1);
  EXPECT_EQ(config.generate_step_enabled, 1);
  EXPECT_EQ(config.build_after_generate, 1);
  EXPECT_EQ(config.relaunch_after_build, 1);
  EXPECT_NE(config.tools_available_hook, nullptr);
  EXPECT_NE(config.install_toolchain_hook, nullptr);
  EXPECT_NE(config.check_update_hook, nullptr);
  EXPECT_NE(config.generate_hook, nullptr);
  ASSERT_NE(config.build_hook, nullptr);
  // The generated sources are in place and nothing forces the setup, so it is offered but not
  // required.
  EXPECT_EQ(config.setup_required, 0);
  EXPECT_EQ(config.codegen_required, 0);
  EXPECT_EQ(std::string(rebuild_state().build_dir), build_dir.string());
  // Installing only settles the path; the folder itself is made by the first build.
  EXPECT_FALSE(fs::exists(build_dir));

  char output[512] = "", error[640] = "";
  CaptureStderr();
  // Goes through the installed pointer instead of build(), so the hook that config hands out is
  // itself tested.
  ASSERT_EQ(config.build_hook("/roms/unused.sfc", output, sizeof output, error, sizeof error, &Progress::record,
                              &progress),
            1)
      << error;
  GetCapturedStderr();
  EXPECT_EQ(std::string(output), (build_dir / "program").string());
  EXPECT_TRUE(fs::exists(build_dir / "CMakeCache.txt"));
  // One line per run, each argument ended by a bar. The first build therefore gives two lines,
  // configure and then build.
  const std::vector<std::string> runs = read_lines(cmake_args());
  ASSERT_EQ(runs.size(), 2u);
  // rfind from position 0 tests for a prefix. More arguments may follow here, because the
  // generator depends on whether ninja is found.
  EXPECT_EQ(runs[0].rfind("-S|" + root.string() + "|-B|" + build_dir.string() + "|-DCMAKE_BUILD_TYPE=Release|", 0),
            0u);
  EXPECT_EQ(runs[1], "--build|" + build_dir.string() + "|--parallel|--target|game|");
  // The build's own messages and the lines printed by cmake arrive in one stream, in the order
  // they happened.
  const std::vector<std::string> expected = {"Configuring build (first time)…", "-- Configuring done",
                                             "Starting cmake --build…", "[1/1] Linking C executable",
                                             "Build complete"};
  EXPECT_EQ(progress_texts(), expected);
  // The log holds both steps.
  const std::string log = read_file(build_dir / "quillon_rebuild.log");
  EXPECT_NE(log.find("==== cmake configure ====\n-- Configuring done\n"), std::string::npos);
  EXPECT_NE(log.find("==== cmake --build ====\n[1/1] Linking C executable\n"), std::string::npos);
}

TEST_F(Build, ABuildFolderThatDoesNotFitLeavesOnlyTheGenerateStep) {
  add_generated_sources();
  descriptor.generate_description = "Only sources here.";
  // One relative and one absolute path, 1100 and 1093 characters long. Neither may be cut short
  // and used.
  for (const std::string& build_dir : {std::string(1100, 'b'), "/b/" + std::string(1090, 'b')}) {
    setenv("QUILLON_BUILD_DIR", build_dir.c_str(), 1);
    // Starts from an empty config each round, so a null below means that install() left the field
    // alone and not that an old value was cleared.
    config = LauncherHostConfig{};
    install();
    ASSERT_EQ(config.codegen_enabled, 1);
    EXPECT_EQ(text(config.generated_text), "Sources generated. Rebuild manually, then relaunch.");
    EXPECT_EQ(text(config.action_label), "Generate sources…");
    EXPECT_EQ(text(config.action_description), "Only sources here.");
    EXPECT_EQ(config.build_hook, nullptr);
    EXPECT_EQ(config.building_text, nullptr);
    EXPECT_EQ(config.built_text, nullptr);
    EXPECT_EQ(config.build_after_generate, 0);
    EXPECT_EQ(config.relaunch_after_build, 0);
    EXPECT_NE(config.generate_hook, nullptr);
    EXPECT_STREQ(rebuild_state().binary_path, "");
  }
  // The variable still holds the last overlong path, so this is again the generate-only mode, now
  // with its default description.
  descriptor.generate_description = nullptr;
  config = LauncherHostConfig{};
  install();
  EXPECT_EQ(text(config.action_description), kGenerateDescription);
}

TEST_F(Build, SetupIsForcedByMissingSourcesOrTheVariable) {
  struct Case {
    bool sources;
    const char* force;  // null: unset
    int forced;
  };
  // Unset, empty and anything that starts with 0, even "0yes", do not force the setup; "1" and
  // "yes" do. Missing sources force it whatever the variable says, as the last row shows with "0".
  const Case cases[] = {{true, nullptr, 0}, {true, "0", 0},   {true, "", 0},       {true, "0yes", 0},
                        {true, "1", 1},     {true, "yes", 1}, {false, nullptr, 1}, {false, "0", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sources " << c.sources << " force " << text(c.force));
    // Clears what an earlier row created, so that each row decides for itself whether sources
    // exist.
    fs::remove_all(root / "src");
    if (c.sources) add_generated_sources();
    if (c.force)
      setenv("QUILLON_FORCE_SETUP", c.force, 1);
    else
      unsetenv("QUILLON_FORCE_SETUP");
    config = LauncherHostConfig{};
    install();
    ASSERT_EQ(config.codegen_enabled, 1);
    EXPECT_EQ(config.setup_required, c.forced);
    EXPECT_EQ(config.codegen_required, c.forced);
  }
  // The descriptor names its own variable and marker.
  descriptor.force_setup_env = "MY_GAME_SETUP";
  descriptor.generated_marker = "gen/all.c";
  write_file(root / "gen/all.c", "");
  setenv("QUILLON_FORCE_SETUP", "1", 1);
  config = LauncherHostConfig{};
  install();
  // The default variable is set to 1 at this point and src is gone, yet nothing is forced: the
  // descriptor's own variable and marker replace both defaults.
  EXPECT_EQ(config.setup_required, 0);
  setenv("MY_GAME_SETUP", "1", 1);
  config = LauncherHostConfig{};
  install();
  unsetenv("MY_GAME_SETUP");
  EXPECT_EQ(config.setup_required, 1);
}

TEST_F(Build, AConfiguredFolderSkipsConfigureAndTheTimestampFix) {
  add_generated_sources();
  fake_cmake(binary_source);
  install();
  // This cache file is what marks a folder as configured.
  write_file(root / "build/CMakeCache.txt", "# cache\n");
  // A day ahead, in seconds, so the file stays in the future for as long as the test runs.
  const time_t future = std::time(nullptr) + 86400;
  write_file(root / "src/late.c", "");
  set_mtime(root / "src/late.c", future);
  char output[512] = "", error[640] = "";
  ASSERT_TRUE(build(error, sizeof error, output, sizeof output)) << error;
  // The date survives, which shows that the fix belongs to the first configure and is not repeated
  // on later builds.
  EXPECT_EQ(mtime(root / "src/late.c"), future);
  const std::vector<std::string> runs = read_lines(cmake_args());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].rfind("--build|", 0), 0u);
  EXPECT_FALSE(reported("Configuring build (first time)…"));
  EXPECT_EQ(progress.reports.front().first, "Starting cmake --build…");
  // Without a configure the first report already stands at 0.3 of the bar.
  EXPECT_FLOAT_EQ(progress.reports.front().second, 0.3f);
}

TEST_F(Build, FailuresEndTheBuildWithTheirTexts) {
  add_generated_sources();
  char error[640] = "";
  // No binary after a successful build.
  fake_cmake();
  install();
  // The fake cmake was given no program to deliver, so both steps succeed and only the check for
  // the binary can fail.
  EXPECT_FALSE(build(error, sizeof error));
  EXPECT_EQ(std::string(error), "Build succeeded but binary missing: " + (root / "build/program").string());
  EXPECT_FALSE(reported("Build complete"));
  // A failing build and a failing first configure.
  fs::remove(root / "build/CMakeCache.txt");
  // The last two numbers are the exit codes of the build and of the configure. With the cache
  // removed the configure runs again, and its 7 ends the build before cmake --build starts.
  fake_cmake(binary_source, 0, 7);
  EXPECT_FALSE(build(error, sizeof error));
  EXPECT_EQ(std::string(error), "cmake configure failed (exit 7).\nLog: " +
                                    (root / "build/quillon_rebuild.log").string());
  fake_cmake(binary_source, 2, 0);
  EXPECT_FALSE(build(error, sizeof error));
  // Only the beginning is compared, as further text may follow the exit code.
  EXPECT_EQ(std::string(error).rfind("cmake --build failed (exit 2).", 0), 0u);
  EXPECT_FALSE(fs::exists(root / "build/program.tmp"));
  // No tree.
  reset_rebuild_state(&descriptor);
  EXPECT_FALSE(build(error, sizeof error));
  EXPECT_STREQ(error, "Project tree is not available.");
}

TEST_F(Build, MissingToolsAreFetchedFirst) {
  add_generated_sources();
  fake_cmake(binary_source);
  install();
  // Removed after installing, so it is the build itself that finds the tool gone.
  fs::remove(bin / "cmake");
  char error[640] = "";
  // Downloads are off in this build's settings, so the fetch fails at once.
  set_toolchain_download_settings("", "", "");
  EXPECT_FALSE(build(error, sizeof error));
  ASSERT_FALSE(progress.reports.empty());
  EXPECT_EQ(progress.reports[0].first, "Toolchain missing — fetching…");
  EXPECT_FLOAT_EQ(progress.reports[0].second, 0.02f);
  // The argument log was never written: after the failed fetch neither cmake step was started.
  EXPECT_FALSE(fs::exists(cmake_args()));
}

TEST_F(Build, TheMakeProgramIsThePacksNinjaElseOneOnPath) {
  add_generated_sources();
  const fs::path pack = dir / "pack";
  struct Case {
    bool pack_ninja;
    bool path_ninja;
    bool use_pack;
    std::string tail;  // of the configure arguments
  };
  // Any ninja adds -G Ninja. With a pack in use its own ninja is named by full path, and one found
  // on PATH by its bare name. With no ninja at all cmake keeps its default generator, pack or not.
  const Case cases[] = {
      {false, false, false, "-DCMAKE_BUILD_TYPE=Release|"},
      {false, true, false, "-DCMAKE_BUILD_TYPE=Release|-G|Ninja|"},
      {false, true, true, "-DCMAKE_BUILD_TYPE=Release|-G|Ninja|-DCMAKE_MAKE_PROGRAM=ninja|"},
      {true, true, true, "-DCMAKE_BUILD_TYPE=Release|-G|Ninja|-DCMAKE_MAKE_PROGRAM=" + (pack / "bin/ninja").string() + "|"},
      {false, false, true, "-DCMAKE_BUILD_TYPE=Release|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    fs::remove_all(pack);
    // A leftover cache would skip the configure, and the arguments to be checked would never be
    // logged.
    fs::remove_all(root / "build");
    fs::remove(cmake_args());
    fs::remove(bin / "ninja");
    if (c.path_ninja) fake("ninja", "exit 0");
    if (c.use_pack) {
      // Puts the fake cmake inside the pack, where the tools are looked up once the variable names
      // the folder.
      fake_cmake(binary_source, 0, 0, "program", pack / "bin/cmake");
      if (c.pack_ninja) write_file(pack / "bin/ninja", "#!/bin/sh\n", 0755);
      setenv("MORVANE_TOOLCHAIN_DIR", pack.c_str(), 1);
    } else {
      fake_cmake(binary_source);
      unsetenv("MORVANE_TOOLCHAIN_DIR");
    }
    install();
    char error[640] = "";
    ASSERT_TRUE(build(error, sizeof error)) << error;
    const std::vector<std::string> runs = read_lines(cmake_args());
    ASSERT_EQ(runs.size(), 2u);
    // The whole line is compared, so a generator argument that should not be there fails as well.
    EXPECT_EQ(runs[0], "-S|" + root.string() + "|-B|" + (root / "build").string() + "|" + c.tail);
  }
  unsetenv("MORVANE_TOOLCHAIN_DIR");
}

TEST_F(Build, TheFirstConfigureGivesFutureDatedTreeFilesTheCurrentTime) {
  add_generated_sources();
  // Taken before the builds, as the lower bound for the corrected times.
  const time_t now = std::time(nullptr);
  const time_t future = now + 86400, past = now - 86400;
  // The build folder's name is a find pattern that would also match its
  // sibling if it were taken as one.
  for (const std::string& build_name : {std::string("build"), std::string("b*")}) {
    SCOPED_TRACE(build_name);
    const fs::path build_dir = root / build_name;
    fs::remove_all(build_dir);
    setenv("QUILLON_BUILD_DIR", build_dir.c_str(), 1);
    fake_cmake(binary_source);
    install();
    // Covers a nested folder, a sibling of the build folder whose name also begins with b, and a
    // name with a space. With the build folder called "b*", treating that as a pattern would leave
    // out bx/late.c.
    for (const char* f : {"src/late.c", "recomp/deep/late.cfg", "bx/late.c", "link target"}) {
      write_file(root / f, "");
      set_mtime(root / f, future);
    }
    // A file dated in the past must keep its time; touching everything would lose it.
    write_file(root / "src/old.c", "");
    set_mtime(root / "src/old.c", past);
    // The build folder is left out of the fix, so this file must stay in the future.
    write_file(build_dir / "late.o", "");
    set_mtime(build_dir / "late.o", future);
    // The link from the first round has to go, because create_symlink fails on an existing name.
    fs::remove(root / "a link");
    fs::create_symlink(root / "link target", root / "a link");
    char error[640] = "";
    ASSERT_TRUE(build(error, sizeof error)) << error;
    for (const char* f : {"src/late.c", "recomp/deep/late.cfg", "bx/late.c", "link target"}) {
      // The new time must lie between the start of the test and this moment.
      EXPECT_LE(mtime(root / f), std::time(nullptr)) << f;
      EXPECT_GE(mtime(root / f), now) << f;
    }
    EXPECT_EQ(mtime(root / "src/old.c"), past);
    EXPECT_EQ(mtime(build_dir / "late.o"), future);
    EXPECT_FALSE(fs::exists(build_dir / ".quillon_now"));
    // Said before the configure's own section begins.
    EXPECT_NE(err.find("  checked for future-dated files (zip time zone)\nquillon-codegen: ==== cmake configure ====\n"),
              std::string::npos);
  }
  // Without find the fix is skipped and the configure goes on.
  fs::remove(bin / "find");
  fs::remove_all(root / "build");
  setenv("QUILLON_BUILD_DIR", (root / "build").c_str(), 1);
  install();
  char error[640] = "";
  // A missing find is not an error: the step is passed over and the build still succeeds.
  ASSERT_TRUE(build(error, sizeof error)) << error;
  EXPECT_FALSE(fs::exists(root / "build/.quillon_now"));
}

}  // namespace
