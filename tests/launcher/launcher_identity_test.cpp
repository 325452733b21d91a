// Game image identification: header skips, expectations and known dumps,
// archives, the texts the pages show, the host's hooks and providers, and
// the refusals of oversized files and paths.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "host/base/rom_id.h"
#include "launcher/model/identity.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/launcher_media_test_util.h"

namespace {

// The tests expect this text, unchanged, as the last sentence of a refusal message, so it is kept
// in one place.
const char kNote[] =
    "Headered (.smc) and headerless (.sfc) copies of the right dump both work; renaming a file does not change "
    "which dump it is.";

// Builds one known dump. The strings are borrowed, so they must outlive the record; a null hash
// means the dump does not list that hash. Fields not named here stay zero.
LauncherKnownDump dump(const char* name, const char* sha256, const char* sha1, const char* crc32, uint32_t supported,
                       const char* note = nullptr) {
  LauncherKnownDump d{};
  d.name = name;
  d.sha256 = sha256;
  d.sha1 = sha1;
  d.crc32 = crc32;
  d.supported = supported;
  d.note = note;
  return d;
}

// Gives each test its own temporary directory, a small ROM with its digests, and a new model. The
// model starts without expectations; a test that wants the ROM to verify calls expect_fixture()
// first.
class Identity : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    rom_ = tiny_rom();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an empty
    // ROM.
    ASSERT_FALSE(rom_.empty());
    d_ = digests_of(rom_);
    m_ = new_model();
  }
  // The SNES title's expectations as the bridge copies them.
  void expect_fixture() {
    // The model is given a pointer to d_.sha256, not a copy, so d_ has to live as long as the
    // model uses it. It is declared before m_ and is therefore destroyed after it.
    m_->title = "Tiny";
    m_->expected_crc32 = d_.crc32;
    m_->has_expected_crc32 = 1;
    m_->expected_sha256 = d_.sha256;
    m_->expected_sha256_count = 1;
    m_->identity_note = kNote;
  }
  // Writes the bytes under the test's directory and returns the full path, so a call can be passed
  // straight to launcher_set_game_image().
  std::string put(const std::string& name, const std::vector<uint8_t>& data) {
    write_bytes(path(name), data);
    return path(name);
  }
  std::string status() {
    char s[64];
    launcher_format_media_status(m_.get(), s, sizeof s);
    return s;
  }
  std::vector<uint8_t> rom_;
  RomDigests d_{};
  ModelPtr m_;
};

TEST_F(Identity, HeaderedAndPlainCopiesGiveTheSameHashesAndVerdict) {
  expect_fixture();
  launcher_set_game_image(m_.get(), put("plain.sfc", rom_).c_str());
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_VERIFIED);
  // The texts are copied into strings because the next pick overwrites the model's own buffers;
  // comparing pointers into the model would compare the second result with itself.
  std::string sha = m_->sha256_text, crc = m_->crc32_text, sha1 = m_->sha1_text;
  // The file now has extra bytes in front of the same ROM. Equal hashes below mean that the header
  // was left out of all three digests, while the displayed name still follows the picked file.
  launcher_set_game_image(m_.get(), put("headered.smc", with_copier_header(rom_)).c_str());
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_VERIFIED);
  EXPECT_EQ(sha, m_->sha256_text);
  EXPECT_EQ(crc, m_->crc32_text);
  EXPECT_EQ(sha1, m_->sha1_text);
  EXPECT_EQ(std::string(m_->game_image_name), "headered.smc");
  EXPECT_STREQ(m_->verdict_message, "");
  EXPECT_EQ(status(), "ROM verified");
  EXPECT_TRUE(launcher_image_verified(m_.get()));
}

