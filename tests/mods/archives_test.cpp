// Package archives: the canonical packer and the digest, installs from a
// picked file and from received bytes, and the export.
#include "mods/archives.h"

#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "modcore/archive/digest.h"
#include "modcore/archive/zip_archive.h"
#include "mods/catalogue.h"
#include "mods/mod_runtime.h"
#include "mods/resources.h"
#include "runtime/checksum/checksum.h"
#include "tests/mods/mods_tree.h"

namespace {

using namespace mods;
using mods_tree::Tree;
namespace fs = std::filesystem;

// Packs small folders into .snesmod archives, installs them into a temporary mod root and checks
// the files, messages and runtime state that result. The Packer tests fix the archive's bytes,
// because the export and digest tests rely on equal contents giving equal archives. The Install
// tests go in through three doors: the library call with a path, the launcher's slot, whose
// message lands in last_error, and the C call for received bytes, which writes into the caller's
// buffers. Packages that a test installs end up under packages/<id>/<version>. Most Install tests
// close by checking that no staging folder or incoming copy is left in the root.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A refusal gives an empty vector. The error is cleared on success, so a string used for several
// calls does not keep an old message.
std::vector<uint8_t> pack(const fs::path& dir, std::string* error = nullptr) {
  std::vector<uint8_t> out;
  std::string text;
  const bool ok = pack_package_directory(dir, out, &text);
  if (error) *error = ok ? "" : text;
  return ok ? out : std::vector<uint8_t>();
}

// Names in the order of the central directory, which is how the tests see the packer's sorting.
std::vector<std::string> names(const std::vector<uint8_t>& archive) {
  std::vector<modcore::ZipEntry> entries;
  EXPECT_TRUE(modcore::zip_read_entries(archive, entries, nullptr));
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

uint32_t u32_at(const std::vector<uint8_t>& a, size_t at) {
  // The top byte is cast first, because shifting a promoted int by 24 could reach its sign bit.
  // The other bytes fit in an int.
  return a[at] | a[at + 1] << 8 | a[at + 2] << 16 | (uint32_t)a[at + 3] << 24;
}

// A manifest with one target and one feature, for the same game and checksum that the Install
// fixture starts the runtime with. The id and version are pasted in as they are, so a test can
// pass values that a package should not have.
std::string manifest(const std::string& id, const std::string& version) {
  return "format_version = 1\nid = \"" + id + "\"\nversion = \"" + version + "\"\nname = \"" + id +
         "\"\n[[target]]\ngame_id = \"" + mods_tree::kGame + "\"\nrom_sha256 = \"" + mods_tree::kSha +
         "\"\n" + mods_tree::feature("f");
}

// Entries at the root or below; nothing is left of a staging folder or an
// incoming copy.
bool no_leftovers(const fs::path& root) {
  // Looks at the direct children of root and does not descend.
  for (const auto& e : fs::directory_iterator(root)) {
    const std::string name = e.path().filename().native();
    if (name.rfind(".staging-", 0) == 0 || name.rfind(".incoming-", 0) == 0) return false;
  }
  return true;
}

TEST(Packer, CanonicalBytes) {
  Tree tree;
  const fs::path dir = tree.root / "pkg";
  write_file(dir / "b.bin", "bee");
  write_file(dir / "a" / "z.bin", "zed");
  write_file(dir / "manifest.toml", "m");
  const std::vector<uint8_t> first = pack(dir);
  ASSERT_FALSE(first.empty());
  // Written as b, a, manifest but listed in sorted order: the archive does not depend on when
  // files were made.
  EXPECT_EQ(names(first), (std::vector<std::string>{"a/z.bin", "b.bin", "manifest.toml"}));
  // Touching the files and copying the tree change nothing.
  fs::last_write_time(dir / "b.bin", fs::file_time_type::clock::now() - std::chrono::hours(30));
  EXPECT_EQ(pack(dir), first);
  fs::copy(dir, tree.root / "copy", fs::copy_options::recursive);
  // The copied files have times and a parent folder of their own, so neither may enter the bytes.
  EXPECT_EQ(pack(tree.root / "copy"), first);

  // The ZIP reader extracts the same bytes.
  std::vector<modcore::ZipEntry> entries;
  ASSERT_TRUE(modcore::zip_read_entries(first, entries, nullptr));
  // A null error pointer is allowed here and in the reader; the message is then lost.
  ASSERT_TRUE(modcore::zip_extract_archive(first, entries, tree.root / "out", nullptr));
  EXPECT_EQ(read_file(tree.root / "out" / "a" / "z.bin"), "zed");
  EXPECT_EQ(read_file(tree.root / "out" / "b.bin"), "bee");
  EXPECT_EQ(read_file(tree.root / "out" / "manifest.toml"), "m");

  // a/z.bin sorts before a-b.bin: component "a" before "a-b.bin".
  write_file(dir / "a-b.bin", "x");
  // Comparing whole strings would give the other order, since '-' (0x2D) is below '/' (0x2F).
  // Changing this order would change the digest of such a package.
  EXPECT_EQ(names(pack(dir)), (std::vector<std::string>{"a/z.bin", "a-b.bin", "b.bin", "manifest.toml"}));
}

TEST(Packer, Layout) {
  Tree tree;
  const fs::path dir = tree.root / "pkg";
  write_file(dir / "x", "abc");
  write_file(dir / "yy.bin", "hello");
  const std::vector<uint8_t> a = pack(dir);
  // A local header is 30 bytes and a central record 46, each plus the name, and the contents are
  // stored unpacked. That gives 34 + 41 = 75 and 47 + 52 = 99, so the end record starts at 174 and
  // the archive has 196 bytes. Any extra field would break these sums.
  const size_t local = (30 + 1 + 3) + (30 + 6 + 5), central = (46 + 1) + (46 + 6);
  ASSERT_EQ(a.size(), local + central + 22);
  EXPECT_EQ(u32_at(a, 0), 0x04034B50u);
  EXPECT_EQ(u32_at(a, 10), 0u);  // time and date
  EXPECT_EQ(u32_at(a, 14), crc32_buffer("abc", 3));
  EXPECT_EQ(u32_at(a, 34), 0x04034B50u);  // the second local header
  // Central records: the offsets of both local headers.
  EXPECT_EQ(u32_at(a, local), 0x02014B50u);
  // Offset 42 in a central record is where its local header starts. The first record is 47 bytes
  // long, so the second one's field is at local + 47 + 42.
  EXPECT_EQ(u32_at(a, local + 42), 0u);
  EXPECT_EQ(u32_at(a, local + 47 + 42), 34u);
  const size_t end = local + central;
  EXPECT_EQ(u32_at(a, end), 0x06054B50u);
  // The number of entries on this disk, two bytes with the low one first.
  EXPECT_EQ(a[end + 8] | a[end + 9] << 8, 2);
  EXPECT_EQ(u32_at(a, end + 12), central);
  EXPECT_EQ(u32_at(a, end + 16), local);
}

TEST(Packer, Refusals) {
  Tree tree;
  std::string error;
  // A folder without files counts as empty even though it has a subfolder.
  fs::create_directories(tree.root / "empty" / "sub");
  pack(tree.root / "empty", &error);
  EXPECT_EQ(error, "package directory is empty");
  // A missing folder gets the same message as an empty one.
  pack(tree.root / "missing", &error);
  EXPECT_EQ(error, "package directory is empty");

  const fs::path many = tree.root / "many";
  fs::create_directories(many);
  // Opening the temporary stream is enough to create an empty file. 4096 files are still packed;
  // one more is refused, the same limit the ZIP reader keeps.
  for (int i = 0; i < 4096; i++) std::ofstream(many / std::to_string(i));
  EXPECT_FALSE(pack(many, &error).empty()) << error;
  std::ofstream(many / "one-more");
  pack(many, &error);
  EXPECT_EQ(error, "package has too many files");

  write_file(tree.root / "outside" / "secret.bin", "s");
  write_file(tree.root / "linked" / "manifest.toml", "m");
  // The link's own name is harmless. The packer judges the file it leads to, so the message shows
  // that path relative to the package folder.
  fs::create_symlink(tree.root / "outside" / "secret.bin", tree.root / "linked" / "secret.bin");
  pack(tree.root / "linked", &error);
  EXPECT_EQ(error, "unsafe path in package: ../outside/secret.bin");
}

// Starts the runtime on an empty root for each test. Sources and finished archives live in
// scratch_, apart from the runtime's tree_, so a look for leftovers in tree_ finds what an install
// put there. The helpers archive(), install() and blob() turn a whole install into one string to
// compare.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(mod_runtime_initialize(tree_.root, mods_tree::kGame, mods_tree::kSha, &error)) << error;
  }
  // The clock is global to the process; left in place, a fixed one would give the next test the
  // same staging names.
  void TearDown() override { set_install_clock_for_test(nullptr); }
  // A ".snesmod" of the files, made by the packer.
  fs::path archive(const std::string& name, const std::map<std::string, std::string>& files) {
    const fs::path dir = scratch_.root / ("src-" + name);
    // Some tests build several archives under one name, and a file of the previous one must not
    // slip into the next.
    fs::remove_all(dir);
    for (const auto& [path, text] : files) write_file(dir / path, text);
    const std::vector<uint8_t> bytes = pack(dir);
    const fs::path out = scratch_.root / name;
    std::ofstream(out, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return out;
  }
  std::vector<uint8_t> bytes_of(const fs::path& p) {
    const std::string s = read_file(p);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  // Empty means installed; otherwise it is the message. Without replace, a version that is already
  // there is refused.
  std::string install(const fs::path& path, bool replace = false) {
    std::string error;
    return install_package_archive(tree_.root, path, nullptr, nullptr, &error, replace) ? "" : error;
  }
  // Works out the right digest unless one is given. An empty digest can therefore not be tested
  // through this helper, and ReceivedBytes calls the C function directly for that.
  std::string blob(const std::vector<uint8_t>& bytes, std::string digest = "") {
    if (digest.empty()) digest = modcore::sha256_hex(bytes.data(), bytes.size());
    char id[96], version[32], error[256];
    const int32_t ok = snes_mod_runtime_install_blob_c(bytes.data(), (uint32_t)bytes.size(), digest.c_str(), id,
                                                       sizeof id, version, sizeof version, error, sizeof error);
    return ok ? std::string("ok ") + id + " " + version : error;
  }
  Tree tree_, scratch_;
};

TEST_F(Install, FromAPickedFile) {
  ModRuntimeState& s = mod_runtime_state();
  const fs::path good = archive("good.snesmod", {{"manifest.toml", manifest("pkg", "1.0")}, {"data.bin", "one"}});
  ASSERT_EQ(provider_install(nullptr, good.c_str()), 1) << s.last_error;
  EXPECT_EQ(s.last_error, "");
  EXPECT_EQ(read_file(tree_.root / "packages/pkg/1.0/data.bin"), "one");
  // Installing also selects the version, with no separate step.
  EXPECT_EQ(s.preferences.at("pkg").selected_version, "1.0");
  ASSERT_EQ(s.packages.at("pkg").count("1.0"), 1u);
  EXPECT_TRUE(fs::exists(good));  // the archive itself stays

  // A file the package does not have, to show later whether the folder was left alone or replaced.
  write_file(tree_.root / "packages/pkg/1.0/marker", "kept");
  EXPECT_EQ(provider_install(nullptr, good.c_str()), 0);
  EXPECT_EQ(s.last_error, "Cannot install good.snesmod (package pkg 1.0): pkg 1.0 is already installed");
  EXPECT_EQ(read_file(tree_.root / "packages/pkg/1.0/marker"), "kept");

  // A refusal names the archive's file, with the limit it broke.
  const fs::path big = scratch_.root / "big.snesmod";
  std::ofstream(big).close();
  // One byte over 256 MiB. The file is no ZIP at all, yet the message is about its size, so the
  // size is checked before the contents.
  fs::resize_file(big, 268435457);  // sparse
  EXPECT_EQ(provider_install(nullptr, big.c_str()), 0);
  EXPECT_EQ(s.last_error,
            "Cannot install big.snesmod: archive is too large: 268435457 bytes, at most 268435456 bytes (256 MiB)");

  // The same archive received from a host replaces the copy.
  EXPECT_EQ(blob(bytes_of(good)), "ok pkg 1.0");
  // The marker is gone, so the folder is replaced as a whole; copying over it would have kept the
  // extra file.
  EXPECT_FALSE(fs::exists(tree_.root / "packages/pkg/1.0/marker"));
  EXPECT_TRUE(no_leftovers(tree_.root));
}

// An archive as Debian's zip writes one with -fz, ZIP64 records and all,
// installs as the packer's does.
TEST_F(Install, Zip64ArchiveFromZip) {
  const fs::path dir = scratch_.root / "src-fz";
  write_file(dir / "manifest.toml", manifest("pkg", "1.0"));
  write_file(dir / "data.bin", "one");
  write_file(dir / "sub/more.bin", std::string(5000, 'm'));
  // The archive goes one level up, outside the folder it is made from. The third argument is a
  // folder and -r takes in what it holds, so the install also has to make sub below the version's
  // folder.
  const std::string zip = "cd '" + dir.native() + "' && zip -q -fz -r ../fz.snesmod manifest.toml data.bin sub";
  ASSERT_EQ(std::system(zip.c_str()), 0) << zip;
  EXPECT_EQ(install(scratch_.root / "fz.snesmod"), "");
  EXPECT_EQ(read_file(tree_.root / "packages/pkg/1.0/data.bin"), "one");
  EXPECT_EQ(read_file(tree_.root / "packages/pkg/1.0/sub/more.bin"), std::string(5000, 'm'));
  EXPECT_TRUE(no_leftovers(tree_.root));
}

// One as Python's zipfile writes it with ZIP64 forced (ZIP64 extra fields
// in the local headers, sizes after the data), stored and deflated.
TEST_F(Install, Zip64ArchiveFromPython) {
  const fs::path dir = scratch_.root / "src-py";
  write_file(dir / "manifest.toml", manifest("pkg", "1.0"));
  write_file(dir / "data.bin", std::string(5000, 'p'));
  // Needs python3 on the path. Writing through an open stream is what makes zipfile put the sizes
  // behind the data, so an installer that trusted the local header's sizes would fail here.
  const std::string py = "cd '" + dir.native() + "' && python3 -c \"import zipfile\n"
                         "with zipfile.ZipFile('../py.snesmod', 'w') as z:\n"
                         "  for n, m in (('manifest.toml', zipfile.ZIP_STORED), ('data.bin', zipfile.ZIP_DEFLATED)):\n"
                         "    i = zipfile.ZipInfo(n); i.compress_type = m\n"
                         "    with z.open(i, 'w', force_zip64=True) as f: f.write(open(n, 'rb').read())\n\"";
  ASSERT_EQ(std::system(py.c_str()), 0) << py;
  EXPECT_EQ(install(scratch_.root / "py.snesmod"), "");
  EXPECT_EQ(read_file(tree_.root / "packages/pkg/1.0/data.bin"), std::string(5000, 'p'));
  EXPECT_TRUE(no_leftovers(tree_.root));
}

TEST_F(Install, Refusals) {
  // The manifest must be at the top of the archive; a wrapping folder is not looked through.
  const fs::path nested = archive("nested.snesmod", {{"pkg/manifest.toml", manifest("pkg", "1")}});
  EXPECT_EQ(install(nested), "archive has no root manifest.toml");
  // The extension is compared with its case, so .SNESMOD is refused although the contents are
  // good.
  const fs::path upper = archive("mod.SNESMOD", {{"manifest.toml", manifest("pkg", "1")}});
  EXPECT_EQ(install(upper), "SNES mod archives must use the .snesmod extension");
  EXPECT_EQ(install(scratch_.root / "none.snesmod"), "cannot open " + (scratch_.root / "none.snesmod").native());
  const fs::path fifo = scratch_.root / "fifo.snesmod";
  // Opening a FIFO to read blocks until a writer comes. The kind of file has to be checked without
  // a blocking open, or this test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(install(fifo), "cannot open " + fifo.native() + ": not a regular file");
  const fs::path folder = scratch_.root / "folder.snesmod";
  fs::create_directory(folder);
  EXPECT_EQ(install(folder), "cannot open " + folder.native() + ": a directory");
  write_file(scratch_.root / "junk.snesmod", "not a zip at all, long enough to have no end record");
  // Any message will do; the exact ones for broken ZIP data are tested with the reader.
  EXPECT_EQ(install(scratch_.root / "junk.snesmod").empty(), false);
  const fs::path bad = archive("bad.snesmod", {{"manifest.toml", "format_version = 1\n"}});
  EXPECT_EQ(install(bad), "manifest is missing required package fields");

  // Versions that cannot be one folder name.
  for (const std::string& version : {std::string("."), std::string(".."), std::string("a/b"), std::string(256, 'v')}) {
    const fs::path p = archive("v.snesmod", {{"manifest.toml", manifest("pkg", version)}});
    // Tests the start of the message only, so the rest may change. 256 bytes is one more than
    // common file systems allow in a name.
    EXPECT_EQ(install(p).rfind("package version cannot name a folder", 0), 0u) << version.size();
  }
  // A NUL is refused with its line before the version is looked at.
  const fs::path nul = archive("v.snesmod", {{"manifest.toml", manifest("pkg", std::string("1\0" "2", 3))}});
  EXPECT_NE(install(nul).find("holds a NUL byte: 'version = \"1<U+0000>2\"'"), std::string::npos) << install(nul);
  // The start made no packages folder; a refused install leaves none.
  EXPECT_FALSE(fs::exists(tree_.root / "packages"));

  const fs::path builtin = archive("builtin.snesmod", {{"manifest.toml", manifest(kCoveragePackageId, "1.0.0")}});
  // The manifest is valid and the id alone causes the refusal, so a package cannot take the place
  // of a built-in mod.
  EXPECT_EQ(install(builtin), "Coverage Capture is an engine-owned mod; it cannot be replaced by a package.");
  EXPECT_FALSE(fs::exists(tree_.root / "packages"));
  EXPECT_TRUE(no_leftovers(tree_.root));
}

// Through the launcher's slot every refusal names the archive's file, and
// the package once its manifest was read, on the page and in the log.
TEST_F(Install, RefusalsNameTheArchiveAndThePackage) {
  struct Case {
    fs::path archive;
    std::string shown;
  };
  // The archives are all written while this list is built, before the first install.
  const Case cases[] = {
      {archive("nested.snesmod", {{"pkg/manifest.toml", manifest("pkg", "1")}}),
       "Cannot install nested.snesmod: archive has no root manifest.toml"},
      {archive("mod.SNESMOD", {{"manifest.toml", manifest("pkg", "1")}}),
       "Cannot install mod.SNESMOD: SNES mod archives must use the .snesmod extension"},
      {archive("bad.snesmod", {{"manifest.toml", "format_version = 1\n"}}),
       "Cannot install bad.snesmod: manifest is missing required package fields"},
      {archive("builtin.snesmod", {{"manifest.toml", manifest(kCoveragePackageId, "1.0.0")}}),
       "Cannot install builtin.snesmod (package quillon.diagnostics.coverage 1.0.0): Coverage Capture is an "
       "engine-owned mod; it cannot be replaced by a package."},
  };
  for (const Case& c : cases) {
    // Capture spans the one call, so the log holds that refusal and nothing from building the
    // archives.
    testing::internal::CaptureStdout();
    EXPECT_EQ(provider_install(nullptr, c.archive.c_str()), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(mod_runtime_state().last_error, c.shown);
    // The text after the first ": " is the reason, and the page and the log share it.
    const std::string reason = c.shown.substr(c.shown.find(": ") + 2);
    const size_t package = c.shown.find(" (package ");
    // The log has the full path where the page has the file name, but the same package part. For
    // builtin.snesmod the piece " (package quillon.diagnostics.coverage 1.0.0)" is cut out and put
    // after the path; the other cases have none.
    const std::string named =
        c.archive.native() + (package == std::string::npos ? "" : c.shown.substr(package, c.shown.find(": ") - package));
    EXPECT_EQ(log, "mods: cannot install " + named + ": " + reason + "\n");
  }
  EXPECT_TRUE(no_leftovers(tree_.root));
}

// Staging and incoming names are made from the clock, so a constant makes them known in advance:
// .staging-42 and .incoming-42.snesmod.
uint64_t fixed_clock() { return 42; }

TEST_F(Install, NeverThroughLinksOrExistingNames) {
  const fs::path good = archive("good.snesmod", {{"manifest.toml", manifest("pkg", "1")}});
  // A staging name that exists already is not reused.
  set_install_clock_for_test(fixed_clock);
  fs::create_directory(tree_.root / ".staging-42");
  write_file(tree_.root / ".staging-42" / "old", "o");
  // The folder must be newly made by the install. Taking over an existing one would mix its files
  // into the package, or delete them in the clean-up.
  EXPECT_EQ(install(good), "cannot create a private staging directory");
  EXPECT_EQ(read_file(tree_.root / ".staging-42" / "old"), "o");
  // Must go before the next step, which runs with the same clock and would stop at this name.
  fs::remove_all(tree_.root / ".staging-42");

  // An incoming name taken by a file or a link is never written through.
  Tree outside;
  write_file(outside.root / "target", "outside");
  fs::create_symlink(outside.root / "target", tree_.root / ".incoming-42.snesmod");
  // The link is a taken name like any other. Had it been followed, the received bytes would have
  // overwritten the file outside.
  EXPECT_EQ(blob(bytes_of(good)), "cannot write the incoming package");
  EXPECT_EQ(read_file(outside.root / "target"), "outside");
  fs::remove(tree_.root / ".incoming-42.snesmod");
  // Back to the real clock, so the installs below do not meet a name used above.
  set_install_clock_for_test(nullptr);

  // packages/<id> linked to an outside tree: refused, with or without
  // replacing, and nothing there is written or deleted.
  write_file(outside.root / "1" / "keep.txt", "k");
  fs::create_directories(tree_.root / "packages");
  fs::create_directory_symlink(outside.root, tree_.root / "packages" / "pkg");
  EXPECT_EQ(install(good), "package destination escapes the catalog");
  // The received-bytes path replaces existing versions, so this covers the deleting case and the
  // line before covers the plain one.
  EXPECT_EQ(blob(bytes_of(good)), "package destination escapes the catalog");
  EXPECT_EQ(read_file(outside.root / "1" / "keep.txt"), "k");
  EXPECT_FALSE(fs::exists(outside.root / "1" / "manifest.toml"));
  // Removes the link itself; the tree it points at stays.
  fs::remove(tree_.root / "packages" / "pkg");

  // A linked packages folder is refused too.
  Tree other;
  // The real folder is moved out and linked back, so the path still leads to a usable folder and
  // the link is the one thing wrong with it.
  fs::rename(tree_.root / "packages", other.root / "moved");
  fs::create_directory_symlink(other.root / "moved", tree_.root / "packages");
  EXPECT_EQ(install(good), "package destination escapes the catalog");
  EXPECT_FALSE(fs::exists(other.root / "moved" / "pkg"));
  EXPECT_TRUE(no_leftovers(tree_.root));
}

TEST_F(Install, ReceivedBytes) {
  ModRuntimeState& s = mod_runtime_state();
  const fs::path v1 = archive("v1.snesmod", {{"manifest.toml", manifest("pkg", "1")}, {"d", "first"}});
  std::vector<uint8_t> bytes = bytes_of(v1);
  std::string digest = modcore::sha256_hex(bytes.data(), bytes.size());
  // The digest is passed in, so an empty blob is refused for being empty and not for lacking a
  // digest.
  EXPECT_EQ(blob({}, digest), "nothing was received");
  char error[16];
  // Null id and version buffers with capacity 0 are accepted. The empty digest is the fault
  // tested.
  EXPECT_EQ(snes_mod_runtime_install_blob_c(bytes.data(), (uint32_t)bytes.size(), "", nullptr, 0, nullptr, 0, error,
                                            sizeof error),
            0);
  // A 16-byte buffer takes 15 characters and the closing NUL.
  EXPECT_STREQ(error, "refusing to ins");  // cut to the buffer
  EXPECT_EQ(blob(bytes, std::string(64, '0')),
            "the package that arrived is not the one the host sent (digest mismatch); nothing was installed");
  // Hex digits in upper case must match too, so the comparison may not depend on case.
  for (char& c : digest) c = (char)std::toupper((unsigned char)c);
  // A value to find again: this path must neither set nor clear the message the launcher shows.
  s.last_error = "kept";
  EXPECT_EQ(blob(bytes, digest), "ok pkg 1");
  EXPECT_EQ(s.last_error, "kept");  // errors go to the buffer only
  EXPECT_EQ(s.preferences.at("pkg").selected_version, "1");

  // The digest computed before a replacement stays until the next start.
  std::string before, after;
  // Has to be asked before the replacement, since this first call is what fixes the value compared
  // below.
  ASSERT_TRUE(package_digest(s, "pkg", "1", before));
  EXPECT_EQ(before, modcore::sha256_hex(bytes.data(), bytes.size()));
  const fs::path v1b = archive("v1b.snesmod", {{"manifest.toml", manifest("pkg", "1")}, {"d", "second"}});
  EXPECT_EQ(blob(bytes_of(v1b)), "ok pkg 1");
  // The files on disk are new while the digest is still the old one, so until a restart the two
  // differ on purpose.
  EXPECT_EQ(read_file(tree_.root / "packages/pkg/1/d"), "second");
  ASSERT_TRUE(package_digest(s, "pkg", "1", after));
  EXPECT_EQ(after, before);
  EXPECT_TRUE(no_leftovers(tree_.root));

  // Without a started runtime there is no root to install into, so the call must refuse even a
  // good package. The next test's SetUp starts it again.
  reset_mod_runtime_state();
  EXPECT_EQ(blob(bytes), "mod runtime is not initialized");
}

TEST_F(Install, ExportAndDigest) {
  const fs::path v = archive("v.snesmod", {{"manifest.toml", manifest("pkg", "2")}, {"d", "x"}});
  ASSERT_EQ(provider_install(nullptr, v.c_str()), 1);
  const std::vector<uint8_t> original = bytes_of(v);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // 65 is 64 hex digits and the closing NUL, the least that is accepted.
  char digest[65], error[128];
  ASSERT_EQ(snes_mod_runtime_export_package_c("pkg", "2", &data, &size, digest, sizeof digest, error, sizeof error), 1)
      << error;
  // Installing and packing again gives the archive that was installed.
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), original);
  EXPECT_EQ(std::string(digest), modcore::sha256_hex(original.data(), original.size()));
  // The exported buffer belongs to the caller and goes back through the runtime's own free, once
  // nothing reads it. The pointer itself keeps its old value.
  snes_mod_runtime_free(data);

  char active[65];
  // An empty version stands for the one in use, here 2, the only one installed.
  ASSERT_EQ(snes_mod_runtime_package_digest_c("pkg", "", active, sizeof active), 1);
  EXPECT_STREQ(active, digest);
  // 64 bytes leave no room for the NUL, and the call fails where it could have cut the digest
  // short.
  EXPECT_EQ(snes_mod_runtime_package_digest_c("pkg", "2", active, 64), 0);
  // The built-in mod was not installed from an archive, and asking for its digest fails.
  EXPECT_EQ(snes_mod_runtime_package_digest_c(kCoveragePackageId, nullptr, active, sizeof active), 0);

  // Each failed export must null the data pointer. At the first call it still holds the address
  // freed above, so the check shows that it was really cleared and a caller cannot free it twice.
  const auto fails = [&](const char* id, const char* version, uint8_t** d, uint32_t* n, uint32_t digest_capacity) {
    EXPECT_EQ(snes_mod_runtime_export_package_c(id, version, d, n, digest, digest_capacity, error, sizeof error), 0);
    EXPECT_EQ(*d, nullptr);
    return std::string(error);
  };
  // The package exists and would export; the short digest buffer alone makes the call fail, and no
  // data is handed out.
  EXPECT_EQ(fails("pkg", "2", &data, &size, 64), "digest buffer too small");
  EXPECT_EQ(fails(nullptr, "2", &data, &size, 65), "bad arguments");
  // An unknown id and a known id at an unknown version have messages of their own.
  EXPECT_EQ(fails("nope", "2", &data, &size, 65), "not installed: nope");
  EXPECT_EQ(fails("pkg", "3", &data, &size, 65), "pkg is not installed at version 3");
}

}  // namespace
