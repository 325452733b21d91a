// The host starting the mod runtime, as a process: a clean mods tree starts
// with mods and writes nothing, a package folder that does not match its
// manifest is set aside alone (one line naming it); the commit before Play
// refuses another image while mods are in use and names the package and
// feature of a refused plan; and one mod feature goes the whole road, from
// a ".snesmod" archive to its plugin's callback on every field.
#include <gtest/gtest.h>

#include <filesystem>

#include "mods/archives.h"
#include "mods/catalogue.h"
#include "mods/mod_runtime.h"
#include "runtime/checksum/checksum.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/host/loop/pty_run.h"

namespace {

class ModsE2E : public HostTempDir {
 protected:
  std::string image_sha256() {
    const std::string image = read(WIRING_PADS_IMAGE);
    uint8_t d[32];
    sha256_buffer(image.data(), image.size(), d);
    char hex[65];
    for (int i = 0; i < 32; i++) snprintf(hex + 2 * i, 3, "%02x", d[i]);
    return std::string(hex, 64);
  }
  ChildResult run(const std::string& image = WIRING_PADS_IMAGE, const std::string& fields = "5") {
    write(path("t.ini"), entry_test_config());
    sha_ = image_sha256();
    count_file_ = path("count.txt");
    return run_child(MODS_HOST_EXE,
                     {"--config", "t.ini", "--capture-out", "o", "--capture-size", "256x224", "--exit-at-frame", fields,
                      image},
                     dir_, {{"MODS_HOST_SHA256", sha_.c_str()}, {"QUILLON_TEST_FRAME_COUNT_FILE", count_file_.c_str()}});
  }
  // mods/preloaded/packages/<id>/1.0 with a target for this image, then
  // the body.
  void put_package(const std::string& id, const std::string& name, const std::string& body) {
    std::filesystem::create_directories(path("mods/preloaded/packages/" + id + "/1.0"));
    write(path("mods/preloaded/packages/" + id + "/1.0/manifest.toml"),
          "format_version = 1\nid = \"" + id + "\"\nversion = \"1.0\"\nname = \"" + name + "\"\n[[target]]\n"
          "game_id = \"mods-host\"\nrom_sha256 = \"" + sha_ + "\"\n" + body);
  }
  std::string count_file_;
  std::string sha_;
};

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

TEST_F(ModsE2E, CleanTreeStartsWithMods) {
  const ChildResult r = run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(count(r.out + r.err, "mods: unavailable"), 0u) << r.out << r.err;
  EXPECT_FALSE(std::filesystem::exists(path("mods"))) << "a start with no feature enabled writes nothing";
}

// The folder that does not match its manifest is set aside alone, named on
// the terminal and in the log; the run keeps its mods.
TEST_F(ModsE2E, MismatchedPackageIsSetAsideAlone) {
  std::filesystem::create_directories(path("mods/preloaded/packages/wrong/1.0"));
  write(path("mods/preloaded/packages/wrong/1.0/manifest.toml"),
        "format_version = 1\nid = \"other\"\nversion = \"1.0\"\nname = \"N\"\n[[target]]\ngame_id = \"mods-host\"\n"
        "rom_sha256 = \"" + std::string(64, 'a') + "\"\n[[feature]]\nid = \"f\"\nname = \"F\"\n");
  const ChildResult r = run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(count(r.out + r.err, "mods: unavailable"), 0u) << r.out << r.err;
  EXPECT_EQ(count(r.out, "mods: package set aside: mods/preloaded/packages/wrong/1.0: package directory does not "
                         "match manifest: mods/preloaded/packages/wrong/1.0/manifest.toml\n"),
            1u)
      << r.out << r.err;
}

// What a cut-short install left is cleared by the next start, with one
// line; an enabled feature whose package is gone is named at every start.
TEST_F(ModsE2E, TheStartClearsLeftoversAndNamesAMissingEnabledFeature) {
  std::filesystem::create_directories(path("mods/preloaded/.staging-12/music"));
  write(path("mods/preloaded/.staging-12/music/track-1.pcm"), std::string(1500000, 'x'));
  write(path("mods/preloaded/state.toml"),
        "format_version = 1\n\n[[feature]]\npackage_id = \"demo.msu\"\nid = \"music\"\nenabled = true\n");
  for (int run_no = 0; run_no < 2; run_no++) {
    const ChildResult r = run();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(count(r.out, "mods: cleared what 1 cut-short install left (1.5 MB given back)\n"), run_no == 0 ? 1u : 0u)
        << r.out << r.err;
    EXPECT_EQ(count(r.out, "mods: enabled feature \"music\" of package \"demo.msu\" is left out: package "
                           "\"demo.msu\" is not installed\n"),
              1u)
        << r.out << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(path("mods/preloaded/.staging-12")));
}

// A state file that cannot be read whole (here a Latin-1 byte) is named
// once at the start and left byte for byte, whatever the run chose.
TEST_F(ModsE2E, AStateFileNotReadWholeIsNamedAndLeftAsItIs) {
  const std::string text = "format_version = 1\n# caf\xE9\n[[feature]]\npackage_id = \"demo.msu\"\nid = \"music\"\n"
                           "enabled = true\n[feature.values]\nvolume = 7\n";
  std::filesystem::create_directories(path("mods/preloaded"));
  write(path("mods/preloaded/state.toml"), text);
  const ChildResult r = run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(count(r.out + r.err, "state.toml is not readable whole: line 2 holds a byte that is no UTF-8: "
                                 "'# caf<0xE9>': mod choices are not read from it or kept in it, and it is left as it is\n"),
            1u)
      << r.out << r.err;
  EXPECT_EQ(read(path("mods/preloaded/state.toml")), text);
}

// A build without the image's digest: the session log says why mods are
// unavailable in a user's words; the terminal shows it only when packages
// are installed, for nobody else asked for mods.
TEST_F(ModsE2E, WithoutTheDigestTheReasonReachesTheTerminalOnlyWithPackages) {
  const std::string line =
      "mods: unavailable: this build was made without the game image's SHA-256 digest, which mods need. Build it "
      "again with the digest of your image.";
  write(path("t.ini"), entry_test_config());
  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed ? "a package installed" : "no package");
    std::filesystem::remove_all(path("logs"));
    if (installed) std::filesystem::create_directories(path("mods/preloaded/packages/some/1.0"));
    const PtyRun r = run_on_terminal(MODS_HOST_EXE,
                                     {"--config", "t.ini", "--capture-out", "o", "--capture-size", "256x224",
                                      "--exit-at-frame", "3", WIRING_PADS_IMAGE},
                                     dir_, false, {{"MODS_HOST_SHA256", ""}});
    ASSERT_EQ(r.status, 0) << r.tty;
    std::string log;
    for (const auto& e : std::filesystem::directory_iterator(path("logs"))) log += read(e.path().string());
    // stdout is the session log's when it is a terminal; here it is a file.
    EXPECT_EQ(count(log + r.out, line + "\n"), 1u) << log << "\n--- stdout:\n" << r.out;
    EXPECT_EQ(count(r.tty, "mods: unavailable"), installed ? 1u : 0u) << r.tty;
    if (installed) {
      EXPECT_EQ(count(r.tty, line + "\n"), 1u) << r.tty;
    }
    EXPECT_EQ(count(log + r.tty, "invalid SNES mod target identity"), 0u) << log << r.tty;
  }
}

