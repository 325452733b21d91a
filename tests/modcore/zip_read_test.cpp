// Reading the central directory: limits, names, links, duplicates, methods
// and records cut short, each with its exact message.
#include <gtest/gtest.h>

#include "modcore/archive/zip_archive.h"
#include "tests/modcore/zip_builder.h"

namespace {

using modcore::ZipEntry;
using zip_test::Archive;
using zip_test::build;
using zip_test::Entry;

// Builds small archives, damages chosen fields and compares the reader's verdict, message and
// entries with what is expected. read() gathers the three results in one value, so a check can be
// a single line, and named() makes a one-byte entry for tests where just the name or attributes
// matter. Damage is done either through keep_fields before build(), or with set16 and set32 at
// offsets that build() returned. No test here extracts anything.
struct Read {
  bool ok;
  std::string error;
  std::vector<ZipEntry> entries;
};

// Keeps the entries on failure too, because a test below checks which ones were read before the
// fault.
Read read(const std::vector<uint8_t>& bytes) {
  Read r;
  r.ok = modcore::zip_read_entries(bytes, r.entries, &r.error);
  return r;
}

Entry named(const std::string& name, uint32_t attributes = 0) {
  Entry e;
  e.name = name;
  e.data = {'x'};
  e.attributes = attributes;
  return e;
}

TEST(ZipRead, EndRecordAndDirectoryBounds) {
  Archive empty = build({});
  // An archive without entries is the fixed part of the end record alone; one byte less can hold
  // no record at all.
  ASSERT_EQ(empty.bytes.size(), 22u);
  Read r = read(empty.bytes);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.entries.empty());
  EXPECT_EQ(read(std::vector<uint8_t>(empty.bytes.begin(), empty.bytes.end() - 1)).error, "not a ZIP archive");

  // The longest comment its 16-bit length field can state.
  r = read(build({named("a.txt")}, 65535).bytes);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.entries.size(), 1u);
  // The end record now starts 22 + 65536 bytes before the end of the file, one byte further back
  // than the longest comment allows.
  EXPECT_EQ(read(build({named("a.txt")}, 65536).bytes).error, "ZIP end record is missing");

  struct Case {
    uint32_t size, offset;
  };
  // The archive has 109 bytes. The first size runs past it, the second offset plus size wraps to
  // 0x10, which would seem to lie inside, and the third offset is beyond the end.
  for (const Case& c : {Case{0x1000, 0}, Case{0x20, 0xFFFFFFF0u}, Case{0, 0x1000}}) {
    Archive a = build({named("a.txt")});
    zip_test::set32(a.bytes, a.end + 12, c.size);
    zip_test::set32(a.bytes, a.end + 16, c.offset);  // 0xFFFFFFF0 + 0x20 wraps in 32 bits
    EXPECT_EQ(read(a.bytes).error, "ZIP central directory is invalid") << c.size << " " << c.offset;
  }
}

TEST(ZipRead, EntryCountLimit) {
  std::vector<Entry> many;
  for (int i = 0; i < 4096; i++) many.push_back(named("f" + std::to_string(i)));
  Archive a = build(many);
  Read r = read(a.bytes);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.entries.size(), 4096u);
  // Just the total count changes and no record is added. The limit must answer before the missing
  // record is noticed, which has another message.
  zip_test::set16(a.bytes, a.end + 10, 4097);
  EXPECT_EQ(read(a.bytes).error, "ZIP archive has 4097 entries (at most 4096)");
}

