/*
 * Tests the search for cmake, python and a C compiler, and the install, download and update check
 * of a portable pack that can supply them. The fixture builds packs as zips or plain folders, and
 * a fake curl copies a local file, so no network is needed. Environment variables steer the
 * search, so the tests set them before the call that reads them. Results show up in the shared
 * rebuild_state(), in an environment block for the tools that is separate from the process's own,
 * and in the files under the cache folder.
 */
#include "modcore/rebuild/toolchain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "modcore/archive/digest.h"
#include "tests/modcore/rebuild_env.h"
#include "tests/modcore/zip_builder.h"

// POSIX leaves this declaration to the program. It is needed to compare the process's whole
// environment before and after a run.
extern char** environ;

namespace {

using namespace modcore;
using namespace rebuild_test;

// Names under .invalid never resolve, so a real request could not get through. The ending matters:
// the fake curl serves the zip for a URL ending in .zip and the JSON for others, and the last path
// part becomes the file name under dl.
const char kAssetUrl[] = "https://downloads.invalid/cmake-clang-v1/cmake-clang-v1-linux-x64.zip";
const char kMetadataUrl[] = "https://api.invalid/toolchain/releases/latest";
// One text covers several refusals: no pack at all, a pack under a hidden folder, and a tree with
// a link that leads out or a special file in it.
const char kNoPack[] = "The zip did not contain a cmake-clang-v1 pack (no bin/cmake).";

// Collects the progress calls in order. The object travels through the callback's user pointer, so
// record and the object's address have to be passed together. A null text is stored as "", since a
// std::string must not be built from null.
struct Progress {
  std::vector<std::pair<std::string, float>> reports;
  static void record(void* user, const char* text, float fraction) {
    static_cast<Progress*>(user)->reports.emplace_back(text ? text : "", fraction);
  }
};

zip_test::Entry zip_file(const std::string& name, const std::string& text, bool executable = false) {
  zip_test::Entry e;
  e.name = name;
  e.data.assign(text.begin(), text.end());
  // The Unix mode sits in the upper 16 bits of a zip entry's external attributes. 0100755 is a
  // regular file that may be executed, 0100644 one that may not.
  e.attributes = (uint32_t)(executable ? 0100755 : 0100644) << 16;
  return e;
}

class Toolchain : public RebuildEnv {
 protected:
  void SetUp() override {
    RebuildEnv::SetUp();
    // These settings outlive a single test, so they are emptied here and again in TearDown. A test
    // that wants a download has to set them itself.
    set_toolchain_download_settings("", "", "");
    // Real tar and unzip (never a real curl, cmake or python): GNU tar
    // cannot read a zip, so unzip does the work as on most machines.
    fake("tar", "exec /usr/bin/tar \"$@\" 2>/dev/null");
    fake("unzip", "exec /usr/bin/unzip \"$@\"");
    curl_log = dir / "curl.log";
    // Appends its arguments as one line to curl_log, then picks out the values of -o and --url and
    // copies the matching served file. If that file does not exist it exits with 22, as the real
    // curl does with -f on an HTTP error, so deleting it makes a download fail.
    fake("curl", "/usr/bin/printf '%s\\n' \"$*\" >> '" + curl_log.string() +
                     "'\nout=\nurl=\nwhile [ $# -gt 0 ]; do case \"$1\" in -o) out=\"$2\"; shift;; --url) "
                     "url=\"$2\"; shift;; esac; shift; done\ncase \"$url\" in *.zip) src='" +
                     (dir / "served.zip").string() + "';; *) src='" + (dir / "served.json").string() +
                     "';; esac\n[ -f \"$src\" ] || exit 22\nexec /bin/cp \"$src\" \"$out\"");
    // The place under HOME that is expected as long as no variable names another cache. Nothing is
    // created here.
    cache = dir / "home/.local/share/morvane/toolchains/cmake-clang-v1";
  }
  void TearDown() override {
    set_toolchain_download_settings("", "", "");
    RebuildEnv::TearDown();
  }

