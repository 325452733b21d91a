// Save states over a machine with the real audio unit and PPU: round trips,
// determinism over fields with audio and HDMA, the refusal of damaged states
// with the machine left as it was, snapshots, sizes and the runtime record.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file/atomic_file.h"
#include "runtime/audio/apu.h"
#include "runtime/audio/dsp.h"
#include "runtime/checksum/checksum.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/savestate/savestate_audio.h"
#include "runtime/console/savestate/savestate_seams.h"
#include "runtime/console/savestate/state_identity.h"
#include "runtime/console/cart.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/game_ops.h"
#include "tests/runtime/console/savestate/savestate_machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Global because the damage cases are plain function pointers, and their lambdas cannot capture a
// local.
uint64_t g_ring_count_at;  // body offset of the S-DSP ring's write count
// The writer and the reader must see the same value, or the stream would not end where the body
// does. SetUp() puts it back to 0 for each test.
uint64_t g_pad;  // extra bytes after the RBRS block (size-limit cases)
Bytes g_pad_sink;

// The title's extra data as the frame driver will lay it out, reduced to the
// RBRS block (the frame driver's other blocks do not exist yet).
void write_extra(StateStream* s) {
  rbrs_block_write(s);
  if (g_pad) {
    Bytes pad(g_pad, 0x5A);
    state_transfer(s, pad.data(), pad.size());
  }
}
void read_extra(StateStream* s, uint32_t) {
  rbrs_block_read(s);
  if (g_pad) {
    // The padding has to be consumed as well, so it is read into a buffer nobody looks at.
    g_pad_sink.resize(g_pad);
    state_transfer(s, g_pad_sink.data(), g_pad);
  }
}
void loaded(uint32_t) { rbrs_block_commit(); }
const char* tag() { return SAVESTATE_TAG; }
// Finds the RBRS block by counting back from the end of the body, so it holds only while that
// block comes last, with g_pad at 0. The size test must run first, since a body shorter than the
// block would put the pointer in front of the buffer.
bool validate(const uint8_t* body, uint64_t size, uint32_t) {
  const uint64_t block = rbrs_block_size();
  return size >= block && rbrs_block_validate(body + size - block, block);
}

// The value-initialised struct leaves each hook not named here null. Tests that need other hooks
// change the fixture's ops afterwards, which works because g_game_ops points at that object.
GameOps make_ops(bool with_validate) {
  GameOps ops{};
  ops.id = "vornhollow";
  ops.save_prefix = "save";
  ops.state_write_extra = write_extra;
  ops.state_read_extra = read_extra;
  ops.state_loaded = loaded;
  ops.state_tag = tag;
  if (with_validate) ops.state_validate = validate;
  return ops;
}

// Asks for the size with a null buffer, then writes into one of exactly that size; both passes
// must agree. Saving is not free of side effects: it clears the CPU's E flag.
Bytes save_state() {
  uint64_t n = savestate_serialize(nullptr, 0);
  Bytes b(n);
  EXPECT_EQ(savestate_serialize(b.data(), b.size()), n);
  return b;
}

// The body of a container, and a container around a (changed) body.
Bytes body_of(const Bytes& state) {
  return Bytes(state.begin() + GUARD_HEADER_SIZE, state.end() - GUARD_TRAILER_SIZE);
}
// Computes a fresh container around the changed body. Without this the container's own checksum
// would refuse a damaged body, and the checks of the contents would not be reached.
Bytes seal(const Bytes& body) {
  Bytes c(body.size() + GUARD_OVERHEAD);
  std::memcpy(c.data() + GUARD_HEADER_SIZE, body.data(), body.size());
  EXPECT_EQ(guard_wrap(c.data(), c.size(), body.size(), SAVESTATE_TAG), c.size());
  return c;
}

// Offset in the body of a block of the machine, found by address.
uint64_t body_offset_of(const void* block, uint64_t length) {
  // Runs the machine's writer over a stream with no buffer, which only counts, and has it note the
  // position at which the watched address comes by. The pass clears the E flag, hence the copy
  // kept around it. The state header precedes the machine's part and is added at the end; 0 means
  // the block was not met.
  StateStream s;
  uint64_t at = 0;
  state_stream_memory(&s, nullptr, 0, true);
  s.watch = block;
  s.watch_length = length;
  s.watch_position = &at;
  const uint8_t e = g_snes->cpuRegs->e;
  snes_state(g_snes, &s);
  g_snes->cpuRegs->e = e;
  return at ? at + sizeof(SaveStateHeader) : 0;
}

