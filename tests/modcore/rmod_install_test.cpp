// Installing ".rmod" archives into an opened mods root: the refusals before
// anything is written, the staging directory taken away after every later
// failure, links on the way to the destination, and the selection and plan
// after a publish.
#include "modcore/rmod/rmod_install.h"

#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "modcore/rmod/rmod_c.h"
#include "modcore/rmod/rmod_state.h"
#include "rmod_tree.h"
#include "zip_builder.h"

namespace {

using namespace modcore::rmod;
using namespace rmod_test;

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Sets only name, data and method; the corrupt entry in FailuresAfterStagingRemoveIt fills in the
// rest by hand. Method 8 is deflate and 0 is stored, and entries that stand for folders (a name
// ending in a slash, no data) are passed with 0.
zip_test::Entry file_entry(const std::string& name, const std::string& text, uint16_t method = 8) {
  zip_test::Entry e;
  e.name = name;
  e.data = bytes_of(text);
  e.method = method;
  return e;
}

// The one feature, "f", is on by default, so a successful install leaves something for the
// resolution to record in the selection.
std::string package_text(const std::string& id, const std::string& version) {
  return manifest(id, version, feature("f", true));
}

// A constant clock makes the staging name predictable: 42 gives ".staging-42", which
// AStagingNameInUseFails occupies beforehand.
uint64_t fixed_clock() { return 42; }

// Each test gets its own tree and an opened context. Calls go through the C interface on c_, while
// x_ is the same object seen as its C++ type, used to read or force the catalogue, selections and
// plan directly. Archives are written next to the mods root, not in it, so whatever leftovers()
// finds in the root was put there by an install or by the test itself.
class RmodInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    c_ = modcore_create();
    // A second view of one object, not a second owner: only c_ is destroyed in TearDown.
    x_ = reinterpret_cast<ModCoreContext*>(c_);
    // An install on a context that is not open is refused, so every test depends on this. A failed
    // ASSERT here makes gtest skip the test body, but TearDown still runs.
    ASSERT_EQ(modcore_open(c_, tree_.root.c_str(), kGame.c_str(), kRom.c_str()), 1) << modcore_last_error(c_);
  }
  void TearDown() override {
    // The hook takes no context, so a clock left set would carry over into later tests of the same
    // process. Resetting it here also covers a test that ends early on a failed ASSERT.
    set_rmod_install_clock_for_test(nullptr);
    modcore_destroy(c_);
  }
  std::string write_archive(const std::string& name, std::vector<zip_test::Entry> entries) {
    const fs::path p = tree_.dir / name;
    const zip_test::Archive a = zip_test::build(std::move(entries));
    write_file(p, std::string(a.bytes.begin(), a.bytes.end()));
    return p.string();
  }
  // The smallest package that exercises a nested file: a root manifest, an explicit folder entry,
  // and a file inside that folder. ("pkg", "1.0") becomes pkg-1.0.rmod.
  std::string package_archive(const std::string& id, const std::string& version) {
    return write_archive(id + "-" + version + ".rmod",
                         {file_entry("manifest.toml", package_text(id, version)), file_entry("data/", "", 0),
                          file_entry("data/level.bin", "level data")});
  }
  // The mods root's entries other than the catalogue and the state file.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(tree_.root)) {
      const std::string n = e.path().filename().string();
      if (n != "packages" && n != "state.toml") out.push_back(n);
    }
    // The directory iterator gives no fixed order. The callers compare with an empty list or a
    // single name; a test expecting two or more names would have to sort first.
    return out;
  }
  // Success is the empty string, otherwise the context's error text, so one comparison checks both
  // the result and the message. Refusals that leave the last error untouched cannot be told apart
  // this way, and their tests call the C function directly.
  std::string install(const std::string& path) {
    return modcore_install_archive(c_, path.c_str()) ? "" : modcore_last_error(c_);
  }
  Tree tree_;
  RmodContext* c_ = nullptr;
  ModCoreContext* x_ = nullptr;
};