  // A complete pack under `prefix` ("" for the archive's top).
  static std::vector<zip_test::Entry> pack_entries(const std::string& prefix, const std::string& version = "1.2") {
    // The programs are stubs that only exit with 0. The version goes into the JSON file, where the
    // tests use it to tell one pack from another.
    return {zip_file(prefix + "bin/cmake", "#!/bin/sh\nexit 0\n", true),
            zip_file(prefix + "bin/ninja", "#!/bin/sh\nexit 0\n", true),
            zip_file(prefix + "bin/clang", "#!/bin/sh\nexit 0\n", true),
            zip_file(prefix + "python/bin/python3", "#!/bin/sh\nexit 0\n", true),
            zip_file(prefix + "env.sh", "export PACK_ENV=1\n"),
            zip_file(prefix + "morvane-toolchain.json", "{\"version\":\"" + version + "\"}\n")};
  }
  fs::path write_zip(const std::string& name, std::vector<zip_test::Entry> entries) {
    const zip_test::Archive a = zip_test::build(std::move(entries));
    const fs::path p = dir / name;
    // Building the string from a range keeps the zero bytes of the archive, where a C string would
    // end at the first. A second call with the same name overwrites the file.
    write_file(p, std::string(a.bytes.begin(), a.bytes.end()));
    return p;
  }
  static std::string sha_of(const fs::path& p) {
    std::string hex;
    EXPECT_TRUE(file_sha256_hex(p, hex, nullptr));
    return hex;
  }
  // A pack written straight into a folder.
  static void make_pack(const fs::path& pack, bool python_bin, bool python_dir) {
    // Writes neither env.sh nor a version file; a test that needs a version adds it. python_dir
    // alone gives an empty python folder, and with both flags false the pack has no python at all.
    write_file(pack / "bin/cmake", "#!/bin/sh\nexit 0\n", 0755);
    write_file(pack / "bin/clang", "#!/bin/sh\nexit 0\n", 0755);
    if (python_bin) write_file(pack / "python/bin/python3", "#!/bin/sh\nexit 0\n", 0755);
    if (python_dir) fs::create_directories(pack / "python");
  }
  std::string block_path() {
    // Reads the block for the tools and not getenv, as the two can differ until the block is
    // published. A missing PATH reads as "".
    const char* p = tool_env_get("PATH");
    return p ? p : "";
  }

