// Extraction: zlib's three block kinds come back byte for byte; size, inflate
// and checksum faults stop at their entry; nothing lands outside the target.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "modcore/archive/zip_archive.h"
#include "tests/modcore/zip_builder.h"

namespace {

namespace fs = std::filesystem;
using zip_test::build;
using zip_test::Deflate;
using zip_test::Entry;

// Builds archives in memory, extracts them into a temporary folder and compares the files with the
// contents the entries were made from. Most tests go through extract(), which reads the directory
// and then unpacks; those on checksums and bounds call the two steps themselves, to damage the
// bytes or the entry list in between. The fixture gives each test its own root, with target_ as
// the one path allowed below it. TearDown checks that rule after the test body, so every test also
// looks for files written to the root beside the target.
class ZipExtract : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillon_zip_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // Named but not created, so the extractor has to make the folder itself.
    target_ = root_ / "target";
  }
  void TearDown() override {
    // Whatever happened, only the target may exist below the root.
    for (const fs::directory_entry& e : fs::directory_iterator(root_)) EXPECT_EQ(e.path(), target_);
    fs::remove_all(root_);
  }

  // False can come from either step, with its message in error. When the directory is refused,
  // extraction is not tried.
  bool extract(const std::vector<uint8_t>& bytes, std::string& error) {
    std::vector<modcore::ZipEntry> entries;
    if (!modcore::zip_read_entries(bytes, entries, &error)) return false;
    return modcore::zip_extract_archive(bytes, entries, target_, &error);
  }

  // A missing file is a non-fatal failure: the test goes on with an empty vector.
  std::vector<uint8_t> file(const std::string& name) {
    std::ifstream in(target_ / name, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << name;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_, target_;
};

// The kind matters for method 8 alone; build() writes the contents of other methods as they are.
Entry entry(const std::string& name, std::vector<uint8_t> data, uint16_t method = 0,
            Deflate kind = Deflate::dynamic) {
  Entry e;
  e.name = name;
  e.data = std::move(data);
  e.method = method;
  e.kind = kind;
  return e;
}

TEST_F(ZipExtract, RoundTripsEveryBlockKind) {
  // Beside the deflated files: a folder, a file without contents and a stored text.
  std::vector<Entry> entries = {entry("docs/", {}), entry("empty.bin", {}), entry("plain.txt", zip_test::text_data(1000))};
  const Deflate kinds[] = {Deflate::stored_blocks, Deflate::fixed, Deflate::dynamic};
  const char* kind_names[] = {"stored", "fixed", "dynamic"};
  for (int k = 0; k < 3; k++) {
    // A stored block holds at most 65535 bytes, so 70000 needs more than one, and 1 MiB goes far
    // past deflate's 32 KiB window. Three kinds, three sizes and two contents add 18 entries to
    // the 3 above.
    for (size_t size : {size_t{1}, size_t{70000}, size_t{1} << 20}) {
      const std::string base = std::string("deep/") + kind_names[k] + "/" + std::to_string(size);
      entries.push_back(entry(base + ".txt", zip_test::text_data(size, (uint32_t)size), 8, kinds[k]));
      entries.push_back(entry(base + ".rnd", zip_test::random_data(size, (uint32_t)size), 8, kinds[k]));
    }
  }
  // zlib really made a dynamic block for the large text.
  const std::vector<uint8_t> stream = zip_test::deflate_raw(zip_test::text_data(1 << 20), Deflate::dynamic);
  // Bit 0 of the first byte marks the last block and bits 1 and 2 give its type, where 2 is
  // dynamic.
  ASSERT_EQ((stream[0] >> 1) & 3, 2);
  std::string error;
  ASSERT_TRUE(extract(build(entries).bytes, error)) << error;
  EXPECT_TRUE(fs::is_directory(target_ / "docs"));
  for (const Entry& e : entries)
    if (e.name.back() != '/') {
      EXPECT_EQ(file(e.name), e.data) << e.name;
    }
}

TEST_F(ZipExtract, EmptyFixedBlockGivesAnEmptyFile) {
  Entry e = entry("nothing.bin", {}, 8);
  // Stops build() from deflating the empty data. The checksum and uncompressed size stay 0, which
  // is right for no contents.
  e.keep_fields = true;
  // 0x03 is binary 011: the final bit, then type 01. The end-of-block code is seven zero bits, so
  // 10 bits fill two bytes.
  e.payload = {0x03, 0x00};  // BFINAL 1, BTYPE 01, end of block
  e.compressed = 2;
  std::string error;
  ASSERT_TRUE(extract(build({e}).bytes, error)) << error;
  EXPECT_TRUE(fs::is_regular_file(target_ / "nothing.bin"));
  EXPECT_EQ(fs::file_size(target_ / "nothing.bin"), 0u);
}

TEST_F(ZipExtract, SizeAndInflateFaults) {
  struct Case {
    uint16_t method;
    int32_t size_change;
    std::string error;
  };
  const Case cases[] = {
      {0, 1, "stored ZIP entry has inconsistent size"},
      {8, 1, "cannot inflate ZIP entry: f.txt"},   // the stream yields one byte less
      {8, -1, "cannot inflate ZIP entry: f.txt"},  // one byte more
  };
  for (const Case& c : cases) {
    Entry e = entry("f.txt", zip_test::text_data(5000), c.method);
    // Set by hand because keep_fields makes build() skip it. The checksum stays 0, so the size
    // fault must be reported ahead of any checksum fault.
    e.payload = c.method ? zip_test::deflate_raw(e.data, Deflate::dynamic) : e.data;
    e.keep_fields = true;
    e.compressed = (uint32_t)e.payload.size();
    // The sum is unsigned, and adding -1 wraps to one less: 5000 becomes 4999.
    e.uncompressed = (uint32_t)e.data.size() + c.size_change;
    std::string error;
    EXPECT_FALSE(extract(build({e}).bytes, error));
    EXPECT_EQ(error, c.error);
    // Also keeps the cases apart, since they share one target and one file name.
    EXPECT_FALSE(fs::exists(target_ / "f.txt"));
  }
}

TEST_F(ZipExtract, ChecksumFaultKeepsEarlierEntries) {
  zip_test::Archive a = build({entry("a.txt", zip_test::text_data(100)), entry("b.txt", zip_test::text_data(100, 9))});
  std::vector<modcore::ZipEntry> entries;
  std::string error;
  ASSERT_TRUE(modcore::zip_read_entries(a.bytes, entries, &error));
  // 30 bytes of fixed header, 5 of name, then 10 into the data. The entry is stored, so a flipped
  // bit changes the contents and nothing else can fail first.
  a.bytes[entries[1].local_header_offset + 30 + 5 + 10] ^= 0x01;  // inside b.txt's stored payload
  EXPECT_FALSE(modcore::zip_extract_archive(a.bytes, entries, target_, &error));
  EXPECT_EQ(error, "ZIP entry checksum failed: b.txt");
  EXPECT_TRUE(fs::exists(target_ / "a.txt"));
  EXPECT_FALSE(fs::exists(target_ / "b.txt"));
}

// The list is read from a good archive before the damage is done, so the faults have to be found
// by the extractor's own checks.
TEST_F(ZipExtract, LocalHeaderAndPayloadBounds) {
  struct Case {
    const char* what;
    std::string error;
  };
  for (const Case& c : {Case{"offset", "ZIP local entry is invalid"}, Case{"signature", "ZIP local entry is invalid"},
                        Case{"payload", "ZIP entry payload is invalid"}}) {
    zip_test::Archive a = build({entry("f.txt", zip_test::text_data(64))});
    std::vector<modcore::ZipEntry> entries;
    std::string error;
    ASSERT_TRUE(modcore::zip_read_entries(a.bytes, entries, &error));
    // Leaves 29 bytes from the offset to the end, one less than a local header's fixed part.
    if (std::string(c.what) == "offset") entries[0].local_header_offset = (uint32_t)a.bytes.size() - 29;
    if (std::string(c.what) == "signature") a.bytes[0] ^= 0xFF;
    // Both sizes change together, or the stored-size check could answer instead. The data starts
    // at 30 + 5 = 35, and 35 + 0xFFFFFFF0 would wrap to 19 in 32 bits, which looks as if it fits.
    if (std::string(c.what) == "payload") entries[0].compressed_size = entries[0].uncompressed_size = 0xFFFFFFF0u;
    EXPECT_FALSE(modcore::zip_extract_archive(a.bytes, entries, target_, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  // A list made elsewhere cannot lead outside the target.
  std::vector<modcore::ZipEntry> escape(1);
  // Filled in by hand, so the reader's name check has not seen it.
  escape[0].name = "../outside.txt";
  std::string error;
  EXPECT_FALSE(modcore::zip_extract_archive(build({}).bytes, escape, target_, &error));
  EXPECT_EQ(error, "unsafe ZIP path: ../outside.txt");
}

// ZIP64 archives: as Debian's zip writes one with -fz (a ZIP64 end record
// and locator, the directory offset as its marker, ZIP64 extra fields), and
// one whose end record holds every marker, made here. Both extract whole.
TEST_F(ZipExtract, Zip64Archives) {
  char tmpl[] = "/tmp/quillon_zip64_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path src = tmpl;
  fs::create_directories(src / "d");
  const std::string a = "hello", c(3000, 'x');
  std::ofstream(src / "a.txt", std::ios::binary) << a;
  std::ofstream(src / "d/c.txt", std::ios::binary) << c;
  // Runs inside the folder so that the stored names are relative. The zip program must be
  // installed; without it the test fails.
  const std::string zip = "cd '" + src.native() + "' && zip -q -fz fz.zip a.txt d/c.txt";
  ASSERT_EQ(std::system(zip.c_str()), 0) << zip;
  std::ifstream in(src / "fz.zip", std::ios::binary);
  const std::vector<uint8_t> fz((std::istreambuf_iterator<char>(in)), {});
  // The archive is in memory by now, so the sources can go.
  fs::remove_all(src);
  std::string error;
  ASSERT_TRUE(extract(fz, error)) << error;
  EXPECT_EQ(file("a.txt"), std::vector<uint8_t>(a.begin(), a.end()));
  EXPECT_EQ(file("d/c.txt"), std::vector<uint8_t>(c.begin(), c.end()));
  // The second archive starts without the first one's files.
  fs::remove_all(target_);

  Entry one, two;
  one.name = "one.txt";
  one.data = {'1'};
  two.name = "two.txt";
  two.data = {'2', '2'};
  two.method = 8;
  // One stored and one deflated entry. The end record is all markers here, so the count, size and
  // offset of the directory must come from the ZIP64 record.
  const std::vector<uint8_t> bytes = zip_test::with_zip64_end(build({one, two}));
  ASSERT_TRUE(extract(bytes, error)) << error;
  EXPECT_EQ(file("one.txt"), one.data);
  EXPECT_EQ(file("two.txt"), two.data);
}

}  // namespace