TEST_F(RmodInstall, APackageIsPublishedSelectedAndResolved) {
  const std::string path = package_archive("pkg", "1.0");
  // A stale message is planted to show that a successful install clears it.
  x_->last_error = "older";
  EXPECT_EQ(install(path), "");
  EXPECT_STREQ(modcore_last_error(c_), "");
  EXPECT_EQ(read_file(tree_.version_dir("pkg", "1.0") / "data" / "level.bin"), "level data");
  EXPECT_EQ(x_->catalog.at("pkg").at("1.0").directory, tree_.version_dir("pkg", "1.0"));
  EXPECT_EQ(x_->selections.at("pkg").version, "1.0");
  ASSERT_EQ(modcore_issue_count(c_), 0u);
  EXPECT_EQ(x_->selections.at("pkg").features.count("f"), 1u) << "resolved again";
  EXPECT_TRUE(leftovers().empty());

  // The installed version is selected even when another one was.
  EXPECT_EQ(install(package_archive("pkg", "2.0")), "");
  // With 1.0 and 2.0 installed and 1.0 selected, installing 1.5 separates the possible rules:
  // keeping the current choice would give 1.0 and taking the highest version would give 2.0. Only
  // selecting what was just installed gives 1.5.
  x_->selections["pkg"].version = "1.0";
  EXPECT_EQ(install(package_archive("pkg", "1.5")), "");
  EXPECT_EQ(x_->selections.at("pkg").version, "1.5");

  // Twice: refused, the installed copy untouched, no staging left.
  write_file(tree_.version_dir("pkg", "1.0") / "data" / "level.bin", "kept");
  EXPECT_EQ(install(path), "pkg 1.0 is already installed");
  // The archive still carries "level data", so reading "kept" shows that the second install did
  // not extract over the published files.
  EXPECT_EQ(read_file(tree_.version_dir("pkg", "1.0") / "data" / "level.bin"), "kept");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(RmodInstall, RefusalsBeforeAnythingIsWritten) {
  const std::string good = package_archive("pkg", "1.0");
  const fs::path empty = tree_.dir / "empty.rmod";
  write_file(empty, "");
  // The same valid archive under two names, so only the name can be the reason for refusal: the
  // extension is compared with case, and a file called just ".rmod" counts as having none.
  fs::copy_file(good, tree_.dir / "pkg.RMOD");
  fs::copy_file(good, tree_.dir / ".rmod");
  const std::string nested =
      write_archive("nested.rmod", {file_entry("pkg/manifest.toml", package_text("pkg", "1.0"))});
  // A folder entry with the manifest's name does not count as the manifest.
  const std::string only_dir = write_archive("dir.rmod", {file_entry("manifest.toml/", "", 0)});
  // The manifest is valid here, which leaves the climbing path "../x" as the only ground for
  // refusal.
  const std::string unsafe =
      write_archive("unsafe.rmod", {file_entry("manifest.toml", package_text("pkg", "1.0")), file_entry("../x", "x")});
  const fs::path huge = tree_.dir / "huge.rmod";
  write_file(huge, "");
  // One byte over the limit must fail on size alone. The file at exactly the limit passes the size
  // check and fails later, on its content, which pins the comparison as "greater than" and not "at
  // least".
  fs::resize_file(huge, kMaxRmodArchiveBytes + 1);  // sparse
  const fs::path limit = tree_.dir / "limit.rmod";
  write_file(limit, "");
  fs::resize_file(limit, kMaxRmodArchiveBytes);
  // A FIFO would block the read forever; a folder is not an archive.
  const fs::path fifo = tree_.dir / "fifo.rmod";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = tree_.dir / "folder.rmod";
  fs::create_directory(folder);
  struct Case {
    std::string path, error;
  } cases[] = {
      {fifo.string(), "cannot open " + fifo.string() + ": not a regular file"},
      {folder.string(), "cannot open " + folder.string() + ": a directory"},
      {(tree_.dir / "pkg.RMOD").string(), "Recomp mod archives must use the .rmod extension"},
      {(tree_.dir / ".rmod").string(), "Recomp mod archives must use the .rmod extension"},
      {(tree_.dir / "missing.rmod").string(), "cannot open " + (tree_.dir / "missing.rmod").string()},
      {tree_.dir.string() + "/", "Recomp mod archives must use the .rmod extension"},
      {empty.string(), "not a ZIP archive"},
      {nested, "archive has no root manifest.toml"},
      {only_dir, "archive has no root manifest.toml"},
      {unsafe, "unsafe ZIP path: ../x"},
      {huge.string(), "archive is too large"},
      {limit.string(), "ZIP end record is missing"},  // at the limit it is read, then judged
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    EXPECT_EQ(install(k.path), k.error);
    EXPECT_TRUE(leftovers().empty());
    // Checked besides leftovers(), which skips "packages": a refused install must not leave even
    // an empty package folder. is_empty throws on a missing path, so the catalogue folder itself
    // has to be there.
    EXPECT_TRUE(fs::is_empty(tree_.root / "packages"));
  }
  // Null arguments and an unopened context return 0 without touching the last error, unlike the
  // refusals above, which each set a message.
  x_->last_error = "older";
  EXPECT_EQ(modcore_install_archive(c_, nullptr), 0);
  EXPECT_STREQ(modcore_last_error(c_), "older");
  EXPECT_EQ(modcore_install_archive(nullptr, good.c_str()), 0);
  x_->opened = false;
  EXPECT_EQ(modcore_install_archive(c_, good.c_str()), 0) << "not opened";
  EXPECT_STREQ(modcore_last_error(c_), "older");
}

TEST_F(RmodInstall, FailuresAfterStagingRemoveIt) {
  // The stored bytes "paxload" go with the checksum of "payload". Both are 7 bytes long and method
  // 0 involves no decompression, so sizes and structure agree and the checksum is the one thing
  // that can fail.
  zip_test::Entry corrupt = file_entry("data.bin", "payload", 0);
  corrupt.keep_fields = true;
  corrupt.payload = bytes_of("paxload");
  corrupt.crc = (uint32_t)crc32(0, (const Bytef*)"payload", 7);
  corrupt.compressed = corrupt.uncompressed = 7;
  struct Case {
    std::string name;
    std::vector<zip_test::Entry> entries;
    std::string error;
  } cases[] = {
      {"crc.rmod",
       {file_entry("manifest.toml", package_text("pkg", "1.0")), corrupt},
       "ZIP entry checksum failed: data.bin"},
      {"bad.rmod", {file_entry("manifest.toml", "format_version = 2\n")},
       "invalid or unsupported manifest field 'format_version' on line 1"},
  };
  // Not const, because each case's entries are moved into the archive builder and are used up by
  // its single pass.
  for (Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(install(write_archive(k.name, std::move(k.entries))), k.error);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(fs::is_empty(tree_.root / "packages"));
  }
}

TEST_F(RmodInstall, TheDestinationMustStayInsideTheCatalogue) {
  const std::string path = package_archive("pkg", "1.0");
  const fs::path outside = tree_.dir / "outside";
  fs::create_directories(outside);
  // The package folder is a link out of the mods root. Publishing by path alone would follow it
  // and put the version folder in "outside".
  fs::create_directory_symlink(outside, tree_.root / "packages" / "pkg");
  EXPECT_EQ(install(path), "package destination escapes the catalog");
  EXPECT_TRUE(fs::is_empty(outside)) << "nothing is written through the link";
  EXPECT_TRUE(leftovers().empty());
  // Removes the link itself, not the folder it points to.
  fs::remove(tree_.root / "packages" / "pkg");

  // A version entry that is a dangling link is not replaced.
  fs::create_directories(tree_.root / "packages" / "pkg");
  fs::create_symlink(tree_.dir / "nowhere", tree_.version_dir("pkg", "1.0"));
  EXPECT_EQ(install(path), "pkg 1.0 is already installed");
  // The link's target does not exist, so a check that follows links would call the version free.
  // The entry itself has to count as installed, and nothing may be created at the far end.
  EXPECT_FALSE(fs::exists(tree_.dir / "nowhere"));
  fs::remove(tree_.version_dir("pkg", "1.0"));
  fs::remove(tree_.root / "packages" / "pkg");

  // The catalogue folder swapped for a link after the open.
  fs::rename(tree_.root / "packages", tree_.dir / "real");
  // The link leads to the real catalogue folder, yet the install is still refused: a linked
  // "packages" is not accepted, wherever it points.
  fs::create_directory_symlink(tree_.dir / "real", tree_.root / "packages");
  EXPECT_EQ(install(path), "package destination escapes the catalog");
  EXPECT_TRUE(leftovers().empty());
  // The link goes first, because a folder cannot be renamed over something that is not a folder.
  fs::remove(tree_.root / "packages");
  fs::rename(tree_.dir / "real", tree_.root / "packages");

  // A plain file where the package folder would go.
  write_file(tree_.root / "packages" / "pkg", "file");
  const std::string published = install(path);
  // rfind with position 0 can match only at the start, so this is a prefix test. The text after
  // the prefix is left open and is printed on failure.
  EXPECT_EQ(published.rfind("cannot publish installed package: ", 0), 0u) << published;
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(RmodInstall, AStagingNameInUseFails) {
  set_rmod_install_clock_for_test(fixed_clock);
  fs::create_directory(tree_.root / ".staging-42");
  EXPECT_EQ(install(package_archive("pkg", "1.0")), "cannot create a private staging directory");
  // Clean-up after a failure must not take a staging directory that this install did not create.
  EXPECT_EQ(leftovers(), (std::vector<std::string>{".staging-42"}));
  fs::remove(tree_.root / ".staging-42");
  // The clock still returns 42, so the same name is used again and succeeds once it is free.
  EXPECT_EQ(install(package_archive("pkg", "1.0")), "");
}

TEST_F(RmodInstall, AFailedRescanKeepsThePublishedPackage) {
  tree_.install("aaa", "1.0", feature("f", false));
  // Opened again so that the catalogue and the plan include "aaa" before its manifest is damaged
  // on disk.
  ASSERT_EQ(modcore_open(c_, tree_.root.c_str(), kGame.c_str(), kRom.c_str()), 1);
  // Version 0.1 is not installed anywhere; it is a marker that shows whether the selection was
  // rewritten.
  x_->selections["pkg"].version = "0.1";
  const ModPlan before = x_->resolved_plan;
  write_file(tree_.version_dir("aaa", "1.0") / "manifest.toml", "broken\n");
  // The message is about aaa's manifest, not the archive's: pkg is already published when the
  // rescan reads every package again and stops at the broken one. The install therefore reports
  // failure although its files stay, and selection and plan keep their earlier state.
  EXPECT_EQ(install(package_archive("pkg", "1.0")), "invalid manifest line 1");
  EXPECT_TRUE(fs::exists(tree_.version_dir("pkg", "1.0") / "manifest.toml"));
  EXPECT_EQ(x_->selections.at("pkg").version, "0.1");
  EXPECT_EQ(x_->resolved_plan.issues.size(), before.issues.size());
  EXPECT_TRUE(leftovers().empty());
}

}  // namespace