// Past 65535 entries (or in any ZIP64 archive) the end record holds the
// ZIP64 marker; the count is in the ZIP64 end record its locator points at. Without a locator, 0xFFFF
// is the count of an archive of exactly 65535 entries.
TEST(ZipRead, Zip64EntryCount) {
  struct Case {
    const char* name;
    bool locator, record;
    uint64_t count;
    const char* error;
  };
  // The marker is the same in each case, and what differs is where the real count can be found.
  // With a locator whose target lacks the signature the count is unknown, hence "more than 65535".
  for (const Case& c : {Case{"zip64 record", true, true, 70001, "ZIP archive has 70001 entries (at most 4096)"},
                        Case{"no locator: the marker is the count", false, true, 65535, "ZIP archive has 65535 entries (at most 4096)"},
                        Case{"locator to nothing", true, false, 70001,
                             "ZIP archive has more than 65535 entries (at most 4096)"},
                        // Any count is the ZIP64 record's: here 12 records the directory lacks.
                        Case{"a small count", true, true, 12, "ZIP entry record is invalid"}}) {
    Archive plain = build({});
    std::vector<uint8_t> bytes;
    const size_t record = bytes.size();
    zip_test::put32(bytes, c.record ? 0x06064B50 : 0x12345678);
    // With the signature these make the 56 bytes of the record's fixed part.
    for (int i = 0; i < 13; i++) zip_test::put32(bytes, 0);  // 52 more bytes of the ZIP64 end record
    // The total entry count is the 64-bit field at offset 32, low word first; 70001 does not fit
    // in the end record's 16 bits.
    zip_test::set32(bytes, record + 32, (uint32_t)c.count);
    zip_test::set32(bytes, record + 36, (uint32_t)(c.count >> 32));
    // Signature, disk, 64-bit offset and disk count make 20 bytes. They must directly precede the
    // end record, as that is where a reader looks for a locator.
    if (c.locator) {
      zip_test::put32(bytes, 0x07064B50);
      zip_test::put32(bytes, 0);
      zip_test::put32(bytes, (uint32_t)record);
      zip_test::put32(bytes, 0);
      zip_test::put32(bytes, 1);
    }
    const size_t end = bytes.size();
    bytes.insert(bytes.end(), plain.bytes.begin(), plain.bytes.end());
    // The count on this disk and the total count both get the marker.
    zip_test::set16(bytes, end + 8, 0xFFFF);
    zip_test::set16(bytes, end + 10, 0xFFFF);
    EXPECT_EQ(read(bytes).error, c.error) << c.name;
  }
}

TEST(ZipRead, NamesAndDirectories) {
  const Read r = read(build({named("Dir\\Sub\\File.bin"), named("docs/")}).bytes);
  ASSERT_TRUE(r.ok) << r.error;
  // Backslashes come back as slashes, so later code has one separator to handle.
  EXPECT_EQ(r.entries[0].name, "Dir/Sub/File.bin");
  EXPECT_FALSE(r.entries[0].is_directory);
  EXPECT_EQ(r.entries[1].name, "docs/");
  EXPECT_TRUE(r.entries[1].is_directory);
  EXPECT_EQ(r.entries[0].method, 0);
  EXPECT_EQ(r.entries[0].uncompressed_size, 1u);

  struct Case {
    std::string name;
    uint32_t attributes;
    bool safe;
  };
  // Windows rules apply on every platform: device names are refused in any case and with any
  // extension, as are trailing dots and spaces. com0, com10 and lpt0 are not devices and pass. The
  // length limit lies between 512 and 513 bytes. The upper half of the attributes is the Unix
  // mode, where 0xA1FF is a symbolic link and 0x81A4 a regular file; 0x400 is the Windows reparse
  // point flag.
  const Case cases[] = {
      {"/abs", 0, false},         {"C:x", 0, false},        {"a/../b", 0, false},   {"./a", 0, false},
      {"name.", 0, false},        {"name ", 0, false},      {"AUX.dat", 0, false},  {"lpt9", 0, false},
      {"COM1.txt", 0, false},     {"nul.tar.gz", 0, false}, {"wh?t", 0, false},     {"a///", 0, false},
      {"tab\there", 0, false},    {"a|b", 0, false},        {std::string(513, 'n'), 0, false},
      {"link", 0xA1FF0000u, false}, {"reparse", 0x400, false},
      {"com0", 0, true},          {"com10", 0, true},       {"con-tents", 0, true}, {"a//b", 0, true},
      {"dir//", 0, true},         {"lpt0.txt", 0, true},    {"caf\xC3\xA9", 0, true},
      {std::string(512, 'n'), 0, true}, {"plain", 0x81A40000u, true},
  };
  for (const Case& c : cases) {
    std::string converted = c.name;
    // One name to an archive, so the duplicate check cannot interfere.
    const Read one = read(build({named(c.name, c.attributes)}).bytes);
    EXPECT_EQ(one.ok, c.safe) << c.name;
    if (!c.safe) {
      EXPECT_EQ(one.error, "unsafe ZIP path: " + converted) << c.name;
    }
  }
}