// A file of exactly 16 bytes would have nothing left after its header, so it is hashed whole. With
// 17 bytes the first 16 are dropped and the hash covers the last byte alone.
TEST_F(Identity, NesHeaderIsSkippedOnlyFromSeventeenBytes) {
  // The first four bytes spell NES followed by 0x1A, the mark of an iNES header; the other twelve
  // are filler that completes the 16 bytes.
  std::vector<uint8_t> sixteen = {0x4E, 0x45, 0x53, 0x1A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  launcher_identify_image(m_.get(), sixteen.data(), sixteen.size());
  // The lambda is called on the spot to format the expected CRC32 as eight upper-case digits, the
  // form the model shows.
  EXPECT_EQ(std::string(m_->crc32_text), [&] {
    char t[9];
    std::snprintf(t, sizeof t, "%08X", crc32_buffer(sixteen.data(), 16));
    return std::string(t);
  }());
  std::vector<uint8_t> seventeen = sixteen;
  seventeen.push_back(0x5A);
  launcher_identify_image(m_.get(), seventeen.data(), seventeen.size());
  char t[9];
  // Skipping 16 of the 17 bytes leaves one byte, 0x5A, to hash.
  std::snprintf(t, sizeof t, "%08X", crc32_buffer(seventeen.data() + 16, 1));
  EXPECT_STREQ(m_->crc32_text, t);
}

// No expectations are set here, so the verdict rests on the dump table alone. A dump has to list
// at least one hash, and every hash it lists has to agree: a correct SHA-1 does not make up for a
// wrong CRC32, nor the other way round.
TEST_F(Identity, KnownDumpMatching) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", d_.crc32);
  uint8_t sha1[20];
  char sha1_hex[41];
  launcher_sha1(rom_.data(), rom_.size(), sha1);
  launcher_sha1_hex(sha1, sha1_hex);
  struct Case {
    LauncherKnownDump dump;
    int verdict;
  } cases[] = {
      {dump("Lists nothing", nullptr, "", nullptr, 1), LAUNCHER_IMAGE_NOT_RECOGNIZED},
      {dump("Both", nullptr, sha1_hex, crc, 1), LAUNCHER_IMAGE_VERIFIED},
      {dump("Bad CRC", nullptr, sha1_hex, "00000000", 1), LAUNCHER_IMAGE_NOT_RECOGNIZED},
      {dump("Bad SHA-1", nullptr, "00", crc, 1), LAUNCHER_IMAGE_NOT_RECOGNIZED},
  };
  for (const Case& c : cases) {
    // The table is a single entry inside cases, so each verdict comes from that dump and not from
    // a neighbour.
    m_->known_dumps = &c.dump;
    m_->known_dump_count = 1;
    launcher_identify_image(m_.get(), rom_.data(), rom_.size());
    EXPECT_EQ(m_->game_image_verdict, c.verdict) << c.dump.name;
  }
}

// When a SHA-256 is expected, a matching CRC32 is not enough to verify the image. A supported
// known dump can still verify it, even one that lists nothing but the CRC32.
TEST_F(Identity, CrcMatchWithWrongShaNeedsASupportedDump) {
  uint8_t wrong[32] = {1};
  m_->expected_crc32 = d_.crc32;
  m_->has_expected_crc32 = 1;
  m_->expected_sha256 = wrong;
  m_->expected_sha256_count = 1;
  launcher_identify_image(m_.get(), rom_.data(), rom_.size());
  // Both flags are kept apart from the verdict, so the agreement on CRC32 stays visible although
  // the image is not recognised.
  EXPECT_TRUE(m_->crc32_matches);
  EXPECT_FALSE(m_->sha256_matches);
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_NOT_RECOGNIZED);
  char crc[9];
  // The model's own text is upper case, so lower-case digits here show that the comparison with a
  // dump ignores case.
  std::snprintf(crc, sizeof crc, "%08x", d_.crc32);  // case is ignored
  LauncherKnownDump world = dump("Tiny (World)", nullptr, nullptr, crc, 1);
  m_->known_dumps = &world;
  m_->known_dump_count = 1;
  launcher_identify_image(m_.get(), rom_.data(), rom_.size());
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_VERIFIED);
  EXPECT_STREQ(m_->identified_as, "Tiny (World)");
}

// With nothing to compare against the image is neither right nor wrong. It gets its own verdict
// and an empty message, since there is no refusal to explain.
TEST_F(Identity, NoExpectationsIsNotVerifiedWithoutMessage) {
  launcher_set_game_image(m_.get(), put("a.sfc", rom_).c_str());
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_NOT_VERIFIED);
  EXPECT_STREQ(m_->verdict_message, "");
  EXPECT_EQ(status(), "ROM not verified");
}

// The first bytes decide, not the extension: the name says .sfc, but the content starts with a ZIP
// signature.
TEST_F(Identity, ZipNamedSfcIsAnArchive) {
  expect_fixture();
  std::vector<uint8_t> zip = {'P', 'K', 3, 4, 20, 0, 0, 0};
  launcher_set_game_image(m_.get(), put("game.sfc", zip).c_str());
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_ARCHIVE);
  EXPECT_STREQ(m_->verdict_message,
               "This is a ZIP archive, not a ROM. Extract it first, then select the ROM file that was inside.");
  EXPECT_EQ(status(), "Archive, not a ROM");
}

