/*
 * Checks how a game image is described, hashed and judged, how its path is kept in rom.cfg, and
 * how the start-up choice of an image behaves. Images are made in memory, by lorom with a checksum
 * that fits the contents or by put_header alone, and some are then altered. File tests work in the
 * fixture's temporary folder; a failing write comes from a swapped table of file calls, and
 * choosers are small shell scripts on PATH. The call table, PATH and the stream captures belong to
 * the whole process, so a test that replaces one has to put it back before later code counts on
 * it.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/base/rom_id.h"
#include "tests/host/host_test_util.h"
#include "tests/replay/write_fault_drill.h"
#include "runtime/file/atomic_file.h"
#include "runtime/checksum/checksum.h"

namespace {

using RomId = HostTempDir;
using Bytes = std::vector<uint8_t>;

// Gives the SHA-256 as 64 lower-case hex digits. Each snprintf writes two digits and a zero that
// the next one overwrites; the last zero lands in out[64], hence 65 characters.
std::string sha_hex(const Bytes& b, size_t from = 0) {
  uint8_t d[32];
  sha256_buffer(b.data() + from, b.size() - from, d);
  char out[65];
  for (int i = 0; i < 32; ++i) snprintf(out + 2 * i, 3, "%02x", d[i]);
  return out;
}

std::string upper(std::string s) {
  // toupper needs the value of an unsigned char; a negative char would be outside its range. The
  // tests use the result to show that hashes match in either case.
  for (char& c : s) c = (char)toupper((unsigned char)c);
  return s;
}

// One header to write into an image. pos is the offset of its title, which may have up to 21
// characters; valid_pair says whether checksum and complement are exact opposites. In the texts
// expected below region 0 reads Japan, 1 North America and 2 Europe, and version 2 reads v1.2.
struct Header {
  size_t pos;
  const char* title;
  uint8_t map;
  bool valid_pair;
  uint8_t region, version;
};

// Writes the header at h.pos; the image must have at least 62 bytes from there. Both 16-bit values
// go in low byte first: checksum 0x1234 with a valid pair has the complement 0xEDCB, and the four
// bytes are CB ED 34 12.
void put_header(Bytes& img, const Header& h, uint16_t checksum = 0x1234) {
  uint8_t* p = img.data() + h.pos;
  memset(p, ' ', 21);
  memcpy(p, h.title, strlen(h.title));
  p[21] = h.map;
  p[25] = h.region;
  p[27] = h.version;
  // The ~ works on int, so the cast brings the result back to 16 bits. 0x1111 is not the opposite
  // of the default 0x1234, which makes the pair invalid.
  uint16_t complement = h.valid_pair ? (uint16_t)~checksum : 0x1111;
  p[28] = (uint8_t)complement;
  p[29] = (uint8_t)(complement >> 8);
  p[30] = (uint8_t)checksum;
  p[31] = (uint8_t)(checksum >> 8);
  p[61] = 0x80;  // reset vector in the upper half
}

// The checksum the console's header would carry: power-of-two part once, the
// rest mirrored up to the same length.
uint16_t mirrored_sum(const Bytes& b) {
  // Finds the largest power of two within the size; b must not be empty. For 768 KiB l becomes 512
  // KiB and the tail is 256 KiB, so the remainder in the last loop runs through the tail twice.
  size_t l = 1;
  while (l * 2 <= b.size()) l *= 2;
  uint32_t s = 0;
  for (size_t i = 0; i < l; ++i) s += b[i];
  // An image whose size is itself a power of two has no tail, and the remainder below would divide
  // by zero.
  if (b.size() > l)
    for (size_t i = 0; i < l; ++i) s += b[l + i % (b.size() - l)];
  return (uint16_t)s;
}

// Builds a patterned image with a header at 0x7FC0 whose checksum is right. size has to leave room
// for that header, as 0x8000 does.
Bytes lorom(size_t size, const char* title, uint8_t region = 1) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = (uint8_t)(i * 7 + (i >> 9));
  b[size - 1] = 0x5A;  // breaks the pattern's symmetry so partial sums differ
  put_header(b, {0x7FC0, title, 0x20, true, region, 0});
  // The first header has to be in place before the sum is taken, as its title and codes count too.
  // Replacing the checksum afterwards does not change the sum: a byte and its opposite add to 255,
  // so the four bytes add to 510 whatever the checksum is.
  put_header(b, {0x7FC0, title, 0x20, true, region, 0}, mirrored_sum(b));
  return b;
}

// The flag picks the wording: false gives a full sentence, true the short form that also appears
// in brackets inside the short message of rom_identify.
TEST(RomHeader, ScoresPositionsAndChecksum) {
  char text[256];
  // 768 KiB: the first 512 KiB once, the last 256 KiB twice.
  Bytes b = lorom(768 * 1024, "VORNHOLLOW");
  ASSERT_TRUE(rom_header_describe(b.data(), b.size(), false, text, sizeof text));
  EXPECT_STREQ(text, "Its header reads \"VORNHOLLOW\" v1.0 (North America).");
  ASSERT_TRUE(rom_header_describe(b.data(), b.size(), true, text, sizeof text));
  EXPECT_STREQ(text, "header \"VORNHOLLOW\" v1.0, North America");
  // Counts the 256 KiB tail once, where the header's rule counts it twice.
  uint32_t flat = 0;
  for (uint8_t v : b) flat += v;
  // Storing flat leaves both sums as they were, since the four checksum bytes still add to 510;
  // what is wrong now is the stored value.
  put_header(b, {0x7FC0, "VORNHOLLOW", 0x20, true, 1, 0}, (uint16_t)flat);
  // A plain sum of every byte once is not the mirrored checksum.
  ASSERT_NE((uint16_t)flat, mirrored_sum(b));
  ASSERT_TRUE(rom_header_describe(b.data(), b.size(), false, text, sizeof text));
  EXPECT_STREQ(text, "Its header reads \"VORNHOLLOW\" v1.0 (North America), but its checksum no longer matches, "
                     "so it has been patched or is a bad dump.");

  struct Case {
    const char* name;
    std::vector<Header> headers;
    const char* expect;  // short text, or null for no header
  };
  // The rows weigh two hints: a map byte that fits the position, and a valid pair. A valid pair is
  // enough even with the map byte of the other position; a fitting map byte alone is not. The
  // images are otherwise zero, so the stored 0x1234 (4660) does not match: the bytes of the first
  // row add to 2994. Region 30 has no name and is left out, and the quote in the title becomes a
  // space.
  const Case cases[] = {
      {"equal scores keep $7FC0", {{0x7FC0, "LOW", 0x20, true, 0, 1}, {0xFFC0, "HIGH", 0x21, true, 0, 2}},
       "header \"LOW\" v1.1, Japan, checksum mismatch"},
      {"higher score wins", {{0x7FC0, "LOW", 0x20, false, 0, 1}, {0xFFC0, "HIGH", 0x31, true, 2, 2}},
       "header \"HIGH\" v1.2, Europe, checksum mismatch"},
      {"map alone is not enough", {{0x7FC0, "LOW", 0x20, false, 0, 1}}, nullptr},
      {"map that does not fit the position", {{0xFFC0, "HIGH", 0x20, true, 0, 0}},
       "header \"HIGH\" v1.0, Japan, checksum mismatch"},
      {"map fitting $FFC0 alone is not enough", {{0xFFC0, "HIGH", 0x21, false, 0, 0}}, nullptr},
      {"unknown region, quote in title", {{0xFFC0, "A\"B", 0x21, true, 30, 3}}, "header \"A B\" v1.3, checksum mismatch"},
  };
  for (const Case& c : cases) {
    // A fresh zeroed image for each row keeps the headers of earlier rows out.
    Bytes img(128 * 1024, 0);
    for (const Header& h : c.headers) put_header(img, h);
    bool found = rom_header_describe(img.data(), img.size(), true, text, sizeof text);
    EXPECT_EQ(found, c.expect != nullptr) << c.name;
    if (c.expect) {
      EXPECT_STREQ(text, c.expect) << c.name;
    }
  }
  // Too small to hold a header.
  EXPECT_FALSE(rom_header_describe(b.data(), 0x7FC0 + 63, true, text, sizeof text));
}

TEST(RomIdentify, CopierHeaderIsSkipped) {
  Bytes plain = lorom(512 * 1024, "VORNHOLLOW");
  // 512 filler bytes ahead of the dump's 524,288 give the 524,800 checked below. If the filler
  // were hashed too, the digests of the two images would differ.
  Bytes headered(512 + plain.size(), 0xAA);
  std::copy(plain.begin(), plain.end(), headered.begin() + 512);
  ASSERT_EQ(headered.size(), 524800u);
  RomIdentity a, b;
  char msg[512];
  std::string expected = sha_hex(plain);
  EXPECT_EQ(rom_identify(plain.data(), plain.size(), nullptr, 0, expected.c_str(), nullptr, nullptr, &a, msg,
                         sizeof msg),
            ROM_VERIFIED);
  // The expected hash is passed in capitals here, so the comparison has to ignore case.
  EXPECT_EQ(rom_identify(headered.data(), headered.size(), nullptr, 0, upper(expected).c_str(), nullptr, nullptr,
                         &b, msg, sizeof msg),
            ROM_VERIFIED);
  // A verified image leaves the message empty.
  EXPECT_STREQ(msg, "");
  EXPECT_STREQ(a.sha256, b.sha256);
  EXPECT_STREQ(a.sha1, b.sha1);
  EXPECT_STREQ(a.crc32, b.crc32);
  EXPECT_EQ(std::string(a.sha256), expected);
  char crc[9];
  // Eight capital digits with leading zeros, the form in which the identity reports the CRC-32.
  snprintf(crc, sizeof crc, "%08X", crc32_buffer(plain.data(), plain.size()));
  EXPECT_STREQ(a.crc32, crc);
  EXPECT_EQ(strlen(a.sha1), 40u);
}

// Short inputs that are no image. Archives are told by their first bytes: two are enough for gzip,
// while P, K and 3 without a fourth byte are not taken for a ZIP.
TEST(RomIdentify, Verdicts) {
  // Has the length of a real hash but belongs to no row, so none can end as verified.
  const std::string want(64, 'a');
  struct Case {
    const char* name;
    Bytes data;
    int32_t verdict;
    const char* kind;
    // Null skips the message check for that row.
    const char* short_msg;
  };
  auto bytes = [](std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back((uint8_t)x);
    return b;
  };
  const Case cases[] = {
      {"zip", bytes({'P', 'K', 3, 4, 0}), ROM_ARCHIVE, "ZIP", "This is a ZIP archive: extract the ROM from it first."},
      {"zip spanned", bytes({'P', 'K', 7, 8, 0}), ROM_ARCHIVE, "ZIP", nullptr},
      {"zip too short", bytes({'P', 'K', 3}), ROM_NOT_RECOGNIZED, nullptr, nullptr},
      {"7-zip", bytes({0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C, 0}), ROM_ARCHIVE, "7-Zip", nullptr},
      {"rar", bytes({'R', 'a', 'r', '!', 0x1A, 0x07, 0}), ROM_ARCHIVE, "RAR", nullptr},
      {"gzip", bytes({0x1F, 0x8B}), ROM_ARCHIVE, "gzip", nullptr},
      {"one byte", bytes({'x'}), ROM_NOT_RECOGNIZED, nullptr, nullptr},
      {"empty", Bytes(), ROM_UNREADABLE, nullptr, "Cannot read this file (it is empty)."},
  };
  for (const Case& c : cases) {
    RomIdentity id;
    char msg[512];
    // The empty row passes a null pointer with size 0, which has to be answered as unreadable.
    int32_t v = rom_identify(c.data.empty() ? nullptr : c.data.data(), c.data.size(), nullptr, 0, want.c_str(),
                             nullptr, nullptr, &id, msg, sizeof msg);
    EXPECT_EQ(v, c.verdict) << c.name;
    // The verdict comes back twice, as the return value and in the record, and the two must agree.
    EXPECT_EQ(id.verdict, c.verdict) << c.name;
    if (c.kind) {
      EXPECT_STREQ(id.archive_kind, c.kind) << c.name;
    } else {
      EXPECT_EQ(id.archive_kind, nullptr) << c.name;
    }
    if (c.short_msg) {
      EXPECT_STREQ(msg, c.short_msg) << c.name;
    }
    // No table of known images is passed, so there is no entry to point to.
    EXPECT_EQ(id.known_index, -1) << c.name;
  }
}

// Judges a listed dump that is not the wanted one, then the wanted one with a single bit changed,
// then the wanted one itself.
TEST(RomIdentify, MessagesForKnownAndUnknownDumps) {
  Bytes good = lorom(256 * 1024, "VORNHOLLOW");
  Bytes other = lorom(256 * 1024, "VORNHOLLOW EU", 2);
  Bytes patched = good;
  // One flipped bit changes both the hash and the byte sum, but leaves the header at 0x7FC0
  // readable.
  patched[100] ^= 1;
  // The strings are named because the table below keeps pointers into them. good_upper gives the
  // table the hash in capitals while the calls pass it in lower case, and the entry's name still
  // has to be found.
  std::string good_sha = sha_hex(good), other_sha = sha_hex(other), good_upper = upper(good_sha);
  // The second text of an entry is its SHA-256; the last is a note that can follow in the message
  // when that dump is the one recognized.
  const KnownRomEntry known[] = {
      {"Vornhollow (Europe)", other_sha.c_str(), "", "", "PAL timing."},
      {"Vornhollow (USA)", good_upper.c_str(), "", "", ""},
  };
  RomIdentity id;
  char msg[1024];
  // With a game name the message takes its long form: what the file is, what is needed and its
  // hash, the entry's note, then the caller's hint.
  EXPECT_EQ(rom_identify(other.data(), other.size(), known, 2, good_sha.c_str(), "Vornhollow", "Hint.", &id, msg,
                         sizeof msg),
            ROM_WRONG_DUMP);
  // The index is that of the dump found, not of the dump needed, which is entry 1.
  EXPECT_EQ(id.known_index, 0);
  EXPECT_EQ(std::string(msg), "This is Vornhollow (Europe). Vornhollow needs Vornhollow (USA) (SHA-256 " + good_sha +
                                  "). PAL timing. Hint.");
  // Without a game name the short form is used, and both the note and the hint drop out.
  rom_identify(other.data(), other.size(), known, 2, good_sha.c_str(), nullptr, "Hint.", &id, msg, sizeof msg);
  EXPECT_EQ(std::string(msg), "Wrong ROM: this is Vornhollow (Europe). Select Vornhollow (USA) (SHA-256 " + good_sha +
                                  ").");

  EXPECT_EQ(rom_identify(patched.data(), patched.size(), known, 2, good_sha.c_str(), "Vornhollow", nullptr, &id, msg,
                         sizeof msg),
            ROM_NOT_RECOGNIZED);
  EXPECT_EQ(std::string(msg),
            "Its header reads \"VORNHOLLOW\" v1.0 (North America), but its checksum no longer matches, so it has been "
            "patched or is a bad dump. This file does not match any known dump (its SHA-256 is " +
                std::string(id.sha256) +
                "). It may be another revision or region, a hack, a translation or a bad dump. Vornhollow needs "
                "Vornhollow (USA) (SHA-256 " +
                good_sha + ").");
  // With no table the needed dump has no name, so the text speaks of the original ROM and gives
  // its hash.
  rom_identify(patched.data(), patched.size(), nullptr, 0, good_sha.c_str(), nullptr, nullptr, &id, msg, sizeof msg);
  EXPECT_EQ(std::string(msg), "Not a known dump (header \"VORNHOLLOW\" v1.0, North America, checksum mismatch). "
                              "Select the original ROM (SHA-256 " + good_sha + ").");

  // A match on the expected dump is verified and reports its entry; a later
  // match of the expected hash wins over an earlier one.
  const KnownRomEntry twice[] = {{"by crc", "", "", "", ""}, {"by sha", good_sha.c_str(), "", "", ""}};
  char crc[9];
  snprintf(crc, sizeof crc, "%08x", crc32_buffer(good.data(), good.size()));
  // Entry 0 is made to match by CRC-32 and entry 1 matches by SHA-256. Both fit the same image,
  // and the index has to be 1, not that of the first match.
  KnownRomEntry by_crc[2] = {twice[0], twice[1]};
  by_crc[0].crc32 = crc;
  EXPECT_EQ(rom_identify(good.data(), good.size(), by_crc, 2, good_sha.c_str(), nullptr, nullptr, &id, msg,
                         sizeof msg),
            ROM_VERIFIED);
  EXPECT_EQ(id.known_index, 1);
  // A short buffer cuts the message instead of overflowing.
  char tiny[16];
  // 16 bytes hold 15 characters and the closing zero: "This is " takes 8 and "Vornhol" 7.
  rom_identify(other.data(), other.size(), known, 2, good_sha.c_str(), "Vornhollow", nullptr, &id, tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "This is Vornhol");
}

// rom_cfg_read and rom_cfg_write are given no folder; the checks expect their file at
// path("rom.cfg"), inside the fixture's folder.
TEST_F(RomId, FilesAndRomCfg) {
  RomIdentity id;
  char msg[256];
  // "ab" is no real hash, but it is not empty, so the file does get looked at. The last call of
  // this group passes an empty one for contrast.
  EXPECT_EQ(rom_identify_file(path("missing.sfc").c_str(), nullptr, 0, "ab", "Vornhollow", nullptr, &id, msg,
                              sizeof msg),
            ROM_UNREADABLE);
  EXPECT_STREQ(msg, "This file could not be read. It may have been moved or deleted.");
  write(path("empty.sfc"), "");
  EXPECT_EQ(rom_identify_file(path("empty.sfc").c_str(), nullptr, 0, "ab", "Vornhollow", nullptr, &id, msg, sizeof msg),
            ROM_UNREADABLE);
  EXPECT_STREQ(msg, "This file is empty.");
  // Without an expected hash nothing is read at all.
  EXPECT_EQ(rom_identify_file(path("missing.sfc").c_str(), nullptr, 0, "", nullptr, nullptr, &id, msg, sizeof msg),
            ROM_VERIFIED);

  char buf[1024];
  EXPECT_FALSE(rom_cfg_read(buf, sizeof buf));
  // An empty path is refused before anything is created.
  EXPECT_FALSE(rom_cfg_write(""));
  EXPECT_FALSE(exists(path("rom.cfg")));
  ASSERT_TRUE(rom_cfg_write("/games/Vornhollow (USA).sfc"));
  // The file holds the path and one newline, nothing else.
  EXPECT_EQ(read(path("rom.cfg")), "/games/Vornhollow (USA).sfc\n");
  ASSERT_TRUE(rom_cfg_read(buf, sizeof buf));
  EXPECT_STREQ(buf, "/games/Vornhollow (USA).sfc");
  // A finished write leaves no temporary file beside rom.cfg.
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  // The first line alone counts, and the carriage return before its newline is dropped, so a file
  // with Windows line ends still gives the bare path.
  write(path("rom.cfg"), "/a/b.sfc\r\nsecond line\n");
  ASSERT_TRUE(rom_cfg_read(buf, sizeof buf));
  EXPECT_STREQ(buf, "/a/b.sfc");
  // An empty first line names no image, so the read fails.
  write(path("rom.cfg"), "\n");
  EXPECT_FALSE(rom_cfg_read(buf, sizeof buf));
}

// A path the one line cannot hold whole (a line break, a carriage return
// the reader would drop) is not remembered: rom.cfg keeps the image it had,
// and one line says why.
TEST_F(RomId, RomCfgRefusesAPathItsOneLineCannotHoldWhole) {
  // An entry that could be lost: each refused write below has to leave it as it is.
  write(path("rom.cfg"), "/games/good.sfc\n");
  // The last two paths show why the ends matter. Stored with the newline that closes the line, a
  // final carriage return or newline would be dropped by the reader, and a shorter path would come
  // back.
  const char* const paths[] = {"/games/new\nline.sfc", "/games/two\r\nlines.sfc", "/games/ends in cr.sfc\r",
                               "/games/ends in lf.sfc\n"};
  testing::internal::CaptureStderr();
  for (const char* p : paths) {
    // rom_cfg_holds answers beforehand what rom_cfg_write then does, so the two have to agree on
    // each path.
    EXPECT_FALSE(rom_cfg_holds(p)) << p;
    EXPECT_FALSE(rom_cfg_write(p)) << p;
    EXPECT_EQ(read(path("rom.cfg")), "/games/good.sfc\n") << p;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[Launcher] Could not write " + path("rom.cfg") +
                     " (the image's path holds a line break); the chosen file is not remembered for the next start\n"),
            std::string::npos)
      << err;
  // 64 bytes are plenty for the short paths here but not for the 111-byte one written further
  // down.
  char buf[64];
  ASSERT_TRUE(rom_cfg_read(buf, sizeof buf));
  EXPECT_STREQ(buf, "/games/good.sfc");
  // A carriage return inside the path reads back whole.
  EXPECT_TRUE(rom_cfg_holds("/games/a\rb.sfc"));
  ASSERT_TRUE(rom_cfg_write("/games/a\rb.sfc"));
  ASSERT_TRUE(rom_cfg_read(buf, sizeof buf));
  EXPECT_STREQ(buf, "/games/a\rb.sfc");
  // A line longer than the reader's buffer is not taken cut.
  write(path("rom.cfg"), "/games/" + std::string(100, 'x') + ".sfc\n");
  EXPECT_FALSE(rom_cfg_read(buf, sizeof buf));
  // The refused read also empties buf, which held the path of the read before.
  EXPECT_STREQ(buf, "");
  // An editor's byte order mark is no part of the path (rom.cfg and
  // disc.cfg share the reader); a mark alone names nothing.
  for (const char* file : {"rom.cfg", "disc.cfg"}) {
    SCOPED_TRACE(file);
    // The mark EF BB BF is cut off in front and the carriage return at the end, while the
    // multi-byte characters between them come through unchanged.
    write(path(file), "\xEF\xBB\xBF/games/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.sfc\r\n");
    ASSERT_TRUE(rom_cfg_read_file(path(file).c_str(), buf, sizeof buf));
    EXPECT_STREQ(buf, "/games/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.sfc");
    write(path(file), "\xEF\xBB\xBF\n");
    EXPECT_FALSE(rom_cfg_read_file(path(file).c_str(), buf, sizeof buf));
  }
}

// Takes the place of rename and fails the way it does, with -1, without touching a file.
int refused_rename(const char*, const char*) { return -1; }

TEST_F(RomId, RomCfgWriteFailingAtItsRenameKeepsTheOldFile) {
  write(path("rom.cfg"), "/old.sfc\n");
  // Starts from the system's calls and swaps a single one, so what comes before the rename runs
  // for real.
  AtomicFileCalls calls = *atomic_file_system_calls();
  calls.rename_call = refused_rename;
  atomic_file_calls_set(&calls);
  EXPECT_FALSE(rom_cfg_write("/new.sfc"));
  // Lifted before the checks: calls is a local of this test, and later tests write files too.
  atomic_file_calls_set(nullptr);
  EXPECT_EQ(read(path("rom.cfg")), "/old.sfc\n");
  // The failed write has to clear away its temporary file as well.
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A rom.cfg that already names the image is not written again: on a full
// disk its rewrite would fail and say the image is not remembered, though
// the file still names it.
TEST_F(RomId, RomCfgThatAlreadyNamesTheImageIsNotRewritten) {
  write(path("rom.cfg"), "/same.sfc\n");
  AtomicFileCalls calls = *atomic_file_system_calls();
  // A rewrite that got as far as the rename would now fail, so the true answer below shows that
  // this step was not reached.
  calls.rename_call = refused_rename;
  atomic_file_calls_set(&calls);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(rom_cfg_write("/same.sfc"));
  // Both streams are joined so that the message would be found on either one.
  const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  atomic_file_calls_set(nullptr);
  EXPECT_EQ(said.find("not remembered"), std::string::npos) << said;
  EXPECT_EQ(read(path("rom.cfg")), "/same.sfc\n");
}

class RomChoose : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    const char* p = getenv("PATH");
    old_path_ = p ? p : "";
    std::filesystem::create_directory(path("bin"));
    setenv("PATH", (path("bin") + ":" + old_path_).c_str(), 1);
    good_ = lorom(256 * 1024, "VORNHOLLOW");
    bad_ = lorom(256 * 1024, "SOMETHING ELSE");
    good_sha_ = sha_hex(good_);
    write(path("good.sfc"), std::string(good_.begin(), good_.end()));
    write(path("bad.sfc"), std::string(bad_.begin(), bad_.end()));
    // check_ keeps a pointer to the characters of good_sha_, so it is filled after the hash, and
    // good_sha_ must not change from here on.
    check_ = RomCheck{good_sha_.c_str(), nullptr, 0, "Vornhollow", nullptr};
  }
  void TearDown() override {
    // PATH belongs to the whole process and would otherwise still begin with this test's folder in
    // later ones.
    setenv("PATH", old_path_.c_str(), 1);
    HostTempDir::TearDown();
  }
  // A stand-in for zenity that answers the given paths in turn.
  void fake_chooser(const std::vector<std::string>& answers) {
    // The script keeps its count in the file "calls": it reads the number, or 0 at first, adds
    // one, writes it back and prints the answer with that number. Answers stand in single quotes,
    // so they must not contain one.
    std::string script = "#!/bin/sh\nn=$(cat " + path("calls") + " 2>/dev/null || echo 0)\nn=$((n+1))\necho $n > " +
                         path("calls") + "\ncase $n in\n";
    for (size_t i = 0; i < answers.size(); ++i)
      script += std::to_string(i + 1) + ") echo '" + answers[i] + "' ;;\n";
    // Past the last answer the script exits with 1, which counts as a cancel, so code that asks
    // too often gets an end instead of another path.
    script += "*) exit 1 ;;\nesac\n";
    write(path("bin/zenity"), script);
    chmod(path("bin/zenity").c_str(), 0755);
  }
  int calls() { return exists(path("calls")) ? std::stoi(read(path("calls"))) : 0; }

  std::string old_path_, good_sha_;
  Bytes good_, bad_;
  RomCheck check_;
};

// An image named on the command line is loaded even when the check fails: the failure is reported,
// a warning follows, and the path is remembered. The unknown -x is passed over in the search for
// it.
TEST_F(RomChoose, ForcedWrongImageWarnsAndLoads) {
  std::string a0 = "quillon", x = "-x", img = "bad.sfc";
  char* argv[] = {a0.data(), x.data(), img.data(), nullptr};
  char buf[1024];
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(rom_choose_with_known(3, argv, buf, sizeof buf, &check_));
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  // The relative bad.sfc comes back as a full path, so it still holds if the current folder
  // changes.
  EXPECT_EQ(std::string(buf), path("bad.sfc"));
  EXPECT_NE(err.find("[Launcher] ROM not recognized: '" + path("bad.sfc") + "'\n[Launcher] Its header reads"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("[Launcher] Warning: continuing anyway with an unverified ROM\n"), std::string::npos);
  EXPECT_EQ(out, "[Launcher] ROM: " + path("bad.sfc") + "\n");
  EXPECT_EQ(read(path("rom.cfg")), path("bad.sfc") + "\n");
  EXPECT_EQ(calls(), 0);
}

TEST_F(RomChoose, RefusedPicksOpenTheChooserAgain) {
  // The remembered image is wrong, the first pick too; the second is right.
  write(path("rom.cfg"), path("bad.sfc") + "\n");
  // Two answers for two questions: the remembered image is refused, then the picked bad.sfc is
  // refused too, and good.sfc is taken, which makes calls() 2.
  fake_chooser({path("bad.sfc"), path("good.sfc")});
  std::string a0 = "quillon";
  char* argv[] = {a0.data(), nullptr};
  char buf[1024];
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(rom_choose_with_known(1, argv, buf, sizeof buf, &check_));
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(buf), path("good.sfc"));
  EXPECT_EQ(calls(), 2);
  // The warning goes with an image named on the command line; a remembered or picked one that
  // fails is refused instead.
  EXPECT_EQ(err.find("continuing anyway"), std::string::npos);
  EXPECT_EQ(out, "[Launcher] ROM: " + path("good.sfc") + "\n");
  // The accepted pick replaces the wrong entry, so the next start finds the right image.
  EXPECT_EQ(read(path("rom.cfg")), path("good.sfc") + "\n");
}

TEST_F(RomChoose, NoChooserInstalled) {
  std::string a0 = "quillon";
  char* argv[] = {a0.data(), nullptr};
  char buf[1024];
  setenv("PATH", path("bin").c_str(), 1);  // nothing else that could answer
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(rom_choose_with_known(1, argv, buf, sizeof buf, &check_));
  std::string err = testing::internal::GetCapturedStderr();
  // Ends the capture of stdout; its text is not checked here.
  testing::internal::GetCapturedStdout();
  EXPECT_NE(err.find("[Launcher] No ROM specified and no graphical file chooser found (install zenity or kdialog), "
                     "and no cached rom.cfg.\nPass the ROM path as the first argument.\n"
                     "[Launcher] No ROM selected - exiting.\n"),
            std::string::npos)
      << err;
  // Nothing was chosen, so nothing may be remembered.
  EXPECT_FALSE(exists(path("rom.cfg")));
}

// What each answer of the start-up's chooser leads to: a cancel or an
// answer of two lines or too long a path ends the asking, saying so (a
// refused answer in a box too: here its stand-in's line); a chooser that
// fails is named with how, and the next installed one is asked.
TEST_F(RomChoose, EachChooserAnswerSaysWhatHappensNext) {
  // One pair of choosers and the outcome. ran is made of their first letters: "zk" means that
  // zenity ran first and kdialog after it.
  struct Row {
    const char* zenity;   // the fake's body; null: not installed
    const char* kdialog;
    bool chosen;
    const char* ran;      // the fakes that ran, in order
    std::string said;     // stderr, whole
  };
  const std::string good = path("good.sfc");
  const std::string none = "[Launcher] No ROM selected - exiting.\n";
  const std::string nothing_answered =
      "[Launcher] No ROM specified, no graphical file chooser answered, and no cached rom.cfg.\n"
      "Pass the ROM path as the first argument.\n" + none;
  // The script bodies keep to words the shell has built in, as PATH will hold nothing but bin.
  const std::string prints_good = "echo '" + good + "'";
  const std::string two_lines = "printf '%s\\n%s\\n' '" + good + "' '" + path("bad.sfc") + "'";
  // The slash and 1,023 letters are one byte more than buf, with its 1024 bytes, can hold beside
  // the closing zero.
  const std::string too_long = "printf '/%s\\n' '" + std::string(1023, 'a') + "'";  // 1024 bytes
  // The first two rows differ in zenity's exit status alone: 1 is a cancel and ends the asking
  // although kdialog would answer, 5 is a failure and passes on to kdialog. Exiting 0 without a
  // path counts as a failure too. What a killed chooser wrote to stderr, here "broke", is quoted
  // in the line about it.
  const Row rows[] = {
      {"exit 1", prints_good.c_str(), false, "z", "[Launcher] The file chooser zenity was cancelled; no ROM chosen.\n" + none},
      {"exit 5", prints_good.c_str(), true, "zk", "[Launcher] The file chooser zenity exited 5; trying kdialog.\n"},
      {"echo broke >&2; kill -SEGV $$", nullptr, false, "z",
       "[Launcher] The file chooser zenity was killed by signal 11: broke; no other chooser is installed.\n" +
           nothing_answered},
      {two_lines.c_str(), prints_good.c_str(), false, "z",
       "[Launcher] The file chooser zenity answered more than one line (a name with a line break); no ROM chosen.\n"
       "Notice: The chosen name holds a line break, so nothing was opened.\nRename the file and choose it again.\n" +
           none},
      {too_long.c_str(), prints_good.c_str(), false, "z",
       "[Launcher] The file chooser zenity answered a path longer than 1023 bytes; no ROM chosen.\n"
       "Notice: The chosen path is longer than 1023 bytes, so nothing was opened.\nMove the file to a shorter path "
       "and choose it again.\n" + none},
      {"exit 0", "exit 1", false, "zk",
       "[Launcher] The file chooser zenity exited 0 without printing a path; trying kdialog.\n"
       "[Launcher] The file chooser kdialog was cancelled; no ROM chosen.\n" + none},
  };
  setenv("PATH", path("bin").c_str(), 1);  // nothing else that could answer
  for (const Row& r : rows) {
    // Cleared for each row, since a script left from the row before would count as installed.
    // remove does not mind a file that is not there.
    std::filesystem::remove(path("ran"));
    std::filesystem::remove(path("bin/zenity"));
    std::filesystem::remove(path("bin/kdialog"));
    for (const auto& [name, body] : {std::pair<const char*, const char*>{"zenity", r.zenity}, {"kdialog", r.kdialog}}) {
      if (!body) continue;
      // Each script first adds its initial to the file "ran" and then runs the row's body, so a
      // chooser that fails or is killed is counted as well.
      write(path(std::string("bin/") + name), std::string("#!/bin/sh\nprintf '") + name[0] + "' >> '" + path("ran") +
                                                  "'\n" + body + "\n");
      chmod(path(std::string("bin/") + name).c_str(), 0755);
    }
    std::string a0 = "quillon";
    char* argv[] = {a0.data(), nullptr};
    char buf[1024];
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(rom_choose_for_load(1, argv, buf, sizeof buf, &check_), r.chosen) << r.zenity;
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // Compared whole, so one line too many fails the row as surely as a missing one.
    EXPECT_EQ(err, r.said) << r.zenity;
    EXPECT_EQ(exists(path("ran")) ? read(path("ran")) : "", r.ran) << r.zenity;
    if (r.chosen) EXPECT_EQ(std::string(buf), good);
    // Unlike rom_choose_with_known, rom_choose_for_load does not remember the choice, so the next
    // row starts without a rom.cfg again.
    EXPECT_FALSE(exists(path("rom.cfg")));
  }
}

// known_images_build gives the listed images followed by the game's own expected one: one listed
// entry makes n = 2, with the game's at index 1 under a name made of display name and region.
TEST(KnownImages, TableAndDigests) {
  const std::string sha(64, 'b'), other(64, 'c');
  KnownRomEntry listed[] = {{"Other", other.c_str(), "", "", ""}};
  GameDescriptor d{};
  d.display_name = "Vornhollow";
  d.region = "USA";
  d.expected_sha256 = sha.c_str();
  d.expected_crc32 = "0A1B2C3D";
  d.known_images = listed;
  d.known_image_count = 1;
  int32_t n = 0;
  KnownRomEntry* t = known_images_build(&d, &n);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(t[1].name, "Vornhollow (USA)");
  EXPECT_STREQ(t[1].sha256, sha.c_str());
  EXPECT_STREQ(t[1].crc32, "0A1B2C3D");
  // The lookup ignores case: the table holds the hash in lower case and is asked for it in
  // capitals.
  EXPECT_EQ(known_rom_find_sha256(t, n, upper(sha).c_str()), 1);
  known_images_free(t, n);
  // With a count below zero, no region and a malformed hash the table comes out empty; it is still
  // handed back to known_images_free.
  d.known_image_count = -4;
  d.region = "";
  d.expected_sha256 = "short";
  t = known_images_build(&d, &n);
  EXPECT_EQ(n, 0);
  known_images_free(t, n);

  uint8_t digest[32];
  uint32_t crc = 0;
  // 62 zeros and "aF" make 64 digits, and the last two give byte 31 the value 0xAF. Capitals and
  // small letters may be mixed in both texts.
  EXPECT_TRUE(parse_expected_digests((std::string(62, '0') + "aF").c_str(), "DEADbeef", digest, &crc));
  EXPECT_EQ(digest[31], 0xAF);
  EXPECT_EQ(crc, 0xDEADBEEFu);
  // A hash one digit short, a letter that is no hex digit and a CRC of seven digits: in each call
  // one text is malformed, and that fails the pair.
  EXPECT_FALSE(parse_expected_digests(std::string(63, '0').c_str(), "DEADBEEF", digest, &crc));
  EXPECT_FALSE(parse_expected_digests((std::string(63, '0') + "g").c_str(), "DEADBEEF", digest, &crc));
  EXPECT_FALSE(parse_expected_digests(std::string(64, '0').c_str(), "DEADBEE", digest, &crc));
}

}  // namespace

namespace {

// The validators share one signature, and ctx is read according to fn: a uint32_t for the CRC-32,
// 32 digest bytes for the SHA-256, a RomDigestTable for the table. As ctx is a void pointer, a row
// that mixes them up would still compile.
TEST_F(RomChoose, FurtherValidators) {
  uint32_t good_crc = crc32_buffer(good_.data(), good_.size());
  uint8_t good_sha[32];
  sha256_buffer(good_.data(), good_.size(), good_sha);
  // An expected CRC of 0 turns the check off, so even bad.sfc is accepted without a word.
  uint32_t no_check = 0;
  uint8_t table_digests[1][32];
  std::memcpy(table_digests[0], good_sha, 32);
  RomDigestTable table = {table_digests, 1};
  std::string good = path("good.sfc"), bad = path("bad.sfc"), missing = path("missing.sfc");
  struct Case {
    const char* name;
    RomValidator fn;
    void* ctx;
    std::string file;
    // forced turns a mismatch into a warning: the same bad.sfc is refused in one CRC row and
    // accepted in the next.
    bool forced, accepted;
    std::string err;
  };
  // The table validator is the lenient one: a file it does not list is reported yet accepted,
  // while one it cannot read is refused.
  const Case cases[] = {
      {"crc match", rom_validate_crc32, &good_crc, good, false, true, ""},
      {"crc off", rom_validate_crc32, &no_check, bad, false, true, ""},
      {"crc mismatch", rom_validate_crc32, &good_crc, bad, false, false, "[Launcher] ROM CRC32 mismatch.\n\nExpected: "},
      {"crc forced", rom_validate_crc32, &good_crc, bad, true, true,
       "[Launcher] Warning: CRC mismatch for '" + bad + "' - continuing anyway\n"},
      {"crc missing", rom_validate_crc32, &good_crc, missing, false, false, "[Launcher] Cannot open '" + missing + "'\n"},
      {"sha match", rom_validate_sha256, good_sha, good, false, true, ""},
      {"sha mismatch", rom_validate_sha256, good_sha, bad, false, false, "[Launcher] ROM SHA-256 mismatch.\n\nExpected:\n"},
      {"table match", rom_validate_sha256_table, &table, good, false, true, ""},
      {"table unknown", rom_validate_sha256_table, &table, bad, false, true, "[Launcher] ROM SHA-256 "},
      {"table unreadable", rom_validate_sha256_table, &table, missing, false, false,
       "[Launcher] '" + missing + "' is not readable - pick again.\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.fn(c.file.c_str(), c.forced, c.ctx), c.accepted) << c.name;
    std::string err = testing::internal::GetCapturedStderr();
    // Silence is compared exactly, because an empty prefix would match any text.
    if (c.err.empty()) {
      EXPECT_EQ(err, "") << c.name;
    } else {
      EXPECT_EQ(err.rfind(c.err, 0), 0u) << c.name << ": " << err;
    }
  }
}

}  // namespace

namespace {

TEST_F(RomId, RomCfgCrashDrillKeepsTheOldFileAtEachStepOfTheWrite) {
  // A folder of its own keeps the drill apart from the fixture's other files.
  std::filesystem::create_directory(path("drill"));
  const std::string file = path("drill/rom.cfg");
  // Both contents are given with the newline that closes the line, while the writer gets the bare
  // path and adds it. The file named here and the one the call writes must be the same.
  write_drill::run(path("drill"), file, "/games/old image.sfc\n", "/games/new image.sfc\n",
                   [&] { return rom_cfg_write_file(file.c_str(), "/games/new image.sfc"); });
}

}  // namespace