TEST(ZipRead, DuplicatesSizesMethodsAndTruncation) {
  // Names are compared without regard to case, and the message quotes the later one.
  EXPECT_EQ(read(build({named("Readme.txt"), named("README.TXT")}).bytes).error, "duplicate ZIP path: README.TXT");
  // The closing slash does not make a different path.
  EXPECT_EQ(read(build({named("data/"), named("data")}).bytes).error, "duplicate ZIP path: data");
  // A file that another entry needs as its folder, in either order and case.
  const std::vector<std::vector<std::string>> file_as_folder = {{"dup", "dup/x"}, {"dup/a/x", "dup/a"}, {"Dup", "dup/x"}};
  // The message puts the inner entry first whichever came first in the archive. It spells the
  // folder as the inner entry does: "dup" for the file "Dup".
  const std::string wanted[] = {"ZIP entry dup/x lies inside dup, which is a file",
                                "ZIP entry dup/a/x lies inside dup/a, which is a file",
                                "ZIP entry dup/x lies inside dup, which is a file"};
  for (size_t i = 0; i < file_as_folder.size(); i++)
    EXPECT_EQ(read(build({named(file_as_folder[i][0]), named(file_as_folder[i][1])}).bytes).error, wanted[i]);
  EXPECT_TRUE(read(build({named("dup/"), named("dup/x")}).bytes).ok) << "a folder entry is a folder";

  for (uint32_t extra : {0u, 1u}) {
    Entry big = named("a"), rest = named("b");
    // Lets the entries claim 128 MiB each with no payload behind them; the reader adds up claimed
    // sizes.
    big.keep_fields = rest.keep_fields = true;
    big.uncompressed = 0x08000000;
    // 0x08000000 is 134217728, and twice that is 268435456, the limit itself, which is still
    // allowed.
    rest.uncompressed = 0x08000000 + extra;  // together exactly 256 MiB, then one byte more
    const Read r = read(build({big, rest}).bytes);
    EXPECT_EQ(r.ok, extra == 0) << extra;
    if (extra) {
      EXPECT_EQ(r.error, "expanded archive exceeds the size limit of 268435456 bytes (256 MiB) at entry b");
    }
  }

  Entry both = named("e"), method = named("m");
  // Flag bit 0 means encrypted. This entry also has an unsupported method, so the test fixes which
  // of the two faults is reported.
  both.flags = 1;
  both.method = method.method = 12;
  both.keep_fields = method.keep_fields = true;
  EXPECT_EQ(read(build({both}).bytes).error, "encrypted ZIP entries are not supported");
  EXPECT_EQ(read(build({method}).bytes).error, "ZIP compression method is not supported");

  Archive a = build({named("a.txt")});
  // The directory size still covers one record, so the second one would start at its end.
  zip_test::set16(a.bytes, a.end + 10, 2);  // a second record that is not there
  Read r = read(a.bytes);
  EXPECT_EQ(r.error, "ZIP entry record is invalid");
  EXPECT_EQ(r.entries.size(), 1u);  // the first one stays
  a = build({named("a.txt")});
  // Offset 28 is the name length. It now claims 200 bytes where 5 of name and the 22 of the end
  // record are left.
  zip_test::set16(a.bytes, a.central[0] + 28, 200);
  EXPECT_EQ(read(a.bytes).error, "ZIP entry name is truncated");
}

}  // namespace