// Each format is tried at the full length of its signature and then one byte short, where it must
// give null instead of reading past the data. PK followed by 1, 2 also gives null: of the PK pairs
// tried, those accepted are 3, 4 and 5, 6 and 7, 8.
TEST_F(Identity, ArchiveMagicsAtTheirLengthBoundaries) {
  struct Case {
    std::vector<uint8_t> data;
    const char* kind;
  } cases[] = {
      {{'P', 'K', 3, 4}, "ZIP"},
      {{'P', 'K', 5, 6}, "ZIP"},
      {{'P', 'K', 7, 8}, "ZIP"},
      {{'P', 'K', 3}, nullptr},
      {{'P', 'K', 1, 2}, nullptr},
      {{0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}, "7-Zip"},
      {{0x37, 0x7A, 0xBC, 0xAF, 0x27}, nullptr},
      {{'R', 'a', 'r', '!', 0x1A, 0x07}, "RAR"},
      {{'R', 'a', 'r', '!', 0x1A}, nullptr},
      {{0x1F, 0x8B}, "gzip"},
      {{0x1F}, nullptr},
  };
  for (const Case& c : cases) {
    const char* got = rom_archive_kind(c.data.data(), c.data.size());
    // Null becomes an empty string on both sides, so a case without a kind passes when nothing was
    // detected. The length is printed to tell the cases apart on failure.
    EXPECT_STREQ(got ? got : "", c.kind ? c.kind : "") << c.data.size();
  }
}

// An empty path and a null path both mean that no image is chosen. The hash texts of the former
// image must go as well, or the page would show them beside "(none)".
TEST_F(Identity, EmptyPathClearsTheIdentity) {
  expect_fixture();
  launcher_set_game_image(m_.get(), put("a.sfc", rom_).c_str());
  launcher_set_game_image(m_.get(), "");
  EXPECT_FALSE(m_->game_image_chosen);
  EXPECT_EQ(status(), "No ROM loaded");
  EXPECT_STREQ(m_->game_image_size_text, "--");
  EXPECT_STREQ(m_->game_image_name, "(none)");
  EXPECT_STREQ(m_->sha256_text, "");
  launcher_set_game_image(m_.get(), nullptr);
  EXPECT_STREQ(m_->game_image_path, "");
}

TEST_F(Identity, LockedImageAndSbiPicksNeverChangeTheImage) {
  expect_fixture();
  std::string a = put("a.sfc", rom_);
  launcher_set_game_image(m_.get(), a.c_str());
  // The extension is matched without regard to case. An SBI file goes to its own hook and is not
  // taken as an image; without that hook only the error text changes.
  launcher_set_game_image(m_.get(), put("fix.SBI", {1, 2}).c_str());
  EXPECT_EQ(std::string(m_->game_image_path), a);
  EXPECT_STREQ(m_->media_error, "Select a supported disc first, then select its matching SBI file.");  // no hook
  // A locked image withstands both another file and a null path, which would otherwise clear it.
  m_->image_locked = 1;
  launcher_set_game_image(m_.get(), put("b.sfc", rom_).c_str());
  EXPECT_EQ(std::string(m_->game_image_path), a);
  launcher_set_game_image(m_.get(), nullptr);
  EXPECT_EQ(std::string(m_->game_image_path), a);
}

// The arrays are indexed by the verdict, 0 to 6, so their order must follow the verdict numbers.
// Verdicts 0 and 4 share one text. A null media_word gives "ROM"; another word takes its place
// within the sentence.
TEST_F(Identity, StatusTextsForEveryVerdict) {
  const char* rom[] = {"ROM not recognized", "ROM verified", "ROM not verified", "Wrong ROM",
                       "ROM not recognized", "Archive, not a ROM", "ROM unreadable"};
  const char* disc[] = {"Disc not recognized", "Disc verified", "Disc not verified", "Wrong Disc",
                        "Disc not recognized", "Archive, not a Disc", "Disc unreadable"};
  m_->game_image_chosen = 1;
  for (int v = 0; v <= 6; ++v) {
    m_->game_image_verdict = v;
    m_->media_word = nullptr;
    EXPECT_EQ(status(), rom[v]);
    m_->media_word = "Disc";
    EXPECT_EQ(status(), disc[v]);
  }
  // Without a chosen image the text is "No Disc loaded" where verdict 0 gave "Disc not recognized"
  // before. The word is still "Disc" from the last turn of the loop.
  m_->game_image_chosen = 0;
  m_->game_image_verdict = 0;
  EXPECT_EQ(status(), "No Disc loaded");
}