// Returns the first match. 0 stands for no match too, so a pattern at the very start cannot be
// told from a missing one and callers assert a result above 0. Writing the bound as i + n keeps it
// from wrapping when b is shorter than the pattern.
uint64_t find(const Bytes& b, const void* what, size_t n) {
  for (size_t i = 0; i + n <= b.size(); ++i)
    if (std::memcmp(b.data() + i, what, n) == 0) return i;
  return 0;
}

// A state's body with the S-DSP output ring and its counts cleared.
Bytes without_ring(const Bytes& state) {
  // The offsets come from the running machine, not from the state passed in, so both must have the
  // same layout. Clearing runs to the end of the main block and so takes in the counts behind the
  // frames.
  Bytes b = body_of(state);
  uint64_t length = 0;
  const void* block = savestate_dsp_main_block(g_snes->apu, &length);
  const uint64_t at = body_offset_of(block, length);
  EXPECT_GT(at, 0u);
  const uint64_t ring = at + savestate_dsp_ring_offset();
  std::fill(b.begin() + ring, b.begin() + at + length, 0);
  return b;
}

class SaveStateTest : public ::testing::Test {
 protected:
  // The hooks are installed before the machine is built, and three fields are run so that the
  // tests start with sound in the S-DSP ring and HDMA under way.
  void SetUp() override {
    ops = make_ops(true);
    g_game_ops = &ops;
    g_pad = 0;
    m.create();
    m.program();
    m.run_fields(3);
  }
  void TearDown() override {
    // ops is a member of the fixture and dies with it, so the global pointer must not outlive the
    // test.
    g_game_ops = nullptr;
    m.destroy();
  }
  GameOps ops;
  SaveStateMachine m;
};

TEST_F(SaveStateTest, SaveLoadSaveGivesIdenticalBytes) {
  Bytes a = save_state();
  ASSERT_GT(a.size(), 200000u);
  EXPECT_EQ(std::memcmp(a.data(), "RSGUARD", 7), 0);
  EXPECT_EQ(std::memcmp(a.data() + GUARD_HEADER_SIZE, "SLTR", 4), 0);
  // Moves the machine away from the saved state; otherwise a restore that did nothing would pass
  // the comparison below.
  m.run_fields(2);
  ASSERT_TRUE(savestate_restore(a.data(), a.size()));
  EXPECT_EQ(save_state(), a);
  EXPECT_EQ(g_snes->beamClock, g_cpu.master);
}

TEST_F(SaveStateTest, RunningOnFromALoadedStateRepeatsTheFields) {
  // Hash of the machine after K fields from field N, twice.
  Bytes at_n = save_state();
  m.run_fields(4);
  // The two calls give two temporaries, both alive until the end of the statement, so the pointer
  // stays valid. Using the size of one with the data of the other needs saving to be repeatable.
  const uint32_t first = crc32_buffer(save_state().data(), save_state().size());
  Bytes after_first = save_state();
  ASSERT_TRUE(savestate_restore(at_n.data(), at_n.size()));
  m.run_fields(4);
  EXPECT_EQ(save_state(), after_first);
  EXPECT_EQ(crc32_buffer(after_first.data(), after_first.size()), first);
  // The fields did exercise the machine: the voice sounded and HDMA ran.
  Dsp* dsp = g_snes->apu->dsp;
  ASSERT_GT(dsp_ring_fill(dsp), 0u);
  bool sound = false;
  // One nonzero left sample is enough; an all-zero ring would make the comparison of the fields
  // say nothing about sound.
  for (uint32_t i = 0; i < dsp_ring_fill(dsp) && !sound; ++i)
    sound = dsp_ring_peek(dsp, i).left != 0;
  EXPECT_TRUE(sound);
  // Each table pointer must have left the start address that program() wrote for its channel.
  EXPECT_NE(g_snes->dma->channel[0].hdmaTableAdr, 0x1000);
  EXPECT_NE(g_snes->dma->channel[1].hdmaTableAdr, 0x1100);
}

