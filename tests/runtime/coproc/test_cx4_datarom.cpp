// The Cx4 data ROM: the closed forms, and the file the user may supply to
// check them against (searched in a temporary working directory). A
// mismatch message sends its reader here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/coproc/cx4/cx4.h"

namespace {

namespace fs = std::filesystem;

// Checks the synthesised table word by word and the firmware search by its exact stderr text.
// Every test works in its own temporary directory with QUILLON_CX4_ROM unset, so a relative name
// finds only what the test put there. The supplied files are themselves made from a synthesis,
// then shortened, extended or altered to provoke each message.
const std::string kSynth =
    "[cx4] data ROM synthesized from closed forms (no cx4.rom present to cross-check against; "
    "none is required)\n";
std::string verified(const std::string& path) {
  return "[cx4] data ROM synthesis VERIFIED bit-exact against " + path + " (1024/1024)\n";
}

class Cx4DataRom : public ::testing::Test {
 protected:
  fs::path old_, dir_;
  Cx4* c_ = nullptr;
  void SetUp() override {
    old_ = fs::current_path();
    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char tmpl[] = "/tmp/cx4_datarom_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
    unsetenv("QUILLON_CX4_ROM");
    c_ = cx4_create(nullptr, 0, nullptr, 0);
    ASSERT_NE(c_, nullptr);
  }
  void TearDown() override {
    cx4_destroy(c_);
    unsetenv("QUILLON_CX4_ROM");
    // Leaves the temporary directory before deleting it, so later tests do not inherit a working
    // directory that is gone.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // The synthesis as a file, with `size` bytes (zeros past 3,072).
  std::vector<uint8_t> image(size_t size = 3072) {
    // A separate object, so the one under test keeps its state.
    Cx4* s = cx4_create(nullptr, 0, nullptr, 0);
    cx4_synthesize_data_rom(s);
    std::vector<uint8_t> b(size, 0);
    // Writes whole entries only, low byte first: 0x2AAAAA becomes AA AA 2A. With 3,072 bytes the
    // last entry ends at index 3071.
    for (size_t i = 0; i < 1024 && 3 * i + 2 < size; ++i)
      for (int k = 0; k < 3; ++k) b[3 * i + k] = uint8_t(s->dataRom[i] >> (8 * k));
    cx4_destroy(s);
    return b;
  }
  static void put(const std::string& path, const std::vector<uint8_t>& b) {
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the data is on file before
    // load() opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                std::streamsize(b.size()));
  }
  // Returns what the call printed. Success is expected even with no file or a mismatch. The check
  // is an EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string load(const char* game = nullptr) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(cx4_load_firmware(c_, game), 1);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(Cx4DataRom, ClosedForms) {
  cx4_synthesize_data_rom(c_);
  EXPECT_EQ(cx4_data_rom_ready(c_), 1);
  // Samples from each stretch of the table. Entries 3 and 255 equal 0x800000 divided by the index
  // and rounded down: 0x2AAAAA and 0x008080.
  const struct {
    unsigned index;
    uint32_t value;
  } rows[] = {{0, 0xFFFFFF},   {1, 0x800000},   {3, 0x2AAAAA},   {255, 0x008080},
              {256, 0x000000}, {257, 0x100000}, {511, 0xFF7FDF}, {512, 0x000000},
              {576, 0xB504F3}, {640, 0x000000}, {704, 0x2AAAAA}, {768, 0x000000},
              {832, 0x010000}, {896, 0xFFFFFF}, {960, 0xB504F3}};
  for (const auto& r : rows) EXPECT_EQ(c_->dataRom[r.index], r.value) << r.index;
  for (unsigned i = 0; i < 1024; ++i) EXPECT_LE(c_->dataRom[i], 0xFFFFFFu) << i;
}

TEST_F(Cx4DataRom, NoFileAnywherePrintsTheSynthesisLine) {
  EXPECT_EQ(load(), kSynth);
  EXPECT_EQ(c_->dataRom[257], 0x100000u);
}

TEST_F(Cx4DataRom, ShortFileIsRefusedAndTheNextNameTried) {
  std::vector<uint8_t> b = image();
  // One byte short is enough to be refused; the search then goes on to cx4.data.rom.
  put("cx4.rom", std::vector<uint8_t>(b.begin(), b.end() - 1));
  put("cx4.data.rom", b);
  EXPECT_EQ(load(), "[cx4] cx4.rom is 3071 bytes, expected 3072 \xE2\x80\x94 ignoring\n" +
                        verified("cx4.data.rom"));
}

TEST_F(Cx4DataRom, LongerFileVerifiesOnItsFirst3072Bytes) {
  std::vector<uint8_t> b = image(4096);
  // The filler differs from the zeros image() leaves there, so the result shows that the tail is
  // not compared.
  for (size_t i = 3072; i < b.size(); ++i) b[i] = 0xEE;
  put("firmware/cx4.rom", b);
  EXPECT_EQ(load(), verified("firmware/cx4.rom"));
}

TEST_F(Cx4DataRom, MismatchTrustsTheFile) {
  std::vector<uint8_t> b = image();
  b[3 * 3] = 0xAB;  // entry 3: 0x2AAAAA becomes 0x2AAAAB
  put("cx4.rom", b);
  EXPECT_EQ(load(),
            "\n[cx4] ***  SYNTHESIS MISMATCH  ***\n[cx4] 1 of 1024 synthesized entries differ from "
            "cx4.rom (first at 3:\n[cx4] synth=0x2aaaaa file=0x2aaaab). Trusting the FILE and "
            "continuing.\n[cx4] This means the closed-form model is wrong on this platform's\n"
            "[cx4] libm \xE2\x80\x94 please report it; see tests/test_cx4_datarom.\n\n");
  EXPECT_EQ(c_->dataRom[3], 0x2AAAABu);
  // Every word is the file's: a file of all-zero entries but one.
  std::vector<uint8_t> z(3072, 0);
  // The low byte of entry 700, giving the word 1.
  z[3 * 700] = 1;
  put("cx4.rom", z);
  (void)load();
  for (unsigned i = 0; i < 1024; ++i) EXPECT_EQ(c_->dataRom[i], i == 700 ? 1u : 0u) << i;
  // The next load synthesises again before comparing.
  fs::remove("cx4.rom");
  EXPECT_EQ(load(), kSynth);
  // The previous file had left 0 in this entry.
  EXPECT_EQ(c_->dataRom[1], 0x800000u);
}

TEST_F(Cx4DataRom, TheVariableNamesAFileReadOnEveryLoad) {
  put("mine.bin", image());
  put("cx4.rom", image());
  setenv("QUILLON_CX4_ROM", "mine.bin", 1);
  // Both files are valid, so the printed name proves that the variable is tried first.
  EXPECT_EQ(load(), verified("mine.bin"));
  setenv("QUILLON_CX4_ROM", "", 1);  // empty: skipped
  EXPECT_EQ(load(), verified("cx4.rom"));
  setenv("QUILLON_CX4_ROM", "absent.bin", 1);  // missing: skipped silently
  EXPECT_EQ(load(), verified("cx4.rom"));
}

TEST_F(Cx4DataRom, TheImageDirectoryComesLast) {
  put("games/cx4.rom", image());
  EXPECT_EQ(load("games/title.sfc"), verified("games/cx4.rom"));
  EXPECT_EQ(load("games\\title.sfc"), kSynth);  // "games\" has no cx4.rom
  // On a POSIX system the backslash is an ordinary character, so this is one file in the working
  // directory. The loader still cuts the image path at it.
  put("games\\cx4.rom", image());
  EXPECT_EQ(load("games\\title.sfc"), verified("games\\cx4.rom"));
  EXPECT_EQ(load(""), kSynth);
  // A bare name looks in the working directory: a short cx4.rom is then
  // refused twice, once by its own name and once as the image's neighbour.
  std::vector<uint8_t> b = image();
  put("cx4.rom", std::vector<uint8_t>(b.begin(), b.begin() + 100));
  const std::string refused = "[cx4] cx4.rom is 100 bytes, expected 3072 \xE2\x80\x94 ignoring\n";
  EXPECT_EQ(load("title.sfc"), refused + refused + kSynth);
}

TEST_F(Cx4DataRom, OverlongImagePathsAreSkipped) {
  put("d/cx4.rom", image());
  const std::string at_limit = "d/" + std::string(1006, 'x');  // 1,008 characters
  EXPECT_EQ(load(at_limit.c_str()), kSynth);
  // At 1,007 characters the path is accepted. The image itself need not exist, since only its
  // directory is used.
  const std::string below = "d/" + std::string(1005, 'x');
  EXPECT_EQ(load(below.c_str()), verified("d/cx4.rom"));
}

}  // namespace