// The requirement names the strongest thing known. Each step adds a better source without removing
// the weaker one: CRC32, then SHA-1, then SHA-256, then the supported known dumps, which replace
// the expectations altogether.
TEST_F(Identity, RequirementAndDetailsTexts) {
  char out[2048];
  launcher_format_requirement(m_.get(), out, sizeof out);
  EXPECT_STREQ(out, "");
  m_->has_expected_crc32 = 1;
  m_->expected_crc32 = 0x1234ABCD;
  launcher_format_requirement(m_.get(), out, sizeof out);
  EXPECT_STREQ(out, "the ROM it was built from (CRC32 1234ABCD)");
  const char* sha1s[] = {"abc"};
  m_->expected_sha1 = sha1s;
  m_->expected_sha1_count = 1;
  launcher_format_requirement(m_.get(), out, sizeof out);
  EXPECT_STREQ(out, "the ROM it was built from (SHA-1 abc)");
  uint8_t digest[32];
  // Byte i holds i, so the text must run 00, 01, 02 up to 1f; a swapped or skipped byte would show
  // at once.
  for (int i = 0; i < 32; ++i) digest[i] = (uint8_t)i;
  m_->expected_sha256 = digest;
  m_->expected_sha256_count = 1;
  launcher_format_requirement(m_.get(), out, sizeof out);
  EXPECT_STREQ(out, "the ROM it was built from (SHA-256 000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f)");
  // The entries cover the wording: JP is unsupported and left out, a dump without a name becomes
  // "the supported ROM", and a dump without hashes is named with no brackets after it.
  LauncherKnownDump dumps[] = {dump("US", "aa", nullptr, nullptr, 1), dump("JP", nullptr, "bb", nullptr, 0),
                               dump(nullptr, nullptr, "cc", nullptr, 1), dump("EU", nullptr, nullptr, "DD", 1),
                               dump("None", nullptr, nullptr, nullptr, 1)};
  m_->known_dumps = dumps;
  m_->known_dump_count = 5;
  launcher_format_requirement(m_.get(), out, sizeof out);
  EXPECT_STREQ(out, "US (SHA-256 aa) or the supported ROM (SHA-1 cc) or EU (CRC32 DD) or None");

  // The dumps and the stronger digests are removed so that the requirement falls back to the
  // CRC32, which is still set from the start of the test.
  m_->known_dump_count = 0;
  m_->expected_sha1 = nullptr;
  m_->expected_sha1_count = 0;
  m_->expected_sha256 = nullptr;
  m_->expected_sha256_count = 0;
  m_->title = "Tiny";
  launcher_set_game_image(m_.get(), put("t.sfc", rom_).c_str());
  size_t n = launcher_format_media_details(m_.get(), out, sizeof out);
  std::string want = std::string("Tiny: ROM not recognized\nFile: ") + path("t.sfc") + "\nSHA-256: " +
                     m_->sha256_text + "\nSHA-1: " + m_->sha1_text + "\nCRC32: " + m_->crc32_text +
                     "\nRequired: the ROM it was built from (CRC32 1234ABCD)\n" + m_->verdict_message + "\n";
  EXPECT_EQ(std::string(out), want);
  // The returned count leaves out the terminating NUL. A capacity of 0 returns 0, so a caller can
  // pass on an empty buffer.
  EXPECT_EQ(n, want.size());
  EXPECT_EQ(launcher_format_media_details(m_.get(), out, 0), 0u);
  // Without an image the hash lines and the verdict message drop out, while the file and the
  // requirement stay.
  launcher_set_game_image(m_.get(), "");
  launcher_format_media_details(m_.get(), out, sizeof out);
  EXPECT_STREQ(out, "Tiny: No ROM loaded\nFile: (none)\nRequired: the ROM it was built from (CRC32 1234ABCD)\n");
}

// A dump that is known but unsupported gives "wrong" instead of "not recognised", and the message
// can name what the file is. Its parts come in a fixed order: the name, the requirement, the
// dump's note, then the title's note.
TEST_F(Identity, UnsupportedKnownDumpIsWrong) {
  expect_fixture();
  // The fixture's CRC32 is that of this very ROM, so it is switched off and the SHA-256 replaced;
  // otherwise the expectations would agree with the image.
  m_->has_expected_crc32 = 0;
  uint8_t other[32] = {7};
  m_->expected_sha256 = other;
  char sha[65];
  // Each call writes two digits and a NUL, and the next call overwrites that NUL. The last one
  // lands at sha[64], which is why the buffer holds 65.
  for (int i = 0; i < 32; ++i) std::snprintf(sha + 2 * i, 3, "%02X", d_.sha256[i]);
  LauncherKnownDump beta = dump("Tiny (Beta)", sha, nullptr, nullptr, 0, "Betas differ.");
  m_->known_dumps = &beta;
  m_->known_dump_count = 1;
  launcher_identify_image(m_.get(), rom_.data(), rom_.size());
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_WRONG);
  // The digest is 7 followed by 31 zero bytes: "07" and 62 zeros make the 64 digits.
  std::string want = std::string("This is Tiny (Beta). Tiny needs the ROM it was built from (SHA-256 07") +
                     std::string(62, '0') + "). Betas differ. " + kNote;
  EXPECT_EQ(std::string(m_->verdict_message), want);
}