  // curl_log does not exist before the first call of the fake, so its absence proves that no curl
  // ran.
  fs::path curl_log, cache;
};

TEST_F(Toolchain, UsableToolsMakeModeOneSucceedWithoutTheCacheWhileModeTwoInstallsTheZip) {
  fake_compiler_and_tools();
  const fs::path zip = write_zip("pack.zip", pack_entries("cmake-clang-v1/"));
  char error[640] = "";
  EXPECT_TRUE(install_toolchain(1, zip.c_str(), error, sizeof error, nullptr, nullptr));
  // Mode 1 is content with the tools on the PATH: it leaves the zip alone and does not even create
  // the cache folder.
  EXPECT_FALSE(fs::exists(dir / "home/.local"));
  EXPECT_STREQ(rebuild_state().cmake, "cmake");
  EXPECT_STREQ(rebuild_state().python, "python3");

  Progress progress;
  ASSERT_TRUE(install_toolchain(2, zip.c_str(), error, sizeof error, &Progress::record, &progress)) << error;
  // The pack of the zip's top folder is the "offline" pack itself.
  const fs::path pack = cache / "offline";
  EXPECT_EQ(std::string(rebuild_state().toolchain_dir), pack.string());
  // Tools from a pack are stored with their full path, those from the PATH as bare names like
  // "cmake" above.
  EXPECT_EQ(std::string(rebuild_state().cmake), (pack / "bin/cmake").string());
  EXPECT_EQ(std::string(rebuild_state().python), (pack / "python/bin/python3").string());
  ASSERT_EQ(progress.reports.size(), 3u);
  EXPECT_EQ(progress.reports[0], std::make_pair(std::string("Installing toolchain from zip…"), 0.05f));
  EXPECT_EQ(progress.reports[1], std::make_pair(std::string("Checking toolchain…"), 0.95f));
  EXPECT_EQ(progress.reports[2], std::make_pair(std::string("Toolchain ready"), 1.0f));
  // The extraction folder is gone; nothing else lies beside the pack.
  for (const auto& e : fs::directory_iterator(cache)) EXPECT_EQ(e.path().filename(), "offline");
}

TEST_F(Toolchain, APackOneLevelDownIsFoundUnlessItsNameBeginsWithADot) {
  char error[640] = "";
  const fs::path dest = dir / "dest";
  ASSERT_TRUE(install_toolchain_zip(write_zip("a.zip", pack_entries("any name/")).c_str(), dest.c_str(), error,
                                    sizeof error));
  char pack[1400];
  ASSERT_TRUE(find_toolchain_pack(dest.c_str(), pack, sizeof pack));
  // The folder "any name" is gone from the result: its contents became dest itself, so the pack's
  // path does not depend on how the archive was made.
  EXPECT_EQ(std::string(pack), dest.string());

  EXPECT_FALSE(install_toolchain_zip(write_zip("b.zip", pack_entries(".hidden/")).c_str(), dest.c_str(), error,
                                     sizeof error));
  EXPECT_STREQ(error, kNoPack);
  EXPECT_TRUE(fs::exists(dest / "bin/cmake"));  // the old pack stays
  // A trailing slash names the same folder, and an archive with the pack at its top works as well
  // as one with a folder around it.
  ASSERT_TRUE(install_toolchain_zip(write_zip("c.zip", pack_entries("")).c_str(), (dest.string() + "/").c_str(),
                                    error, sizeof error));
  EXPECT_TRUE(fs::exists(dest / "env.sh"));

  EXPECT_FALSE(install_toolchain_zip((dir / "missing.zip").c_str(), dest.c_str(), error, sizeof error));
  EXPECT_EQ(std::string(error), "Toolchain zip not found: " + (dir / "missing.zip").string());
  write_file(dir / "junk.zip", "not a zip");
  // Neither tar nor unzip can read these nine bytes, so the message appears only after both have
  // failed.
  EXPECT_FALSE(install_toolchain_zip((dir / "junk.zip").c_str(), dest.c_str(), error, sizeof error));
  EXPECT_STREQ(error, "Failed to extract the toolchain zip (tar/unzip).");
}

TEST_F(Toolchain, AnOfflinePackIsReplacedCompletely) {
  fake("cc", "exit 0");
  std::vector<zip_test::Entry> first = pack_entries("");
  // Only the first zip has this file. If the second were unpacked over the old pack, it would
  // still be there afterwards.
  first.push_back(zip_file("only-in-old.txt", "old"));
  char error[640] = "";
  // Mode 0 installs a zip too when it is given one.
  ASSERT_TRUE(install_toolchain(0, write_zip("old.zip", first).c_str(), error, sizeof error, nullptr, nullptr))
      << error;
  ASSERT_TRUE(fs::exists(cache / "offline/only-in-old.txt"));
  ASSERT_TRUE(install_toolchain(2, write_zip("new.zip", pack_entries("", "1.3")).c_str(), error, sizeof error,
                                nullptr, nullptr))
      << error;
  EXPECT_FALSE(fs::exists(cache / "offline/only-in-old.txt"));
  EXPECT_EQ(read_file(cache / "offline/morvane-toolchain.json"), "{\"version\":\"1.3\"}\n");
}

TEST_F(Toolchain, AStrayFileOfAFailedTarIsGoneBeforeUnzipRuns) {
  // Leaves a file in the folder given with -C and then fails. Unzip must start from an empty
  // folder, or the leftover would end up in the pack.
  fake("tar", "while [ $# -gt 0 ]; do [ \"$1\" = -C ] && echo junk > \"$2/tar-leftover\"; shift; done\nexit 2");
  char error[640] = "";
  const fs::path dest = dir / "dest";
  ASSERT_TRUE(install_toolchain_zip(write_zip("a.zip", pack_entries("")).c_str(), dest.c_str(), error,
                                    sizeof error));
  EXPECT_TRUE(fs::exists(dest / "bin/cmake"));
  EXPECT_FALSE(fs::exists(dest / "tar-leftover"));
}

TEST_F(Toolchain, AZipWhoseTreeLinksOutsideIsRefusedAndTheOldPackStays) {
  fake("cc", "exit 0");
  char error[640] = "";
  ASSERT_TRUE(install_toolchain(0, write_zip("good.zip", pack_entries("")).c_str(), error, sizeof error, nullptr,
                                nullptr));
  // Kept to show after each refusal that the installed pack, version 1.2, was not replaced by the
  // 9.9 one.
  const std::string before = read_file(cache / "offline/morvane-toolchain.json");
  struct Case {
    const char* how;
  };
  // After the real unzip the fake adds an entry the archive could carry.
  const char* const additions[] = {
      "/bin/ln -s /etc \"$d/python/escape\"",
      "/bin/ln -s ../../.. \"$d/bin/up\"",
      "/bin/ln -s inner \"$d/bin/chain\" && /bin/ln -s / \"$d/bin/inner\"",
      "/usr/bin/mkfifo \"$d/bin/fifo\"",
  };
  // In turn: an absolute link, a relative one that climbs from bin to two levels above the
  // unpacked tree, a link that looks local but leads to / through a second one, and a pipe, which
  // is neither file, folder nor link.
  for (const char* add : additions) {
    // The loop takes the target folder from the -d argument. A failure of the real unzip is passed
    // on, so the refusal under test can only come from the added entry.
    fake("unzip", "/usr/bin/unzip \"$@\" || exit $?\nwhile [ $# -gt 0 ]; do [ \"$1\" = -d ] && d=\"$2\"; shift; "
                  "done\n" +
                      std::string(add));
    // Emptied so that the text of the last round cannot pass for this one's.
    error[0] = 0;
    EXPECT_FALSE(install_toolchain(2, write_zip("bad.zip", pack_entries("", "9.9")).c_str(), error, sizeof error,
                                   nullptr, nullptr))
        << add;
    EXPECT_STREQ(error, kNoPack) << add;
    EXPECT_EQ(read_file(cache / "offline/morvane-toolchain.json"), before) << add;
    EXPECT_FALSE(fs::exists(cache / "offline/python/escape"));
    for (const auto& e : fs::directory_iterator(cache)) EXPECT_EQ(e.path().filename(), "offline") << add;
  }
  // The pack itself a link to a pack elsewhere: found through the link, but
  // it would become a link out of the cache.
  make_pack(dir / "elsewhere", true, false);
  // The zip holds only a readme, so the link is the one thing that could be taken for a pack.
  // "latest" and "offline" are tried because the cache uses these names for its own packs.
  for (const char* name : {"pack", "latest", "offline"}) {
    fake("unzip", "/usr/bin/unzip \"$@\" || exit $?\nwhile [ $# -gt 0 ]; do [ \"$1\" = -d ] && d=\"$2\"; shift; "
                  "done\n/bin/ln -s '" + (dir / "elsewhere").string() + "' \"$d/" + name + "\"");
    error[0] = 0;
    EXPECT_FALSE(install_toolchain(2, write_zip("linked.zip", {zip_file("readme.txt", "x")}).c_str(), error,
                                   sizeof error, nullptr, nullptr))
        << name;
    EXPECT_STREQ(error, kNoPack) << name;
    EXPECT_FALSE(fs::is_symlink(cache / "offline")) << name;
    EXPECT_EQ(read_file(cache / "offline/morvane-toolchain.json"), before) << name;
  }
  // A link that stays inside is kept.
  fake("unzip", "/usr/bin/unzip \"$@\" || exit $?\nwhile [ $# -gt 0 ]; do [ \"$1\" = -d ] && d=\"$2\"; shift; "
                "done\n/bin/ln -s ../bin/clang \"$d/python/cc\"");
  // The link in python points to ../bin/clang, which is still inside the pack, so links as such
  // are not refused.
  ASSERT_TRUE(install_toolchain(2, write_zip("ok.zip", pack_entries("")).c_str(), error, sizeof error, nullptr,
                                nullptr))
      << error;
  EXPECT_TRUE(fs::is_symlink(cache / "offline/python/cc"));
}

TEST_F(Toolchain, ThePinnedDownloadInstallsIntoLatestAndDeletesTheZip) {
  const fs::path served = write_zip("served.zip", pack_entries(""));
  // The hash is taken from the very file the fake curl will serve, so the download matches its
  // pin.
  set_toolchain_download_settings(kAssetUrl, sha_of(served).c_str(), "");
  char error[640] = "";
  Progress progress;
  ASSERT_TRUE(install_toolchain(1, nullptr, error, sizeof error, &Progress::record, &progress)) << error;
  EXPECT_TRUE(fs::exists(cache / "latest/bin/cmake"));
  EXPECT_FALSE(fs::exists(cache / "dl/cmake-clang-v1-linux-x64.zip"));
  EXPECT_EQ(std::string(rebuild_state().toolchain_dir), (cache / "latest").string());
  // The exact command matters: https only, for redirects too, and -f so that an HTTP error becomes
  // an exit status and not a saved error page. The URL follows --url and so cannot be read as an
  // option.
  EXPECT_EQ(read_file(curl_log), "--proto =https --proto-redir =https -f -sS -L --retry 3 --retry-delay 2 -o " +
                                     (cache / "dl/cmake-clang-v1-linux-x64.zip").string() + " --url " + kAssetUrl +
                                     "\n");
  ASSERT_EQ(progress.reports.size(), 4u);
  EXPECT_EQ(progress.reports[0].first, "Downloading portable cmake/clang (this is large; one time per machine)…");
  EXPECT_EQ(progress.reports[1], std::make_pair(std::string("Unpacking toolchain…"), 0.7f));

  // An update downloads the same pinned asset again.
  progress.reports.clear();
  // Mode 2 downloads although the pack from the first run is in place. An empty zip path counts as
  // none, like null.
  ASSERT_TRUE(install_toolchain(2, "", error, sizeof error, &Progress::record, &progress)) << error;
  EXPECT_EQ(progress.reports[0], std::make_pair(std::string("Downloading toolchain update…"), 0.05f));
}

TEST_F(Toolchain, ADownloadThatIsNotThePinnedAssetIsDeletedUnpacked) {
  const fs::path served = write_zip("served.zip", pack_entries(""));
  const std::string pin = sha_of(served);
  std::string bytes = read_file(served);
  // One changed bit in the middle keeps the size the same, so only the hash can tell the files
  // apart.
  bytes[bytes.size() / 2] ^= 1;
  write_file(served, bytes);
  set_toolchain_download_settings(kAssetUrl, pin.c_str(), "");
  char error[640] = "";
  EXPECT_FALSE(install_toolchain(1, nullptr, error, sizeof error, nullptr, nullptr));
  EXPECT_STREQ(error, "Toolchain download failed verification (SHA-256 mismatch); nothing was installed.");
  EXPECT_FALSE(fs::exists(cache / "latest"));
  EXPECT_FALSE(fs::exists(cache / "dl/cmake-clang-v1-linux-x64.zip"));
  // Only the download folder is left, so nothing was unpacked beside it before the check.
  for (const auto& e : fs::directory_iterator(cache)) EXPECT_EQ(e.path().filename(), "dl");

  // curl's own failure.
  fs::remove(served);
  // With served.zip gone the fake exits with 22, and that number has to reach the user's message.
  EXPECT_FALSE(install_toolchain(1, nullptr, error, sizeof error, nullptr, nullptr));
  EXPECT_STREQ(error, "Toolchain download failed (curl exit 22). Check your network, or pick a cmake-clang-v1 zip "
                      "you downloaded.");
}

TEST_F(Toolchain, WithoutAPinNoCurlRuns) {
  char error[640] = "";
  EXPECT_FALSE(install_toolchain(1, nullptr, error, sizeof error, nullptr, nullptr));
  EXPECT_STREQ(error, "Toolchain download is not configured in this build; pick a cmake-clang-v1 zip or set "
                      "MORVANE_TOOLCHAIN_DIR.");
  EXPECT_FALSE(install_toolchain(2, nullptr, error, sizeof error, nullptr, nullptr));
  // Mode 0 does not mention a missing configuration; its text carries the reason from the tool
  // search in brackets.
  EXPECT_FALSE(install_toolchain(0, nullptr, error, sizeof error, nullptr, nullptr));
  EXPECT_STREQ(error, "No portable toolchain found. Enable download, pick a cmake-clang-v1 zip, or set "
                      "MORVANE_TOOLCHAIN_DIR. (cmake was not found (no toolchain pack, none on PATH).)");

  make_pack(dir / "pack", true, false);
  write_file(dir / "pack/morvane-toolchain.json", "{\"version\":\"1.2\"}");
  // A newer version is on offer, so a request would have made the check return true. With no
  // metadata URL it still reports the installed version and leaves latest empty.
  write_file(dir / "served.json", "{\"tag_name\":\"v1.3\"}");
  setenv("MORVANE_TOOLCHAIN_DIR", (dir / "pack").c_str(), 1);
  char installed[64], latest[64];
  EXPECT_FALSE(check_toolchain_update(installed, sizeof installed, latest, sizeof latest));
  EXPECT_STREQ(installed, "1.2");
  EXPECT_STREQ(latest, "");
  EXPECT_FALSE(fs::exists(curl_log));
}

TEST_F(Toolchain, TheUpdateCheckReadsBothVersionsAndDeletesTheMetadata) {
  set_toolchain_download_settings("", "", kMetadataUrl);
  // The "x" shows that the check empties a buffer for which it finds no value.
  char installed[64] = "x", latest[64] = "x";
  EXPECT_FALSE(check_toolchain_update(installed, sizeof installed, latest, sizeof latest));  // no pack
  EXPECT_STREQ(installed, "");
  make_pack(dir / "pack", true, false);
  write_file(dir / "pack/morvane-toolchain.json", "{\"name\":\"cmake-clang-v1\",\"version\":\"1.2\"}");
  setenv("MORVANE_TOOLCHAIN_DIR", (dir / "pack").c_str(), 1);
  write_file(dir / "served.json", "{\"url\":\"x\",\"tag_name\":\"v1.3\",\"draft\":false}");
  EXPECT_TRUE(check_toolchain_update(installed, sizeof installed, latest, sizeof latest));
  EXPECT_STREQ(installed, "1.2");
  EXPECT_STREQ(latest, "v1.3");
  EXPECT_FALSE(fs::exists(cache / "dl/latest.json"));
  // A single line: the earlier check without a pack sent no request. The time limits keep this one
  // to 15 seconds, and it does not retry like the download.
  EXPECT_EQ(read_file(curl_log), "--proto =https --proto-redir =https -f -sS -L --connect-timeout 5 --max-time 15 "
                                 "-o " +
                                     (cache / "dl/latest.json").string() + " --url " + kMetadataUrl + "\n");
  write_file(dir / "served.json", "{\"tag_name\":\"1.2\"}");
  EXPECT_FALSE(check_toolchain_update(installed, sizeof installed, latest, sizeof latest));
  fs::remove(dir / "served.json");  // the fake curl fails
  // A failed request counts as no update, yet the installed version is still filled in.
  EXPECT_FALSE(check_toolchain_update(installed, sizeof installed, latest, sizeof latest));
  EXPECT_STREQ(installed, "1.2");
}

TEST(ToolchainVersions, ComparisonIsNumericPerComponentAndAlwaysEnds) {
  struct Case {
    const char* installed;
    const char* latest;
    bool newer;
  };
  // Numbers compare as numbers, so 1.10 is newer than 1.9. A leading v or V and a suffix such as
  // -rc1 do not count, letters read as 0, and an empty part is 0 too, which makes "1..2" older
  // than "1.0.3". An extra part wins even when it is 0: "1.2.0" is newer than "1.2". The 20-digit
  // number is beyond 64 bits and must still not rank below 1.
  const Case cases[] = {
      {"1.2", "v1.3", true},     {"1.2", "1.2.0", true},    {"1.2.1", "1.2", false},  {"1.2", "1.2", false},
      {"v1.2", "V1.2", false},   {"1.2-rc1", "1.2", false}, {"1.2", "1.2-rc1", false}, {"1.9", "1.10", true},
      {"1.10", "1.9", false},    {"", "1", true},           {"1", "", false},         {"x.y", "0.0", false},
      {"1..2", "1.0.3", true},   {"99999999999999999999", "1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toolchain_version_newer(c.installed, c.latest), c.newer) << c.installed << " vs " << c.latest;
}

TEST_F(Toolchain, PackDirectoriesGoInFrontOfThePathOnce) {
  make_pack(dir / "pack", true, true);
  setenv("MORVANE_TOOLCHAIN_DIR", (dir / "pack").c_str(), 1);
  locate_toolchain();
  const std::string p = (dir / "pack").string();
  // The pack's python folder comes before its bin, and the process's own PATH stays behind both.
  EXPECT_EQ(block_path(), p + "/python/bin:" + p + "/bin:" + bin.string());
  EXPECT_EQ(std::string(tool_env_get("MORVANE_TOOLCHAIN_DIR")), p);
  locate_toolchain();
  path_env_prepend((p + "/bin").c_str());
  // Neither a second search nor a direct prepend of a folder already in front may repeat or
  // reorder the entries.
  EXPECT_EQ(block_path(), p + "/python/bin:" + p + "/bin:" + bin.string());

  fs::remove_all(dir / "pack/python/bin");
  locate_toolchain();
  // Without python/bin the python folder itself is used. The old entry is gone as well, so a new
  // search does not build on the block of the one before.
  EXPECT_EQ(block_path(), p + "/python:" + p + "/bin:" + bin.string());
  // An empty PATH gains no empty entry, which would search the working folder.
  unsetenv("PATH");
  locate_toolchain();
  EXPECT_EQ(block_path(), p + "/python:" + p + "/bin");
}

TEST_F(Toolchain, CmakeNamingAFolderIsIgnored) {
  fake_compiler_and_tools();
  // Folders usually carry the execute bit too, so a check of that bit alone would accept this one.
  // The search goes on to the PATH instead.
  setenv("CMAKE", dir.c_str(), 1);
  char error[256] = "";
  ASSERT_TRUE(find_build_tools(error, sizeof error)) << error;
  EXPECT_STREQ(rebuild_state().cmake, "cmake");
  write_file(dir / "my-cmake", "#!/bin/sh\n", 0755);
  setenv("CMAKE", (dir / "my-cmake").c_str(), 1);
  ASSERT_TRUE(find_build_tools(error, sizeof error));
  EXPECT_EQ(std::string(rebuild_state().cmake), (dir / "my-cmake").string());
}

TEST_F(Toolchain, APackWithoutPythonTakesItFromThePath) {
  make_pack(dir / "pack", false, false);
  setenv("MORVANE_TOOLCHAIN_DIR", (dir / "pack").c_str(), 1);
  char error[256] = "";
  // The pack gives cmake and clang but no python, and the PATH has none yet, so the message names
  // the one tool that is missing.
  EXPECT_FALSE(find_build_tools(error, sizeof error));
  EXPECT_STREQ(error, "python3 was not found (no toolchain pack, none on PATH).");
  fake("python", "exit 0");
  ASSERT_TRUE(find_build_tools(error, sizeof error)) << error;
  EXPECT_STREQ(rebuild_state().python, "python");
  // With both names on the PATH python3 wins over python, while cmake still comes from the pack.
  // The PYTHON variable set below beats them both.
  fake("python3", "exit 0");
  ASSERT_TRUE(find_build_tools(error, sizeof error)) << error;
  EXPECT_EQ(std::string(rebuild_state().cmake), (dir / "pack/bin/cmake").string());
  EXPECT_STREQ(rebuild_state().python, "python3");
  write_file(dir / "py", "#!/bin/sh\n", 0755);
  setenv("PYTHON", (dir / "py").c_str(), 1);
  ASSERT_TRUE(find_build_tools(error, sizeof error));
  EXPECT_EQ(std::string(rebuild_state().python), (dir / "py").string());
}

TEST_F(Toolchain, NoCompilerIsReported) {
  fake("cmake", "exit 0");
  fake("python3", "exit 0");
  char error[256] = "";
  EXPECT_FALSE(find_build_tools(error, sizeof error));
  EXPECT_STREQ(error, "No C compiler found (toolchain pack incomplete?).");
  EXPECT_FALSE(build_tools_available());
  // Any compiler name the search knows will do: gcc alone is enough here, without cc or clang.
  fake("gcc", "exit 0");
  EXPECT_TRUE(find_build_tools(error, sizeof error));
  EXPECT_TRUE(build_tools_available());
}

TEST_F(Toolchain, ThePathIsSearchedWithoutAShell) {
  fake("cc", "exit 0");
  write_file(bin / "plain", "not executable", 0644);
  fs::create_directories(bin / "folder");
  char out[64] = "";
  EXPECT_TRUE(find_on_path("cc", out, sizeof out));
  EXPECT_STREQ(out, "cc");
  EXPECT_FALSE(find_on_path("plain", out, sizeof out));
  EXPECT_FALSE(find_on_path("folder", out, sizeof out));
  // A shell would run the touch after the semicolon and create the file. Here the whole text is
  // one name, which no folder holds.
  const std::string sneaky = "cc; /usr/bin/touch " + (dir / "ran").string();
  EXPECT_FALSE(find_on_path(sneaky.c_str(), out, sizeof out));
  EXPECT_FALSE(fs::exists(dir / "ran"));
  // A name with a slash in it is refused rather than joined to a folder of the PATH.
  EXPECT_FALSE(find_on_path("../fakebin/cc", out, sizeof out));
  // An empty entry is the working folder.
  write_file(dir / "here", "#!/bin/sh\n", 0755);
  EXPECT_FALSE(find_on_path("here", out, sizeof out));
  setenv("PATH", (bin.string() + "::/nonexistent").c_str(), 1);
  // find_on_path reads the tools' block, so a change made with setenv counts only after the block
  // has been loaded again.
  tool_env_from_process();
  EXPECT_TRUE(find_on_path("here", out, sizeof out));
  EXPECT_STREQ(out, "here");
}

TEST_F(Toolchain, RunCommandGivesTheExitStatusAndOneForASignal) {
  fake("ok", "exit 0");
  fake("three", "exit 3");
  fake("killed", "kill -9 $$");
  const char* ok[] = {"ok", nullptr};
  const char* three[] = {"three", "arg", nullptr};
  const char* killed[] = {"killed", nullptr};
  const char* missing[] = {"missing", nullptr};
  int code = -1;
  // The return value says whether the command could be run, and code says how it ended. So exit 3
  // still returns true, while a program that does not exist returns false.
  ASSERT_TRUE(run_command(ok, &code));
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(run_command(three, &code));
  EXPECT_EQ(code, 3);
  ASSERT_TRUE(run_command(killed, &code));
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(run_command(missing, &code));
}

TEST_F(Toolchain, AJobThreadRunLeavesTheProcessEnvironmentAlone) {
  fake_compiler_and_tools();
  make_pack(dir / "pack", true, true);
  // The cache variable names the pack folder itself, so the search finds a pack directly at the
  // top of the cache.
  setenv("MORVANE_TOOLCHAIN_CACHE", (dir / "pack").c_str(), 1);
  std::vector<std::string> before;
  for (char** e = environ; *e; e++) before.emplace_back(*e);
  // setenv may move the array, so the pointer is compared as well as the contents. Another thread
  // could be reading the environment meanwhile, which is why a job must not change it.
  char** const block = environ;
  bool ok = false;
  std::thread job([&] {
    char error[256];
    ok = find_build_tools(error, sizeof error);
    char installed[64], latest[64];
    // Called for its side effects only, as it looks for the pack as well; the result does not
    // matter.
    check_toolchain_update(installed, sizeof installed, latest, sizeof latest);
  });
  job.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(environ, block);
  std::vector<std::string> after;
  for (char** e = environ; *e; e++) after.emplace_back(*e);
  EXPECT_EQ(after, before);
  // The tools see the pack first all the same, and the main thread can
  // hand that on to the process.
  const std::string p = (dir / "pack").string();
  EXPECT_EQ(block_path().rfind(p + "/python/bin:" + p + "/bin:", 0), 0u);
  fake("show-env", "/usr/bin/printf '%s|%s' \"$PATH\" \"$MORVANE_TOOLCHAIN_DIR\" > '" + (dir / "env.txt").string() +
                       "'");
  char full[1400];
  // Gives the full path, where find_on_path gives back the bare name.
  ASSERT_TRUE(find_on_path_full("show-env", full, sizeof full));
  const char* show[] = {full, nullptr};
  int code = 1;
  ASSERT_TRUE(run_command(show, &code));
  // The child saw the tools' block, although the process's own PATH, checked next, still holds
  // only the folder of fakes.
  EXPECT_EQ(read_file(dir / "env.txt"), block_path() + "|" + p);
  EXPECT_EQ(std::string(getenv("PATH")), bin.string());
  // Copies the block's values into the process. It is called after the join, when the job thread
  // can no longer be reading the environment.
  publish_tool_environment();
  EXPECT_EQ(std::string(getenv("PATH")), block_path());
  EXPECT_EQ(std::string(getenv("MORVANE_TOOLCHAIN_DIR")), p);
}

TEST_F(Toolchain, APackBesideTheProgramMustBeTrusted) {
  make_pack(dir / "exe/toolchain", true, false);
  ::chmod((dir / "exe/toolchain").c_str(), 0757);
  // Mode 0757 lets other users write to the folder and so swap the programs in it. Such a pack is
  // passed over without an error, and the PATH stays as it was.
  locate_toolchain();
  EXPECT_STREQ(rebuild_state().toolchain_dir, "");
  EXPECT_EQ(block_path(), bin.string());
  ::chmod((dir / "exe/toolchain").c_str(), 0755);
  ::chmod((dir / "exe/toolchain/bin/cmake").c_str(), 0777);
  // The folder is in order now, but cmake itself can be written by others, which is reason enough
  // to ignore the pack.
  locate_toolchain();
  EXPECT_STREQ(rebuild_state().toolchain_dir, "");
  ::chmod((dir / "exe/toolchain/bin/cmake").c_str(), 0755);
  locate_toolchain();
  // The "./" is part of the path as it was searched and is kept as it is; both spellings name the
  // same folder.
  EXPECT_EQ(std::string(rebuild_state().toolchain_dir), (dir / "exe/./toolchain").string());
}

TEST_F(Toolchain, CacheCandidatesComeInOrderOfPreference) {
  setenv("MORVANE_DATA_HOME", "/d", 1);
  // An empty variable counts as unset, so only the data home and the folder under HOME remain.
  setenv("XDG_DATA_HOME", "", 1);
  char out[4][kToolchainPathMax];
  ASSERT_EQ(toolchain_cache_candidates(out, 4), 2);
  EXPECT_STREQ(out[0], "/d/toolchains/cmake-clang-v1");
  EXPECT_EQ(std::string(out[1]), (dir / "home/.local/share/morvane/toolchains/cmake-clang-v1").string());
  setenv("MORVANE_TOOLCHAIN_CACHE", "/c", 1);
  setenv("XDG_DATA_HOME", "/x", 1);
  // With all four set the order is the cache variable, the data home, the XDG folder and last the
  // one under HOME. The cache variable is used as it stands, while the others get a subfolder
  // added.
  ASSERT_EQ(toolchain_cache_candidates(out, 4), 4);
  EXPECT_STREQ(out[0], "/c");
  EXPECT_STREQ(out[2], "/x/morvane/toolchains/cmake-clang-v1");
  // The count never exceeds the room given, here 1 of 4.
  EXPECT_EQ(toolchain_cache_candidates(out, 1), 1);
  // Relative base folders are ignored as unset: read in a shared folder they
  // would put the cache there.
  const std::string home = getenv("HOME");
  setenv("XDG_DATA_HOME", "x", 1);
  setenv("HOME", "home", 1);
  ASSERT_EQ(toolchain_cache_candidates(out, 4), 2);
  EXPECT_STREQ(out[0], "/c");
  EXPECT_STREQ(out[1], "/d/toolchains/cmake-clang-v1");
  setenv("HOME", home.c_str(), 1);
  setenv("MORVANE_TOOLCHAIN_CACHE", (dir / "home/nope").c_str(), 1);
  // A plain file stands where the cache folder should be, so it cannot be created. The folder
  // under HOME would do, but a cache named by the variable is not silently replaced by another.
  write_file(dir / "home/nope", "a file");
  char cache[kToolchainPathMax];
  EXPECT_FALSE(toolchain_cache_dir(cache, sizeof cache));
  char error[256] = "";
  // The zip does not exist either, but the cache is looked at first, so the text speaks of the
  // cache.
  EXPECT_FALSE(install_toolchain(0, "x.zip", error, sizeof error, nullptr, nullptr));
  EXPECT_STREQ(error, "No writable toolchain cache (set MORVANE_TOOLCHAIN_CACHE).");
}

}  // namespace