TEST_F(SaveStateTest, DamagedStatesAreRefusedAndTheMachineIsUntouched) {
  Bytes good = save_state();
  Bytes body = body_of(good);
  m.run_fields(2);  // the running machine now differs from the state
  const Bytes before = save_state();

  // The block's tag is followed by its length in little-endian order: 0x60, 0x04, 0x01, 0x00 is
  // 0x00010460, or 66,656. The size case below flips the lowest bit and makes it 66,657.
  const uint8_t ppu_head[8] = {'P', 'P', 'U', '0', 0x60, 0x04, 0x01, 0x00};
  const uint64_t ppu_at = find(body, ppu_head, sizeof ppu_head);
  ASSERT_GT(ppu_at, 0u);
  const uint64_t dsp_at = body_offset_of(&g_snes->apu->dsp->step_core, STATE_DSP_BLOCK_SIZE);
  ASSERT_GT(dsp_at, 0u);
  // The RBRS block ends the body and opens with a four-byte length, so skipping 4 lands on the tag
  // that is compared below.
  const uint64_t rbrs_at = body.size() - rbrs_block_size() + 4;
  uint64_t main_length = 0;
  const void* main_block = savestate_dsp_main_block(g_snes->apu, &main_length);
  // The main block closes with eight bytes of ring counts, and the write count is the first of
  // them.
  g_ring_count_at = body_offset_of(main_block, main_length) + main_length - 8;
  ASSERT_EQ(std::memcmp(body.data() + rbrs_at, "RBRS", 4), 0);

  struct Case {
    const char* name;
    // Gets a copy of the body and the offsets of the three blocks, and damages one thing in it.
    void (*change)(Bytes& b, uint64_t ppu, uint64_t dsp, uint64_t rbrs);
  } cases[] = {
      {"truncated by one byte", [](Bytes& b, uint64_t, uint64_t, uint64_t) { b.pop_back(); }},
      {"magic of another board",
       [](Bytes& b, uint64_t, uint64_t, uint64_t) { std::memcpy(b.data(), "SHP1", 4); }},
      {"version 14", [](Bytes& b, uint64_t, uint64_t, uint64_t) { b[4] = 14; }},
      {"version 16", [](Bytes& b, uint64_t, uint64_t, uint64_t) { b[4] = 16; }},
      {"PPU0 size", [](Bytes& b, uint64_t p, uint64_t, uint64_t) { b[p + 4] ^= 0x01; }},
      {"S-DSP byte 128", [](Bytes& b, uint64_t, uint64_t d, uint64_t) { b[d + 128] = 32; }},
      {"S-DSP byte 230", [](Bytes& b, uint64_t, uint64_t d, uint64_t) { b[d + 230] = 8; }},
      {"S-DSP voice 5 ring", [](Bytes& b, uint64_t, uint64_t d, uint64_t) { b[d + 255 + 220] = 2; }},
      {"S-DSP ring counts", [](Bytes& b, uint64_t, uint64_t, uint64_t) {
         // Byte 3 is the top byte of the little-endian count, so flipping 0x40 shifts the count by
         // 2^30, far from the other one.
         b[g_ring_count_at + 3] ^= 0x40;  // ring_write high byte
       }},
      {"RBRS anchored flag",
       [](Bytes& b, uint64_t, uint64_t, uint64_t r) { b[r + RBRS_OFF_ANCHORED] = 2; }},
      {"RBRS CPU flag",
       [](Bytes& b, uint64_t, uint64_t, uint64_t r) { b[r + RBRS_OFF_CPU + 16] = 3; }},
      {"RBRS version", [](Bytes& b, uint64_t, uint64_t, uint64_t r) { b[r + 4] = 7; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the good body, so a refusal can be put down to its one change. The
    // save after it must equal the one taken before, which shows that nothing was half loaded.
    Bytes bad = body;
    c.change(bad, ppu_at, dsp_at, rbrs_at);
    Bytes sealed = seal(bad);
    EXPECT_FALSE(savestate_restore(sealed.data(), sealed.size()));
    EXPECT_EQ(save_state(), before);
  }
  // The untouched body still loads.
  Bytes resealed = seal(body);
  // The same sealing with no damage must load, or the refusals above could come from seal()
  // itself.
  EXPECT_TRUE(savestate_restore(resealed.data(), resealed.size()));
}

TEST_F(SaveStateTest, TheDryRunCatchesWhatTheTitleDoesNotCheck) {
  // Without the title's validation the S-DSP block is still checked before
  // the APU RAM in front of it is touched.
  ops.state_validate = nullptr;
  // Taken before the next field runs, so a partial load of this body would show up against the
  // later save.
  Bytes body = body_of(save_state());
  const uint64_t dsp_at = body_offset_of(&g_snes->apu->dsp->step_core, STATE_DSP_BLOCK_SIZE);
  m.run_fields(1);
  const Bytes before = save_state();
  // The same byte as in the case with 32 above, this time with no title hook to refuse it first.
  body[dsp_at + 128] = 200;
  Bytes sealed = seal(body);
  EXPECT_FALSE(savestate_restore(sealed.data(), sealed.size()));
  EXPECT_EQ(save_state(), before);
}

TEST_F(SaveStateTest, AStateWhoseExtraPartIsCutLeavesTheMachineUnchanged) {
  // Without the title's validation only reading the extra part finds the
  // cut, after the machine's part was already read.
  ops.state_validate = nullptr;
  Bytes body = body_of(save_state());
  m.run_fields(2);
  const Bytes before = save_state();
  // The three lengths lose the last byte, half the block, and all but its four-byte length prefix.
  for (uint64_t cut : {uint64_t{1}, uint64_t{rbrs_block_size() / 2}, uint64_t{rbrs_block_size() - 4}}) {
    SCOPED_TRACE(cut);
    Bytes bad(body.begin(), body.end() - (std::ptrdiff_t)cut);
    Bytes sealed = seal(bad);
    EXPECT_FALSE(savestate_restore(sealed.data(), sealed.size()));
    EXPECT_EQ(save_state(), before);
  }
  // The uncut body must still load without the title's hook, so the refusals above come from the
  // cut.
  Bytes resealed = seal(body);
  EXPECT_TRUE(savestate_restore(resealed.data(), resealed.size()));
}

// A FIFO or a folder in a slot's place is refused for saving with its
// reason and stays what it was.
TEST_F(SaveStateTest, ASlotThatIsNoRegularFileIsNotSavedOver) {
  // The process id keeps test processes running side by side out of each other's folders.
  const std::string dir = ::testing::TempDir() + "state_save_reasons_" + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  // Opening a FIFO for writing blocks until a reader turns up, so a save that did not look at the
  // file type first would hang here.
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
  const struct {
    const char* name;
    const char* reason;
    bool fifo;
  } cases[] = {{"/fifo", "not a regular file", true}, {"/folder", "a directory", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + c.name;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(savestate_save_file(path.c_str()));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Unable to save state to " + path + ": " + c.reason), std::string::npos) << out;
    struct stat st;
    // lstat looks at the entry itself, so a FIFO or folder replaced by something else under the
    // same name is noticed.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(c.fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode), true);
  }
  std::remove((dir + "/fifo").c_str());
  rmdir((dir + "/folder").c_str());
  rmdir(dir.c_str());
}

TEST_F(SaveStateTest, AStateFileThatCannotBeLoadedSaysWhy) {
  const std::string dir = ::testing::TempDir() + "state_reasons_" + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
  FILE* f = fopen((dir + "/junk").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("not a state", f);
  fclose(f);
  // Nothing runs between this save and the loads, so any difference afterwards comes from a failed
  // load.
  const Bytes before = save_state();
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {{"/missing", "No such file or directory"},
               {"/fifo", "not a regular file"},
               {"/folder", "a directory"},
               {"/junk", "not a save state"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(savestate_load_file((dir + c.name).c_str()));
    // A failed load leaves its reason to be fetched by this call, whereas a failed save prints it
    // to standard output.
    EXPECT_STREQ(savestate_load_file_error(), c.reason);
    EXPECT_EQ(save_state(), before);
  }
  for (const char* n : {"/fifo", "/junk"}) std::remove((dir + n).c_str());
  rmdir((dir + "/folder").c_str());
  rmdir(dir.c_str());
}

// A state file opens with the SHA-256 of the image it was made with: one
// naming another image is refused and changes nothing; the same state
// without the block, as files were written before it, still loads.
TEST_F(SaveStateTest, AStateFileNamesItsImage) {
  const std::string path = ::testing::TempDir() + "savestate_identity_" + std::to_string(getpid()) + ".sav";
  ASSERT_TRUE(savestate_save_file(path.c_str()));
  Bytes file;
  {
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    for (int c; (c = fgetc(f)) != EOF;) file.push_back((uint8_t)c);
    fclose(f);
  }
  ASSERT_GT(file.size(), STATE_IDENTITY_SIZE);
  EXPECT_EQ(std::memcmp(file.data(), "QSIM", 4), 0);
  uint8_t digest[32];
  // The digest covers the romLoaded bytes of the cartridge's image and is stored from byte 8 of
  // the file, behind the tag and four more bytes.
  sha256_buffer(g_snes->cart->rom, g_snes->cart->romLoaded, digest);
  EXPECT_EQ(std::memcmp(file.data() + 8, digest, 32), 0);
  // What follows the identity block is a complete sealed container, the same bytes save_state()
  // gives, so it can be both loaded and compared.
  const Bytes body(file.begin() + STATE_IDENTITY_SIZE, file.end());
  m.run_fields(2);
  const Bytes before = save_state();
  // Overwrites the one test file with the given bytes and loads it; the mode "wb" drops whatever
  // was there.
  auto load = [&](const Bytes& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return savestate_load_file(path.c_str());
  };
  Bytes other = file;
  // Changes one bit in the first digest byte and leaves the state itself intact, so the image
  // check alone can refuse it.
  other[8] ^= 1;
  EXPECT_FALSE(load(other));
  EXPECT_STREQ(savestate_load_file_error(), "a state of another game image");
  EXPECT_EQ(save_state(), before);
  EXPECT_TRUE(load(body)) << savestate_load_file_error();
  EXPECT_EQ(save_state(), body);
  std::remove(path.c_str());
}

TEST_F(SaveStateTest, FilesUpToSixteenMebibytesAreRead) {
  // The padding follows the RBRS block, and validate() would take 0x5A bytes at the end of the
  // body for that block.
  ops.state_validate = nullptr;
  const std::string path = ::testing::TempDir() + "savestate_size_case.sav";
  const uint64_t plain = savestate_serialize(nullptr, 0);
  for (uint64_t extra : {0ull, 1ull}) {
    // plain is measured with no padding, so the sealed state comes out at SAVESTATE_MAX_SIZE
    // exactly, then one byte over. The file is longer still by its identity block, which therefore
    // does not count towards the limit.
    g_pad = SAVESTATE_MAX_SIZE - plain + extra;
    ASSERT_EQ(savestate_serialize(nullptr, 0), SAVESTATE_MAX_SIZE + extra);
    // Saving must work for both sizes; the limit is applied on loading.
    ASSERT_TRUE(savestate_save_file(path.c_str()));
    EXPECT_EQ(savestate_load_file(path.c_str()), extra == 0) << extra;
  }
  std::remove(path.c_str());
}

TEST_F(SaveStateTest, SlotFileIsReplacedWhole) {
  const std::string dir = ::testing::TempDir() + "savestate_slot_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/save1.sav";
  ASSERT_TRUE(savestate_save_file(path.c_str()));
  m.run_fields(1);
  ASSERT_TRUE(savestate_save_file(path.c_str()));
  // The slot's second state. The field run after it makes sure that loading has something to bring
  // back.
  const Bytes expected = save_state();
  m.run_fields(1);
  ASSERT_TRUE(savestate_load_file(path.c_str()));
  EXPECT_EQ(save_state(), expected);
  // Nothing but the slot file is left beside it.
  std::vector<std::string> names;
  // Lists the folder to catch a temporary file left behind by either save.
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  EXPECT_EQ(names, std::vector<std::string>{"save1.sav"});
  std::remove(path.c_str());
  rmdir(dir.c_str());
}

// A state that cannot be written says where and why, and the slot keeps the
// state it had.
TEST_F(SaveStateTest, UnwritableStateSaysWhereAndWhy) {
  const std::string dir = ::testing::TempDir() + "savestate_unwritable_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0755);
  const std::string slot = dir + "/save1.sav";
  ASSERT_TRUE(savestate_save_file(slot.c_str()));
  FILE* f = std::fopen(slot.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Room for 4 MiB, cut down to what was read; the slot file has to be smaller than that for this
  // to be the whole of it.
  Bytes before(1 << 22);
  before.resize(std::fread(before.data(), 1, before.size(), f));
  std::fclose(f);
  // Makes the next state differ from the one in the slot, so a failed save that still replaced the
  // file would be seen.
  m.run_fields(1);

  // Static, so that the lambdas below need no capture and still convert to plain function
  // pointers.
  static int fault_errno;
  AtomicFileCalls no_room = {};
  no_room.fsync_call = [](int) {
    errno = fault_errno;
    return -1;
  };
  AtomicFileCalls short_write = {};
  // Reports that no item was written, which is how fwrite tells of an error.
  short_write.fwrite_call = [](const void*, size_t, size_t, FILE*) -> size_t {
    errno = fault_errno;
    return 0;
  };
  struct Case {
    const char* name;
    std::string path;
    const AtomicFileCalls* calls;
    int err;
  } cases[] = {{"missing folder", dir + "/gone/save1.sav", nullptr, ENOENT},
               {"disk full at the sync", slot, &no_room, ENOSPC},
               {"disk full at the write", slot, &short_write, ENOSPC}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fault_errno = c.err;
    // A null table means no replaced calls, so the missing folder fails with the system's own
    // error.
    atomic_file_calls_set(c.calls);
    testing::internal::CaptureStdout();
    const bool saved = savestate_save_file(c.path.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    // The replacements are taken out before anything is checked, so that a failing assertion
    // cannot leave them to the tests that follow.
    atomic_file_calls_set(nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(out, "Unable to save state to " + c.path + ": " + std::strerror(c.err) + "\n");
    f = std::fopen(slot.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // One byte more than the old file, so a slot that has grown is read as longer and does not
    // compare equal.
    Bytes now(before.size() + 1);
    now.resize(std::fread(now.data(), 1, now.size(), f));
    std::fclose(f);
    EXPECT_EQ(now, before);
  }
  std::remove(slot.c_str());
  rmdir(dir.c_str());
}

TEST_F(SaveStateTest, CountingAndLayout) {
  uint32_t version = 0;
  uint64_t wram_at = 0;
  const uint64_t core = savestate_core_layout(&version, &wram_at);
  EXPECT_EQ(version, 15u);
  ASSERT_GT(core, 131072u);
  Bytes body = body_of(save_state());
  // An eight-byte header, the machine's part and the RBRS block make up the whole body. wram_at
  // counts from the start of the machine's part, hence the 8 added again below.
  ASSERT_EQ(body.size(), 8 + core + rbrs_block_size());
  EXPECT_EQ(std::memcmp(body.data() + 8 + wram_at, g_ram, 131072), 0);
  // The fixed overhead and the snapshot's two coprocessor stamps.
  EXPECT_EQ(savestate_size_bound(), core + 959020 + 16);
  // The E flag is 0 after a save; the layout count keeps it.
  g_snes->cpuRegs->e = 1;
  savestate_core_size(nullptr);
  EXPECT_EQ(g_snes->cpuRegs->e, 1);
  save_state();
  EXPECT_EQ(g_snes->cpuRegs->e, 0);
}

TEST_F(SaveStateTest, SnapshotRestoresTheRuntimeRecordAndKeepsTheEpoch) {
  Bytes snap(savestate_size_bound());
  const uint64_t n = savestate_snapshot(snap.data(), snap.size());
  ASSERT_GT(n, 0u);
  snap.resize(n);
  const CpuState cpu = g_cpu;
  const Bytes state = save_state();
  const int32_t frame = runtime_frame_number();
  m.run_fields(3);
  // Read after the fields and right before the restore, so the two comparisons see the effect of
  // the restores alone.
  const uint64_t epoch = machine_epoch();
  ASSERT_TRUE(savestate_snapshot_restore(snap.data(), snap.size()));
  EXPECT_EQ(machine_epoch(), epoch);
  EXPECT_EQ(runtime_frame_number(), frame);
  EXPECT_EQ(g_cpu.master, cpu.master);
  // This is a host pointer and must still lead to the live work RAM after the record is loaded.
  EXPECT_EQ(g_cpu.wram, g_ram);
  // Everything but the S-DSP output ring, which stays as it was live.
  EXPECT_EQ(without_ring(save_state()), without_ring(state));
  // A file-style restore counts as a timeline change.
  ASSERT_TRUE(savestate_restore(state.data(), state.size()));
  EXPECT_EQ(machine_epoch(), epoch + 1);
  // Damaged tails are refused.
  Bytes bad = snap;
  // The runtime record is the last thing in a snapshot, so this overwrites the first letter of its
  // tag.
  bad[bad.size() - RBRS_RECORD_SIZE] = 'X';
  EXPECT_FALSE(savestate_snapshot_restore(bad.data(), bad.size()));
  // This length has room for the length word and the record and leaves none for a body.
  EXPECT_FALSE(savestate_snapshot_restore(snap.data(), RBRS_RECORD_SIZE + 4));
}

// What the title's hooks see of the two snapshot queries: the room for its
// snapshot extra data while it writes them, and whether the load under way
// keeps the live output ring.
struct SnapshotQueries {
  // The starting values are the opposite of what the test expects, so a hook that is not called
  // makes it fail.
  uint64_t room = UINT64_MAX;
  bool busy_in_extra = true;
  int loads = 0;
  bool keep_in_load = false;
};
SnapshotQueries g_queries;

uint64_t query_extra_write(uint8_t* buffer, uint64_t capacity) {
  g_queries.room = savestate_snapshot_extra_room();
  g_queries.busy_in_extra = savestate_snapshot_busy();
  // Returns how many bytes were written; with too little room it writes nothing and returns 0.
  if (capacity < 4) return 0;
  std::memcpy(buffer, "XTRA", 4);
  return 4;
}
bool query_extra_read(const uint8_t* data, uint64_t length) {
  return length == 4 && std::memcmp(data, "XTRA", 4) == 0;
}
// Notes the state of the load, then hands on to the usual reader, since the RBRS block must still
// be consumed.
void query_read_extra(StateStream* s, uint32_t version) {
  ++g_queries.loads;
  g_queries.keep_in_load = savestate_keep_audio();
  read_extra(s, version);
}

TEST_F(SaveStateTest, SnapshotQueriesReportRoomAndKeptAudio) {
  ops.extra_write = query_extra_write;
  ops.extra_read = query_extra_read;
  ops.state_read_extra = query_read_extra;
  g_queries = SnapshotQueries{};
  EXPECT_EQ(savestate_snapshot_extra_room(), 0u);
  EXPECT_FALSE(savestate_keep_audio());
  const Bytes state = save_state();
  // Four bytes above the bound, for the tag that query_extra_write() adds.
  Bytes snap(savestate_size_bound() + 4);
  const uint64_t n = savestate_snapshot(snap.data(), snap.size());
  ASSERT_GT(n, 0u);
  // The body, the two coprocessor stamps, the extra data, then the length
  // (stamps and extra data) and the record.
  const uint64_t body = n - 4 - 16 - (4 + RBRS_RECORD_SIZE);
  uint32_t stored;
  std::memcpy(&stored, snap.data() + n - (4 + RBRS_RECORD_SIZE), 4);
  EXPECT_EQ(stored, 16u + 4u);
  EXPECT_EQ(std::memcmp(snap.data() + body + 16, "XTRA", 4), 0);
  // The room is what the buffer has left after the body, the 16 bytes of stamps and the closing
  // length and record, which are set aside beforehand.
  EXPECT_EQ(g_queries.room, snap.size() - (4 + RBRS_RECORD_SIZE) - body - 16);
  EXPECT_FALSE(g_queries.busy_in_extra);
  EXPECT_EQ(savestate_snapshot_extra_room(), 0u);
  snap.resize(n);

  ASSERT_TRUE(savestate_snapshot_restore(snap.data(), snap.size()));
  // A load calls the reading hook once, so the count goes to 1 here and to 2 with the plain
  // restore below.
  EXPECT_EQ(g_queries.loads, 1);
  EXPECT_TRUE(g_queries.keep_in_load);
  EXPECT_FALSE(savestate_keep_audio());
  ASSERT_TRUE(savestate_restore(state.data(), state.size()));
  EXPECT_EQ(g_queries.loads, 2);
  EXPECT_FALSE(g_queries.keep_in_load);
  EXPECT_FALSE(savestate_keep_audio());
}

TEST_F(SaveStateTest, QuietSnapshotCarriesSilenceAndKeepsTheLiveRing) {
  Dsp* dsp = g_snes->apu->dsp;
  ASSERT_GT(dsp_ring_fill(dsp), 0u);
  DspRingSnapshot live;
  dsp_ring_save(dsp, &live);
  Bytes loud(savestate_size_bound()), quiet(savestate_size_bound());
  save_state();  // the first save clears the E flag of the register record
  // Both snapshots are taken with no field between them, so the ring's frames are the one thing
  // that may differ.
  loud.resize(savestate_snapshot(loud.data(), loud.size()));
  quiet.resize(savestate_snapshot_quiet(quiet.data(), quiet.size()));
  ASSERT_EQ(loud.size(), quiet.size());
  DspRingSnapshot after;
  dsp_ring_save(dsp, &after);
  EXPECT_EQ(std::memcmp(&live, &after, sizeof live), 0);
  // The bodies differ only in the ring's frames, which are all zero.
  uint64_t length = 0;
  const void* block = savestate_dsp_main_block(g_snes->apu, &length);
  const uint64_t at = GUARD_HEADER_SIZE + body_offset_of(block, length);
  ASSERT_GT(at, GUARD_HEADER_SIZE);
  const uint64_t ring = at + savestate_dsp_ring_offset();
  // Stops short of the eight bytes of counts, which the quiet snapshot keeps as they are.
  const uint64_t frames_end = at + length - 8;
  bool silent = true, loud_has_sound = false;
  for (uint64_t i = ring; i < frames_end; ++i) {
    silent = silent && quiet[i] == 0;
    loud_has_sound = loud_has_sound || loud[i] != 0;
  }
  EXPECT_TRUE(silent);
  EXPECT_TRUE(loud_has_sound);
  // With the loud frames copied in, the quiet snapshot has to match in all the rest of its body.
  std::memcpy(quiet.data() + ring, loud.data() + ring, frames_end - ring);
  // The container's CRC differs with the frames; the bodies are otherwise equal.
  uint64_t payload = 0;
  // The payload's length stands at byte 8 of the container's header. Comparing header and payload
  // leaves out the trailer.
  std::memcpy(&payload, loud.data() + 8, 8);
  EXPECT_EQ(std::memcmp(quiet.data(), loud.data(), GUARD_HEADER_SIZE + payload), 0);

}

TEST_F(SaveStateTest, RuntimeRecordChecks) {
  StateStream s;
  const uint32_t size = rbrs_block_size();
  Bytes block(size);
  state_stream_memory(&s, block.data(), block.size(), true);
  rbrs_block_write(&s);
  ASSERT_FALSE(s.failed);
  ASSERT_TRUE(rbrs_block_validate(block.data(), size));
  struct Case {
    const char* name;
    // Counts from the start of the block, so each offset adds 4 for the length prefix. In the
    // clock cases, setting byte 6 of the CPU clock puts it 2^48 ahead, and setting byte 4 of the
    // beam clock puts that 2^32 ahead.
    uint32_t offset;
    uint8_t value;
  } cases[] = {
      {"work-RAM slot", 4 + RBRS_OFF_CPU + 24, 1},
      {"entry kind", 4 + RBRS_OFF_CPU + 12, 1},
      {"flag D", 4 + RBRS_OFF_CPU + 22, 2},
      {"queue flag", 4 + RBRS_OFF_QUEUE + 16432, 2},
      {"queue depth", 4 + RBRS_OFF_QUEUE + 16389, 0x10},
      {"FastROM", 4 + RBRS_OFF_FASTROM, 2},
      {"bridge running", 4 + RBRS_OFF_BRIDGE_RUNNING, 2},
      {"latch flag 37", 4 + RBRS_OFF_PPU_LATCH + 37, 2},
      {"latch byte 5", 4 + RBRS_OFF_PPU_LATCH + 5, 4},
      {"VRAM increment", 4 + RBRS_OFF_PPU_LATCH + 6, 2},
      {"CPU clock far past the beam", 4 + RBRS_OFF_CPU + 40 + 6, 1},
      {"beam far past the CPU clock", 4 + RBRS_OFF_BEAM_CLOCK + 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = block;
    bad[c.offset] = c.value;
    EXPECT_FALSE(rbrs_block_validate(bad.data(), size));
  }
  // An older 18,576-byte version-6 record reads; validation wants the full one.
  Bytes v6(4 + RBRS_RECORD_SIZE_V6);
  const uint32_t len6 = RBRS_RECORD_SIZE_V6;
  std::memcpy(v6.data(), &len6, 4);
  std::memcpy(v6.data() + 4, block.data() + 4, RBRS_RECORD_SIZE_V6);
  // Four bytes of length and four of tag come first, so byte 8 is the low byte of the version.
  v6[8] = 6;
  state_stream_memory(&s, v6.data(), v6.size(), false);
  rbrs_block_read(&s);
  EXPECT_FALSE(s.failed);
  EXPECT_FALSE(rbrs_block_validate(v6.data(), v6.size()));
  rbrs_block_commit();
  Bytes wrong_len = block;
  // Changes the length by 4, so it no longer names a known record size and the read must fail.
  wrong_len[0] ^= 4;
  state_stream_memory(&s, wrong_len.data(), wrong_len.size(), false);
  rbrs_block_read(&s);
  EXPECT_TRUE(s.failed);
}

TEST_F(SaveStateTest, MinimumVersionAndGateRefuse) {
  Bytes a = save_state();
  ops.min_state_version = 16;
  EXPECT_FALSE(savestate_restore(a.data(), a.size()));
  // Lifted again, so that the refusals below come from the gate and not from the version, 15
  // against a minimum of 16.
  ops.min_state_version = 0;
  ops.state_gate = [](const void*, uint64_t) { return false; };
  // A closed gate stops saving too, and already the size query answers 0. The state used here was
  // made before it closed.
  EXPECT_EQ(savestate_serialize(nullptr, 0), 0u);
  EXPECT_FALSE(savestate_restore(a.data(), a.size()));
}

}  // namespace