bool summary(void*, const uint8_t* data, size_t size, char* out, size_t cap) {
  return rom_header_summary(data, size, out, cap);
}

// Adapts the bool of summary() to the int32_t the model's hook returns; 1 means that a sentence
// was written to out.
int32_t describe(void* user, const uint8_t* data, size_t size, char* out, size_t cap) {
  return summary(user, data, size, out, cap) ? 1 : 0;
}

TEST_F(Identity, ModifiedCopyIsNotRecognisedWithTheHeaderSentence) {
  expect_fixture();
  m_->describe_unrecognised = describe;
  std::vector<uint8_t> changed = rom_;
  // One changed byte is enough to alter every digest, while the file keeps its size.
  changed[0] ^= 0xFF;
  launcher_set_game_image(m_.get(), put("changed.sfc", changed).c_str());
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_NOT_RECOGNIZED);
  char sentence[256];
  ASSERT_TRUE(rom_header_summary(changed.data(), changed.size(), sentence, sizeof sentence));
  char sha[65];
  for (int i = 0; i < 32; ++i) std::snprintf(sha + 2 * i, 3, "%02x", d_.sha256[i]);
  std::string want = std::string("This file matches no known dump. ") + sentence +
                     " Tiny needs the ROM it was built from (SHA-256 " + sha + "). " + kNote;
  EXPECT_EQ(std::string(m_->verdict_message), want);

  // A long note is cut at 1,023 characters.
  std::string note(3000, 'n');
  // The model borrows this pointer, so note must stay alive until the calls that use it are done.
  m_->identity_note = note.c_str();
  launcher_identify_image(m_.get(), changed.data(), changed.size());
  EXPECT_EQ(std::strlen(m_->verdict_message), 1023u);
  // Without the hook a general sentence stands in for the header's description, and without a note
  // the message ends at the requirement.
  m_->describe_unrecognised = nullptr;
  m_->identity_note = nullptr;
  launcher_identify_image(m_.get(), changed.data(), changed.size());
  EXPECT_EQ(std::string(m_->verdict_message),
            std::string("This file matches no known dump: it may be another revision or region, a hack, a "
                        "translation or a bad dump. Tiny needs the ROM it was built from (SHA-256 ") +
                sha + ").");
}

// State shared by the three hooks below. Empty data makes the read fail; the counters and the list
// of paths let a test check how often and in what order the hooks were called.
struct Hooks {
  std::vector<uint8_t> data;
  int reads = 0, frees = 0;
  std::vector<std::string> accepted;
  int accept_answer = 1;
};

// On success the buffer passes to the caller, which must return it through free_hook. On failure
// data and size are left untouched and the reason goes to error.
int32_t read_hook(void* user, const char*, uint8_t** data, size_t* size, char* error, size_t cap) {
  Hooks* h = (Hooks*)user;
  ++h->reads;
  if (h->data.empty()) {
    std::snprintf(error, cap, "The host could not read it.");
    return 0;
  }
  *data = (uint8_t*)std::malloc(h->data.size());
  std::memcpy(*data, h->data.data(), h->data.size());
  *size = h->data.size();
  return 1;
}

void free_hook(void* user, uint8_t* data) {
  ++((Hooks*)user)->frees;
  std::free(data);
}

// A null path is the notice that there is no accepted image now. It is recorded as "(null)" and
// answered with 1 whatever accept_answer says, so a refusal applies to real paths alone.
int32_t accepted_hook(void* user, const char* path) {
  Hooks* h = (Hooks*)user;
  h->accepted.push_back(path ? path : "(null)");
  return path ? h->accept_answer : 1;
}