// Another image with no feature enabled is the image's own check's to
// judge, and nothing speaks of mods; with a feature in use the plan is
// refused for it.
#ifdef HOST_TEST_EXE
// host-test runs any image and names no digest, whatever the build was
// configured with: its line says that, not that the build lacks one.
TEST_F(ModsE2E, HostTestGivesItsOwnReason) {
  write(path("t.ini"), entry_test_config());
  std::filesystem::create_directories(path("mods/preloaded/packages/some/1.0"));
  const PtyRun r = run_on_terminal(HOST_TEST_EXE,
                                   {"--config", "t.ini", "--capture-out", "o", "--capture-size", "256x224",
                                    "--exit-at-frame", "3", WIRING_PADS_IMAGE},
                                   dir_, false, {});
  ASSERT_EQ(r.status, 0) << r.tty;
  EXPECT_EQ(count(r.tty, "mods: unavailable: this program runs any image and names no game image digest, which "
                         "mods need to tell the image they change.\n"),
            1u)
      << r.tty;
  EXPECT_EQ(count(r.tty, "this build was made without"), 0u) << r.tty;
}
#endif

TEST_F(ModsE2E, AnotherImageIsRejectedOnlyWhileModsAreInUse) {
  std::string image = read(WIRING_PADS_IMAGE);
  image[0x100] ^= 0x5A;
  write(path("other.sfc"), image);
  ChildResult r = run(path("other.sfc"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(count(r.out + r.err, "mods:"), 0u) << r.out << r.err;

  std::filesystem::create_directories(path("mods/preloaded/packages/look/1.0"));
  write(path("mods/preloaded/packages/look/1.0/manifest.toml"),
        "format_version = 1\nid = \"look\"\nversion = \"1.0\"\nname = \"Look\"\n[[target]]\n"
        "game_id = \"mods-host\"\nrom_sha256 = \"" + sha_ + "\"\n[[feature]]\nid = \"f\"\nname = \"F\"\n"
        "default_enabled = true\n");
  r = run(path("other.sfc"));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(count(r.err, "mods: plan rejected: The selected ROM does not match this mod catalog target.\n"), 1u)
      << r.out << r.err;
}

// A start that cannot use an enabled feature (a requirement missing, a
// kept feature whose file is not chosen) plays without it, naming the
// package, the feature and why; the kept choice stays in state.toml.
TEST_F(ModsE2E, AFeatureTheStartCannotUseIsLeftOutAndTheGamePlays) {
  sha_ = image_sha256();
  put_package("needy", "Needy", "[[feature]]\nid = \"f\"\nname = \"F\"\ndefault_enabled = true\nrequires = \"gone/feature\"\n");
  put_package("demo.msu", "Demo", "[[feature]]\nid = \"music\"\nname = \"Music pack\"\n[[resource]]\nfeature = \"music\"\n"
              "id = \"pack\"\nlabel = \"MSU-1 pack\"\nformat = \"file-or-directory\"\nidentity = \"snes.msu1.pack\"\n"
              "required = true\n");
  const std::string kept = "[[feature]]\npackage_id = \"demo.msu\"\nid = \"music\"\nenabled = true\n";
  write(path("mods/preloaded/state.toml"), kept);
  const ChildResult r = run();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(count(r.err, "mods: plan rejected"), 0u) << r.err;
  EXPECT_EQ(count(r.err, "mods: enabled feature \"f\" of package \"needy\" is left out of this run (see the launcher's "
                         "Mods view): Requires gone/feature, which is not installed.\n"),
            1u)
      << r.out << r.err;
  EXPECT_EQ(count(r.err, "mods: enabled feature \"music\" of package \"demo.msu\" is left out of this run (see the "
                         "launcher's Mods view): Required: select a file\n"),
            1u)
      << r.out << r.err;
  EXPECT_NE(read(path("mods/preloaded/state.toml")).find(kept.substr(12)), std::string::npos);
}

// A choice made in the launcher is kept when it closes without Play, as its
// settings are: the next start without the launcher plays with it. A close
// that changed nothing writes nothing.
TEST_F(ModsE2E, TheLaunchersChoicesAreKeptWhenItClosesWithoutPlay) {
  sha_ = image_sha256();
  put_package("test.counter", "Counter",
              "[[feature]]\nid = \"count\"\nname = \"Count\"\n[[plugin]]\nfeature = \"count\"\nid = \"test.frame-counter\"\n");
  write(path("t.ini"), entry_test_config());
  const std::string state = path("mods/preloaded/state.toml");
  for (const char* choice : {"test.counter/none", "test.counter/count"}) {
    const ChildResult r = run_child(MODS_HOST_EXE, {"--config", "t.ini", "--launcher"}, dir_,
                                    {{"MODS_HOST_SHA256", sha_.c_str()}, {"MODS_HOST_LAUNCHER_CHOICE", choice},
                                     {"SDL_VIDEODRIVER", nullptr}, {"QUILLON_NO_LAUNCHER", nullptr}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("exit: player quit from the launcher"), std::string::npos) << r.err;
    EXPECT_EQ(count(r.err, "cannot be kept"), 0u) << r.err;
    if (std::string(choice) == "test.counter/none") {
      EXPECT_FALSE(std::filesystem::exists(state)) << "a close that changed nothing writes nothing";
    }
  }
  EXPECT_NE(read(state).find("id = \"count\"\nenabled = true\n"), std::string::npos) << read(state);
  const ChildResult r = run(WIRING_PADS_IMAGE, "30");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read(count_file_), "30\n") << r.out << r.err;
}

// Installed through the provider's install slot, enabled in "state.toml",
// committed and activated by the host: the plugin's frame callback runs
// once per field, and never while the feature is off.
TEST_F(ModsE2E, OneFeatureTheWholeRoad) {
  sha_ = image_sha256();
  const std::string root = path("mods/preloaded");
  std::string error;
  ASSERT_TRUE(mods::mod_runtime_initialize(root, "mods-host", sha_, &error)) << error;
  std::filesystem::create_directories(path("src"));
  write(path("src/manifest.toml"),
        "format_version = 1\nid = \"test.counter\"\nversion = \"1.0\"\nname = \"Counter\"\n[[target]]\n"
        "game_id = \"mods-host\"\nrom_sha256 = \"" + sha_ + "\"\n[[feature]]\nid = \"count\"\nname = \"Count\"\n"
        "[[plugin]]\nfeature = \"count\"\nid = \"test.frame-counter\"\n");
  std::vector<uint8_t> archive;
  ASSERT_TRUE(mods::pack_package_directory(path("src"), archive, &error)) << error;
  write(path("counter.snesmod"), std::string(archive.begin(), archive.end()));
  ASSERT_EQ(mods::provider_install(nullptr, path("counter.snesmod").c_str()), 1) << snes_mod_runtime_last_error();

  mods::ModRuntimeState& s = mods::mod_runtime_state();
  mods::FeaturePreference& f = mods::feature_preference(s, s.packages.at("test.counter").at("1.0"), "count");
  f.enabled = true;
  f.chosen = true;
  ASSERT_EQ(snes_mod_runtime_save_preferences_c(), 1);
  ChildResult r = run(WIRING_PADS_IMAGE, "120");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read(count_file_), "120\n") << r.out << r.err;

  std::filesystem::remove(count_file_);
  f.enabled = false;
  ASSERT_EQ(snes_mod_runtime_save_preferences_c(), 1);
  r = run(WIRING_PADS_IMAGE, "120");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(std::filesystem::exists(count_file_));
}

}  // namespace