TEST_F(Identity, ReadImageHook) {
  expect_fixture();
  Hooks h;
  h.data = rom_;
  m_->read_image = read_hook;
  m_->free_image = free_hook;
  m_->read_image_user = m_->free_image_user = &h;
  // No such file exists, so a verified result can come only from the bytes the hook supplied.
  launcher_set_game_image(m_.get(), "/nowhere/host.img");
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_VERIFIED);
  EXPECT_EQ(h.frees, 1);
  char size[48];
  // A shift by 17 divides by 131,072, the bytes in one Mbit. A ROM of 524,288 bytes would read
  // "0.50 MB (4 Mbit)".
  std::snprintf(size, sizeof size, "%.2f MB (%zu Mbit)", rom_.size() / 1048576.0, rom_.size() >> 17);
  EXPECT_STREQ(m_->game_image_size_text, size);
  h.data.clear();
  launcher_set_game_image(m_.get(), "/nowhere/host.img");
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_UNREADABLE);
  EXPECT_STREQ(m_->verdict_message, "The host could not read it.");
  EXPECT_STREQ(m_->game_image_size_text, "--");
}

// The host's rule on an image's size, here: at most 1 MiB.
int32_t size_hook(void* user, uint64_t size, char* reason, size_t cap) {
  ((std::vector<uint64_t>*)user)->push_back(size);
  if (size <= (1u << 20)) return 1;
  // The reason carries no full stop: the launcher puts it after "This file cannot be played: " and
  // ends the sentence itself.
  std::snprintf(reason, cap, "too large: %llu bytes", (unsigned long long)size);
  return 0;
}

// A size the host refuses is judged before anything is read: a 500 MB file
// is never read (nor hashed), and the game panel says "ROM unreadable" with
// the host's reason. A size it takes is read and identified as before.
TEST_F(Identity, ImageSizeHookRefusesBeforeReading) {
  std::vector<uint64_t> asked;
  m_->image_size_fits = size_hook;
  m_->image_size_user = &asked;
  const std::string big = path("big.sfc");
  const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 500000000), 0);  // sparse: no disk is used
  close(fd);
  launcher_set_game_image(m_.get(), big.c_str());
  EXPECT_EQ(asked, std::vector<uint64_t>{500000000});
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_UNREADABLE);
  EXPECT_STREQ(m_->verdict_message, "This file cannot be played: too large: 500000000 bytes.");
  EXPECT_STREQ(m_->sha256_text, "") << "never read";
  // The size is shown although nothing was hashed: 500,000,000 / 1,048,576 rounds to 476.84, and
  // 500,000,000 / 131,072 is 3814.69, cut to 3814.
  EXPECT_STREQ(m_->game_image_size_text, "476.84 MB (3814 Mbit)");
  EXPECT_EQ(status(), "ROM unreadable");
  EXPECT_TRUE(launcher_image_not_an_image(m_.get()));

  launcher_set_game_image(m_.get(), put("tiny.sfc", rom_).c_str());
  EXPECT_EQ(asked.back(), rom_.size());
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_NOT_VERIFIED);
  // 64 digits show that this file was read and hashed. No expectations are set, hence "not
  // verified".
  EXPECT_EQ(std::string(m_->sha256_text).size(), 64u);
}

// The hook has the last word even over an image that verified. When it refuses, the verdict turns
// to unreadable and the hook is called once more with null, which withdraws the path it had just
// been given.
TEST_F(Identity, ImageAcceptedHookRefusingAReRead) {
  expect_fixture();
  Hooks h;
  m_->image_accepted_hook = accepted_hook;
  m_->image_accepted_user = &h;
  std::string a = put("a.sfc", rom_);
  launcher_set_game_image(m_.get(), a.c_str());
  EXPECT_EQ(h.accepted, std::vector<std::string>{a});
  h.accept_answer = 0;
  launcher_set_game_image(m_.get(), a.c_str());
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_UNREADABLE);
  EXPECT_STREQ(m_->verdict_message, "The selected file could not be read again.");
  EXPECT_EQ(h.accepted, (std::vector<std::string>{a, a, "(null)"}));
  launcher_set_game_image(m_.get(), put("bad.sfc", {1, 2, 3}).c_str());
  EXPECT_EQ(h.accepted.back(), "(null)");
}

// A missing file and an empty file get the same verdict, so the message is what tells the player
// which it was.
TEST_F(Identity, UnreadableFiles) {
  expect_fixture();
  launcher_set_game_image(m_.get(), path("missing.sfc").c_str());
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_UNREADABLE);
  EXPECT_STREQ(m_->verdict_message, "This file could not be opened. It may have been moved or deleted.");
  launcher_set_game_image(m_.get(), put("empty.sfc", {}).c_str());
  EXPECT_STREQ(m_->verdict_message, "This file is empty.");
  EXPECT_STREQ(m_->game_image_size_text, "--");
}

TEST_F(Identity, OversizedFileIsRefusedWithoutBeingRead) {
  expect_fixture();
  std::string big = path("big.sfc");
  int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, (off_t)513 * 1024 * 1024), 0);  // sparse: nothing on disk
  close(fd);
  launcher_set_game_image(m_.get(), big.c_str());
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_UNREADABLE);
  EXPECT_STREQ(m_->verdict_message, "This file is too large to be a ROM.");
  // The size is known without reading the content: 513 MiB times 8 is 4104 Mbit. The empty SHA-256
  // text shows that no hashing took place.
  EXPECT_STREQ(m_->game_image_size_text, "513.00 MB (4104 Mbit)");
  EXPECT_STREQ(m_->sha256_text, "");
}

TEST_F(Identity, OverlongPathChangesNothing) {
  expect_fixture();
  std::string a = put("a.sfc", rom_);
  launcher_set_game_image(m_.get(), a.c_str());
  // The system's limit on a path, its NUL included.
  std::string longest(LAUNCHER_IMAGE_PATH, 'x');
  // One byte too many is refused before the pick takes effect, so the former image keeps its path
  // and its verdict.
  launcher_set_game_image(m_.get(), longest.c_str());
  EXPECT_STREQ(m_->media_error, "The path is too long: 4096 bytes, at most 4095.");
  EXPECT_EQ(std::string(m_->game_image_path), a);
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_VERIFIED);
  // 4095 characters and the NUL just fill the limit. The path is taken over and the error cleared,
  // although no file of that name was created.
  launcher_set_game_image(m_.get(), std::string(LAUNCHER_IMAGE_PATH - 1, 'y').c_str());
  EXPECT_EQ(std::strlen(m_->game_image_path), (size_t)LAUNCHER_IMAGE_PATH - 1);
  EXPECT_STREQ(m_->media_error, "");
}

struct Sbi {
  std::string answer;
  int calls = 0;
};

// Hands the prepared answer back as the image path to pick next, and counts the call.
int32_t sbi_hook(void* user, const char*, const char*, char* out, size_t cap, char*, size_t) {
  Sbi* s = (Sbi*)user;
  ++s->calls;
  std::snprintf(out, cap, "%s", s->answer.c_str());
  return 1;
}

// An answer that is an image path becomes the new pick. An answer that is itself an SBI path must
// not go back to the hook, or the two could call each other without end: the count rises from 1 to
// 2 and stays there.
TEST_F(Identity, SbiHookRestartsAtMostOnce) {
  expect_fixture();
  std::string a = put("a.sfc", rom_), b = put("b.sfc", rom_);
  launcher_set_game_image(m_.get(), a.c_str());
  Sbi s{b};
  m_->sbi_hook = sbi_hook;
  m_->sbi_user = &s;
  launcher_set_game_image(m_.get(), "fix.sbi");
  EXPECT_EQ(std::string(m_->game_image_path), b);
  EXPECT_EQ(s.calls, 1);
  s.answer = "again.sbi";
  launcher_set_game_image(m_.get(), "fix.sbi");
  EXPECT_EQ(s.calls, 2);
  EXPECT_EQ(std::string(m_->game_image_path), b);
  EXPECT_STREQ(m_->media_error, "Select a supported disc first, then select its matching SBI file.");
}

// A provider holding three images. It records the set calls in order, including those it refuses,
// and set_answer decides whether the path is stored.
struct FakeImages {
  GameImageEntry entries[3];
  int count = 3;
  std::vector<std::pair<int, std::string>> sets;
  int set_answer = 1;
  const char* error = "";
};

int32_t images_count(void* u) { return ((FakeImages*)u)->count; }
int32_t images_get(void* u, int32_t i, GameImageEntry* e) {
  *e = ((FakeImages*)u)->entries[i];
  return 1;
}
int32_t images_set(void* u, int32_t i, const char* path) {
  FakeImages* f = (FakeImages*)u;
  f->sets.emplace_back(i, path);
  // Only the path changes; the entry's state stays as the test set it, so a state that differs
  // later was worked out by the launcher.
  if (f->set_answer) std::snprintf(f->entries[i].path, sizeof f->entries[i].path, "%s", path);
  return f->set_answer;
}
const char* images_error(void* u) { return ((FakeImages*)u)->error; }

GameImageEntry entry(const char* path, uint32_t required, uint32_t primary, int32_t state) {
  GameImageEntry e{};
  std::snprintf(e.path, sizeof e.path, "%s", path);
  e.required = required;
  e.primary = primary;
  e.state = state;
  return e;
}

// With a provider, readiness depends on its required entries, and a picked game image is passed on
// to the primary one. The launcher lays its own verdict over what the provider says about that
// entry.
TEST_F(Identity, GameImageProvider) {
  FakeImages f;
  f.entries[0] = entry("base.bin", 1, 0, 1);
  f.entries[1] = entry("", 1, 1, 1);
  f.entries[2] = entry("", 0, 0, 2);  // optional: not looked at
  LauncherGameImageProvider p = {&f, images_count, images_get, images_set, images_error};
  EXPECT_TRUE(launcher_game_images_ready(m_.get()));  // no provider
  m_->game_image_provider = &p;
  EXPECT_EQ(launcher_game_image_count(m_.get()), 3);
  EXPECT_FALSE(launcher_game_images_ready(m_.get()));  // the primary has no path

  expect_fixture();
  std::string bad = put("bad.sfc", {1, 2, 3});
  launcher_set_game_image(m_.get(), bad.c_str());
  ASSERT_EQ(f.sets.size(), 1u);
  // Index 1 is the primary entry; the base image at index 0 is left alone.
  EXPECT_EQ(f.sets[0], std::make_pair(1, bad));
  GameImageEntry e;
  ASSERT_TRUE(launcher_get_game_image(m_.get(), 1, &e));
  EXPECT_EQ(e.state, 2);  // usable to the provider, not verified here
  // The entry's message field may be shorter than the verdict message, so the expected text is cut
  // to fit it.
  EXPECT_EQ(std::string(e.message), std::string(m_->verdict_message, sizeof e.message - 1));
  EXPECT_FALSE(launcher_game_images_ready(m_.get()));

  std::string good = put("good.sfc", rom_);
  launcher_set_game_image(m_.get(), good.c_str());
  EXPECT_TRUE(launcher_game_images_ready(m_.get()));
  // The same path is not sent again once it is held and verified: two calls remain, one for the
  // bad file and one for the good.
  launcher_set_game_image(m_.get(), good.c_str());
  EXPECT_EQ(f.sets.size(), 2u);  // already held in good standing

  f.set_answer = 0;
  f.error = "The base image is locked.";
  launcher_set_required_image(m_.get(), 0, "other.bin");
  EXPECT_STREQ(m_->media_error, "The base image is locked.");
  // A provider that refuses without giving a reason must still produce an error the player can
  // see.
  f.error = "";
  launcher_set_required_image(m_.get(), 0, "other.bin");
  EXPECT_STREQ(m_->media_error, "The game image was not accepted.");

  EXPECT_FALSE(launcher_get_game_image(m_.get(), -1, &e));
  EXPECT_FALSE(launcher_get_game_image(m_.get(), 3, &e));
  // State 3 makes the entry unusable as a whole; the states read successfully above are 1 and 2.
  f.entries[0].state = 3;
  EXPECT_FALSE(launcher_get_game_image(m_.get(), 0, &e));
  f.count = 0;
  EXPECT_FALSE(launcher_game_images_ready(m_.get()));
  // An implausible count is reported as 0, not cut to a maximum, so no loop runs over entries that
  // may not exist.
  f.count = 9;
  EXPECT_EQ(launcher_game_image_count(m_.get()), 0);
}

TEST(IdentityHelpers, SmallOperations) {
  EXPECT_TRUE(launcher_is_sbi_path(".sbi"));
  EXPECT_TRUE(launcher_is_sbi_path("A.SbI"));
  EXPECT_FALSE(launcher_is_sbi_path("sbi"));
  EXPECT_FALSE(launcher_is_sbi_path(nullptr));
  EXPECT_TRUE(launcher_text_equal_nocase("AbC", "aBc"));
  // Two empty texts do not count as equal, which keeps an unset hash from matching another unset
  // one.
  EXPECT_FALSE(launcher_text_equal_nocase("", ""));
  EXPECT_FALSE(launcher_text_equal_nocase("abc", "ab"));
  char buf[8] = "abc";
  launcher_append_format(buf, sizeof buf, "%d", 12345);
  // Eight bytes hold seven characters and the NUL: after "abc" four digits fit and the 5 is
  // dropped. The next append finds no room and changes nothing.
  EXPECT_STREQ(buf, "abc1234");
  launcher_append_format(buf, sizeof buf, "x");
  EXPECT_STREQ(buf, "abc1234");
  char cut[4];
  launcher_copy_text(cut, sizeof cut, "abcdef");
  EXPECT_STREQ(cut, "abc");
  launcher_copy_text(cut, sizeof cut, nullptr);
  EXPECT_STREQ(cut, "");
  EXPECT_STREQ(launcher_game_path(nullptr), "");
  EXPECT_EQ(launcher_stream_size(nullptr), 0);
}

}  // namespace
