// The S-DD1 chip on its own: registers, bank mapping, the DMA and CPU
// streams, the save state and the trace switches (in child processes).
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/coproc/sdd1/sdd1.h"
#include "runtime/coproc/sdd1/sdd1_decoder.h"
#include "runtime/state/state_stream.h"
#include "tests/runtime/coproc/coproc_child.h"
#include "tests/runtime/coproc/sdd1_encoder.h"

namespace {

// Drives the chip's C interface directly and compares the bytes its DMA and CPU streams deliver
// with the plain data that was encoded. A Chip holds the ROM, the plain data, its encoded form and
// the chip object, so a test only has to pick a channel, open the masks and read. The save-state
// tests pass a stream's progress from one Chip to another. The trace tests rerun one Sdd1Child
// body in a child process and search its stderr, and those bodies skip themselves in an ordinary
// run.
constexpr uint32_t kRom = 0x200000;

// Both bytes of a tile row get the same value, $F0 or $0F, and the second loop disturbs every 13th
// byte so the data is not purely regular. Byte 13 is in tile 0, row 6: 30 % 7 = 2 gives $F0, and
// the XOR with 13 >> 3 = 1 makes it $F1.
std::vector<uint8_t> tile_data(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = (uint8_t)(((i / 32) * 37 + (i % 32) / 2 * 5) % 7 < 3 ? 0xF0 : 0x0F);
  for (size_t i = 0; i < n; i += 13) v[i] ^= (uint8_t)(i >> 3);
  return v;
}

// A 2 MiB ROM with an encoded block at $108000 ($D0:8000 with the reset
// bank registers) and a byte pattern elsewhere.
struct Chip {
  std::vector<uint8_t> rom, data, stream;
  // Owned by the Chip: made in the constructor and destroyed with it. Tests also look through it
  // at the stream fields directly.
  Sdd1* p;
  explicit Chip(size_t n = 4096) : rom(kRom), data(tile_data(n)) {
    // Adding the bank number makes equal offsets in different banks differ, so a wrong mapping
    // shows up: offset $001234 holds $6C and $101234 holds $7C.
    for (uint32_t i = 0; i < kRom; ++i) rom[i] = (uint8_t)(i * 7 + (i >> 16));
    // Header $10 means bit-plane type $00 with context info $10.
    stream = sdd1_encode(data, 0x10);
    std::memcpy(rom.data() + 0x108000, stream.data(), stream.size());
    p = sdd1_create(rom.data(), kRom, nullptr, 0);
    sdd1_reset(p);
  }
  ~Chip() { sdd1_destroy(p); }
  // Plays the CPU's writes to the channel's source and size registers, low byte first. snoop(1,
  // 0xD08000, 4096) sends $00, $80, $D0 to $4312-$4314 and $00, $10 to $4315-$4316.
  void snoop(int ch, uint32_t src, uint16_t size) {
    const uint16_t base = (uint16_t)(0x4300 + ch * 16);
    sdd1_snoop_dma_register(p, base + 2, (uint8_t)src);
    sdd1_snoop_dma_register(p, base + 3, (uint8_t)(src >> 8));
    sdd1_snoop_dma_register(p, base + 4, (uint8_t)(src >> 16));
    sdd1_snoop_dma_register(p, base + 5, (uint8_t)size);
    sdd1_snoop_dma_register(p, base + 6, (uint8_t)(size >> 8));
  }
  // Bit n of each mask stands for channel n, and a stream needs its bit in both. A finished stream
  // clears its bit in $4801, so this must be called again before the channel can be used once
  // more.
  void enable(uint8_t m4800, uint8_t m4801) {
    sdd1_write(p, 0x4800, m4800);
    sdd1_write(p, 0x4801, m4801);
  }
  // What a plain read of $C0-$FF gives: the CPU stream first.
  uint8_t cpu(uint32_t a) {
    uint8_t v;
    // The plain ROM read happens only when no stream claims the address; v is not used in that
    // case.
    return sdd1_cpu_read(p, a, &v) ? v : sdd1_mmc_read(p, a);
  }
};

TEST(Sdd1, NullObjectIsHarmless) {
  uint8_t v = 9;
  sdd1_reset(nullptr);
  sdd1_write(nullptr, 0x4800, 1);
  EXPECT_EQ(sdd1_read_register(nullptr, 0x4800), 0);
  // Unmapped is -1 because 0 is a valid ROM offset.
  EXPECT_EQ(sdd1_map(nullptr, 0xC00000), -1);
  EXPECT_EQ(sdd1_lorom_offset(nullptr, 0, 0x8000), -1);
  EXPECT_FALSE(sdd1_cpu_read(nullptr, 0xC08000, &v));
  EXPECT_FALSE(sdd1_dma_active(nullptr, 0));
  EXPECT_EQ(sdd1_dma_decompress(nullptr, 0), 0);
  sdd1_destroy(nullptr);
}

TEST(Sdd1, RegistersAndResetMapping) {
  Chip c;
  // Reset puts 0, 1, 2, 3 in the four bank registers, which makes $C0-$FF a straight view of the
  // first 4 MiB.
  for (uint16_t a = 0x4804; a <= 0x4807; ++a) EXPECT_EQ(sdd1_read_register(c.p, a), a - 0x4804);
  sdd1_write(c.p, 0x4800, 0x12);
  sdd1_write(c.p, 0x4801, 0x34);
  sdd1_write(c.p, 0x4802, 0x56);
  sdd1_write(c.p, 0x4808, 0x77);  // bit 3 set: ignored
  sdd1_write(c.p, 0x480C, 0x77);
  // If the chip ignored address bit 3, the writes to $4808 and $480C would have landed in $4800
  // and $4804, and these reads would give $77.
  EXPECT_EQ(sdd1_read_register(c.p, 0x4800), 0x12);
  EXPECT_EQ(sdd1_read_register(c.p, 0x4801), 0x34);
  EXPECT_EQ(sdd1_read_register(c.p, 0x4802), 0);
  EXPECT_EQ(sdd1_read_register(c.p, 0x4804), 0);
  sdd1_write(c.p, 0x4804, 0xFF);
  // Only bit 7 and the low four bits of a bank register are kept.
  EXPECT_EQ(sdd1_read_register(c.p, 0x4804), 0x8F);
  EXPECT_EQ(sdd1_map(c.p, 0xC01234), -1);  // $F01234 is beyond 2 MiB
  EXPECT_EQ(sdd1_mmc_read(c.p, 0xCF1234), 0);
  EXPECT_EQ(sdd1_map(c.p, 0xD01234), 0x101234);
  // The low bits choose the 1 MiB bank that appears at $C0-$CF: 1 puts $C01234 at $100000 +
  // $01234.
  sdd1_write(c.p, 0x4804, 0x01);
  EXPECT_EQ(sdd1_map(c.p, 0xC01234), 0x101234);
  EXPECT_EQ(sdd1_mmc_read(c.p, 0xC01234), c.rom[0x101234]);
  sdd1_reset(c.p);
  // With the reset banks the offset is the low 22 bits. $D12345 gives $112345, while $EABCDE gives
  // $2ABCDE, past the end of this ROM, hence -1.
  for (uint32_t a : {0xC00000u, 0xD12345u, 0xEABCDEu, 0xFFFFFFu})
    EXPECT_EQ(sdd1_map(c.p, a), (a & 0x3FFFFF) < kRom ? (int64_t)(a & 0x3FFFFF) : -1) << std::hex << a;
  EXPECT_EQ(sdd1_read_register(c.p, 0x4800), 0);
}

TEST(Sdd1, LoRomOffset) {
  Chip c;
  // Each LoROM bank holds 32 KiB: $21 * $8000 = $108000. Bank $A1 reaches the same data, as bit 7
  // of the bank does not count here.
  EXPECT_EQ(sdd1_lorom_offset(c.p, 0x21, 0x8000), 0x108000);
  EXPECT_EQ(sdd1_lorom_offset(c.p, 0xA1, 0x9234), 0x109234);
  EXPECT_EQ(sdd1_lorom_offset(c.p, 0x40, 0x8000), -1);
  EXPECT_EQ(sdd1_lorom_offset(c.p, 0x00, 0x7FFF), -1);
  // Bit 7 of $4805 folds bank $21 down by 1 MiB, from $108000 to $008000. Bank $A1 obeys $4807
  // instead, so the two halves are checked one at a time.
  sdd1_write(c.p, 0x4805, 0x81);
  EXPECT_EQ(sdd1_lorom_offset(c.p, 0x21, 0x8000), 0x008000);
  EXPECT_EQ(sdd1_lorom_offset(c.p, 0xA1, 0x8000), 0x108000);  // $4807 still clear
  sdd1_write(c.p, 0x4807, 0x83);
  EXPECT_EQ(sdd1_lorom_offset(c.p, 0xA1, 0x8000), 0x008000);
  EXPECT_EQ(sdd1_lorom_offset(c.p, 0x1F, 0xFFFF), 0x0FFFFF);
}

TEST(Sdd1, DmaStream) {
  Chip c;
  c.enable(0x00, 0x01);  // requested but not allowed
  sdd1_dma_start(c.p, 0, 0xD08000, 4096);
  EXPECT_FALSE(sdd1_dma_active(c.p, 0));
  c.enable(0x01, 0x01);
  // A size of 0 stands for 65,536 bytes, as in the console's DMA registers.
  sdd1_dma_start(c.p, 0, 0xD08000, 0);
  EXPECT_TRUE(sdd1_dma_active(c.p, 0));
  EXPECT_EQ(c.p->dma[0].remaining, 65536u);
  EXPECT_EQ(c.p->dma[0].buffer, nullptr);  // decoded on the first request
  EXPECT_EQ(sdd1_dma_source(c.p, 0), 0xD08000u);
  // Starting the channel again replaces the 65,536-byte transfer, of which nothing was read.
  sdd1_dma_start(c.p, 0, 0xD08000, 4096);
  for (size_t i = 0; i < 4096; ++i) ASSERT_EQ(sdd1_dma_decompress(c.p, 0), c.data[i]) << i;
  EXPECT_FALSE(sdd1_dma_active(c.p, 0));
  // The last byte ends the stream and clears its request bit; a further request yields 0.
  EXPECT_EQ(sdd1_read_register(c.p, 0x4801), 0);
  EXPECT_EQ(sdd1_dma_decompress(c.p, 0), 0);
}

void* no_memory(size_t) { return nullptr; }

TEST(Sdd1, DmaStreamFailedAllocationDisarms) {
  Chip c;
  // Two channels are open so the last check can show that a failure on channel 1 clears bit 1 and
  // leaves bit 0.
  c.enable(0x03, 0x03);
  sdd1_dma_start(c.p, 1, 0xD08000, 16);
  // The allocator can be swapped after the start because the buffer is only taken on the first
  // request. The setter takes no chip, so it must be put back before other streams allocate.
  sdd1_set_allocator(no_memory);
  EXPECT_EQ(sdd1_dma_decompress(c.p, 1), 0);
  sdd1_set_allocator(nullptr);
  EXPECT_FALSE(sdd1_dma_active(c.p, 1));
  EXPECT_EQ(sdd1_read_register(c.p, 0x4801), 0x01);
}

TEST(Sdd1, CpuStream) {
  Chip c;
  c.snoop(1, 0xD08000, 4096);
  c.enable(0x02, 0x02);
  for (size_t i = 0; i < 16; ++i) {
    ASSERT_EQ(c.cpu(0xD08000), c.data[i]) << i;
    // A read elsewhere in between must return plain ROM and must not advance the stream, which
    // moves on only when its own source address is read.
    ASSERT_EQ(c.cpu(0xC01000), c.rom[0x001000]);
  }
  for (size_t i = 16; i < 4096; ++i) ASSERT_EQ(c.cpu(0xD08000), c.data[i]) << i;
  EXPECT_EQ(sdd1_read_register(c.p, 0x4801), 0);
  // With the stream used up, the same address shows the raw ROM again, here the first byte of the
  // encoded block.
  EXPECT_EQ(c.cpu(0xD08000), c.rom[0x108000]);
}

TEST(Sdd1, DroppingTheChannelFreesTheCpuBuffer) {
  Chip c;
  c.snoop(2, 0xD08000, 100);
  c.enable(0x04, 0x04);
  EXPECT_EQ(c.cpu(0xD08000), c.data[0]);
  ASSERT_NE(c.p->cpu[2].buffer, nullptr);
  // Clearing the request bit in mid-stream, after one of 100 bytes, must release the buffer that
  // the first read allocated.
  sdd1_write(c.p, 0x4801, 0x00);
  EXPECT_EQ(c.p->cpu[2].buffer, nullptr);
  EXPECT_EQ(c.p->cpu[2].enabled, 0);
}

TEST(Sdd1, WholeBlockDecodersReportWhatTheyDecoded) {
  Chip c(65536);
  std::vector<uint8_t> out(65536);
  // A full 64 KiB request reports 65,535 bytes, so the comparison below stops one byte short of
  // the block.
  EXPECT_EQ(sdd1_decompress_at(c.p, 0xD08000, 65536, out.data(), 65536), 65535u);
  EXPECT_EQ(std::memcmp(out.data(), c.data.data(), 65535), 0);
  EXPECT_EQ(sdd1_decompress_rom(c.p, 0xD08000, 65536, out.data(), 65536), 65535u);
  // The output capacity wins over the requested size: 100 bytes asked for, room for 10, 10
  // reported.
  EXPECT_EQ(sdd1_decompress_at(c.p, 0xD08000, 100, out.data(), 10), 10u);
}

// Serialises twice: the first pass has no buffer and only advances the position, which gives the
// size for the second pass. The state must not change between the two.
std::vector<uint8_t> save(Sdd1* p) {
  StateStream s;
  state_stream_memory(&s, nullptr, 0, true);
  sdd1_serialize(p, &s);
  std::vector<uint8_t> buf(s.position);
  state_stream_memory(&s, buf.data(), buf.size(), true);
  sdd1_serialize(p, &s);
  return buf;
}

// The final false selects loading, so the buffer is only read despite the cast. A failed ASSERT
// here leaves this helper but not the calling test.
void load(Sdd1* p, const std::vector<uint8_t>& buf) {
  StateStream s;
  state_stream_memory(&s, const_cast<uint8_t*>(buf.data()), buf.size(), false);
  sdd1_serialize(p, &s);
  ASSERT_FALSE(s.failed);
}

TEST(Sdd1, StateBytesInOrder) {
  Chip c;
  c.enable(0x81, 0x81);
  sdd1_write(c.p, 0x4806, 0x05);
  sdd1_dma_start(c.p, 7, 0xC12345, 0x20);
  c.snoop(3, 0xABCDEF, 0x1234);
  const auto b = save(c.p);
  // 6 + 112 + 88 + 32 = 238 bytes: six registers, then three tables with one entry for each of the
  // eight channels.
  ASSERT_EQ(b.size(), 6u + 8 * 14 + 8 * 11 + 8 * 4);
  EXPECT_EQ(b[0], 0x81);
  EXPECT_EQ(b[1], 0x81);
  EXPECT_EQ(b[2], 0x00);
  EXPECT_EQ(b[3], 0x01);
  EXPECT_EQ(b[4], 0x05);
  EXPECT_EQ(b[5], 0x03);
  const uint8_t* ch7 = &b[6 + 7 * 14];
  // One active byte, the source twice as four little-endian bytes, the 32-bit count $20 and a
  // closing zero.
  const uint8_t expect7[14] = {1, 0x45, 0x23, 0xC1, 0, 0x45, 0x23, 0xC1, 0, 0x20, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(ch7, expect7, 14), 0);
  const uint8_t* cpu3 = &b[6 + 8 * 14 + 3 * 11];
  // The snooped source takes four bytes and the size two; the other five are zero because nothing
  // was read from this channel.
  const uint8_t expect3[11] = {0xEF, 0xCD, 0xAB, 0, 0x34, 0x12, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(cpu3, expect3, 11), 0);
}

// The 238-byte state has no room for decoded data, so the restored chip must decode again from its
// ROM. That works here because both Chips build identical ROMs.
TEST(Sdd1, RestoredStateContinuesBothStreams) {
  Chip a;
  a.snoop(1, 0xD08000, 4096);
  a.enable(0x03, 0x03);
  sdd1_dma_start(a.p, 0, 0xD08000, 4096);
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(a.cpu(0xD08000), a.data[i]);
  for (size_t i = 0; i < 300; ++i) ASSERT_EQ(sdd1_dma_decompress(a.p, 0), a.data[i]);
  const auto state = save(a.p);

  Chip b;  // its streams are elsewhere
  b.snoop(1, 0xD08000, 4096);
  b.enable(0x02, 0x02);
  for (size_t i = 0; i < 7; ++i) b.cpu(0xD08000);
  // A validating pass leaves the live object as it is.
  StateStream v;
  state_stream_validate(&v, state.data(), state.size(), nullptr);
  sdd1_serialize(b.p, &v);
  // Position 7 comes from b's own reads; taking over a's state would have moved it to 100.
  EXPECT_EQ(b.p->cpu[1].position, 7u);
  load(b.p, state);
  for (size_t i = 100; i < 4096; ++i) ASSERT_EQ(b.cpu(0xD08000), b.data[i]) << i;
  for (size_t i = 300; i < 4096; ++i) ASSERT_EQ(sdd1_dma_decompress(b.p, 0), b.data[i]) << i;
  EXPECT_EQ(sdd1_read_register(b.p, 0x4801), 0);
}

// The trace switches are read once per process: each trace test runs a
// body below in a fresh process with the switch set.
std::string child_stderr(const char* name, const char* value, const char* body) {
  return rerun_test(std::string("Sdd1Child.") + body, name, value).err;
}

bool in_child() { return in_coproc_child(); }

TEST(Sdd1Child, Streams) {
  if (!in_child()) GTEST_SKIP() << "run by TracesStopAtTheirLimits";
  Chip c(4);
  // Each loop runs past the limit its trace is held to (40 writes against 30 lines), so the parent
  // can see the output stop.
  for (int i = 0; i < 40; ++i) sdd1_write(c.p, 0x4800, 0);
  for (int i = 0; i < 40; ++i) sdd1_snoop_dma_register(c.p, 0x4312, 0x80);
  c.snoop(1, 0xD08000, 4);
  c.enable(0x03, 0x03);
  // $C00000 is not the snooped source, so these reads fall through to plain ROM. Thirty exceed the
  // 20 CPU-read lines but stay under the 50 MMC lines, leaving room for the first read of $D08000.
  for (int i = 0; i < 30; ++i) c.cpu(0xC00000);
  for (int i = 0; i < 12; ++i) {
    // Needed in every round, as both four-byte streams clear their request bits when they end.
    c.enable(0x03, 0x03);
    c.snoop(1, 0xD08000, 4);
    for (int k = 0; k < 4; ++k) c.cpu(0xD08000);
    sdd1_dma_start(c.p, 0, 0xD08000, 4);
    for (int k = 0; k < 4; ++k) sdd1_dma_decompress(c.p, 0);
    uint8_t out[4];
    sdd1_decompress_buffer(out, c.stream.data(), 4);
  }
}

TEST(Sdd1Child, TwoByteBlock) {
  if (!in_child()) GTEST_SKIP() << "run by DecoderBitLinesForATwoByteBlock";
  const uint8_t in[4] = {0x00, 0x00, 0x00, 0x00};
  uint8_t out[2];
  sdd1_decompress_buffer(out, in, 2);
}

TEST(Sdd1Child, MmcMap) {
  if (!in_child()) GTEST_SKIP() << "run by MmcMapOnlyForItsThreePages";
  Chip c(4);
  for (uint32_t a : {0xC2D010u, 0xCA6FFFu, 0xC20000u, 0xC21000u, 0xC2C000u, 0xD00000u}) sdd1_map(c.p, a);
}

// The search resumes one character after each hit. Callers pass the tag with its bracket and
// space, so "[SDD1_DECOMP] " does not also count "[SDD1_DECOMP_TEST] ".
size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(Sdd1, TracesStopAtTheirLimits) {
  const std::string err = child_stderr("QUILLON_SDD1_DEBUG", "", "Streams");
  EXPECT_EQ(count(err, "[SDD1_WRITE] "), 30u);
  EXPECT_EQ(count(err, "[SDD1_CH_WRITE] "), 30u);
  EXPECT_EQ(count(err, "[SDD1_CPU_READ] "), 20u);
  EXPECT_EQ(count(err, "[SDD1_CPU_DECOMP] "), 10u);
  EXPECT_EQ(count(err, "[SDD1_DECOMP] "), 10u);
  EXPECT_EQ(count(err, "[SDD1_DECOMP_TEST] "), 10u);
  EXPECT_EQ(count(err, "[SDD1_MMC_READ] "), 50u);
  EXPECT_NE(err.find("[SDD1_WRITE] $4800=$00 (raw=$4800)\n"), std::string::npos);
  EXPECT_NE(err.find("[SDD1_CH_WRITE] ch1 $4312=$80\n"), std::string::npos);
  EXPECT_NE(err.find("[SDD1_CPU_READ] addr=C00000 en=$03 r4800=$03 r4801=$03\n"), std::string::npos);
  char line[128];
  // The data is deterministic, so a Chip built here holds the child's bytes: F0 F0 0F 0F. Only
  // four are printed after first16 because the block is that short.
  Chip ref(4);
  std::snprintf(line, sizeof line, "[SDD1_CPU_DECOMP] ch1 addr=D08000 size=4 first16: %02X %02X %02X %02X \n",
                ref.data[0], ref.data[1], ref.data[2], ref.data[3]);
  EXPECT_NE(err.find(line), std::string::npos) << err.substr(0, 2000);
  std::snprintf(line, sizeof line, "[SDD1_DECOMP] ch0 src=D08000 size=4 decomp=4 first16: %02X %02X %02X %02X \n",
                ref.data[0], ref.data[1], ref.data[2], ref.data[3]);
  EXPECT_NE(err.find(line), std::string::npos);
  std::snprintf(line, sizeof line, "[SDD1_DECOMP_TEST] len=4 first16: %02X %02X %02X %02X \n", ref.data[0],
                ref.data[1], ref.data[2], ref.data[3]);
  EXPECT_NE(err.find(line), std::string::npos);
  std::snprintf(line, sizeof line,
                "[SDD1_MMC_READ] addr24=D08000 -> linear_off=108000 rom_size=2097152 byte=%02X (r4804=00 "
                "r4805=01 r4806=02 r4807=03)\n",
                ref.stream[0]);
  EXPECT_NE(err.find(line), std::string::npos);
}

TEST(Sdd1, DecoderBitLinesForATwoByteBlock) {
  const std::string err = child_stderr("QUILLON_SDD1_DEBUG", "1", "TwoByteBlock");
  // Two output bytes are 16 bits, and each bit passes once through all three traced stages.
  EXPECT_EQ(count(err, "[SDD1_CM] "), 16u);
  EXPECT_EQ(count(err, "[SDD1_PEM] "), 16u);
  EXPECT_EQ(count(err, "[SDD1_BG_PRE] "), 16u);
  EXPECT_NE(err.find("[SDD1_BG_PRE] code_num=0 MPScount(BEFORE)=0 LPSind(BEFORE)=0 will_call_getRunCount=1\n"),
            std::string::npos);
  EXPECT_NE(err.find("[SDD1_GCR_DEBUG] byte_ptr=0 byte0=00 bit_count=5 code_len=0 codeword_partial=00\n"),
            std::string::npos);
  EXPECT_NE(err.find("[SDD1_GCR] byte0=00 bit_count=5 code_len=0 codeword=00\n"), std::string::npos);
  // The codeword describes a run of one MPS with no LPS after it, so the very first bit already
  // ends its run, as the next check expects.
  EXPECT_NE(err.find("[SDD1_GRC] code_num=0 codeword=00 -> LPSind=0 MPScount=1\n"), std::string::npos);
  EXPECT_NE(err.find("[SDD1_PEM] context=0 currStatus=0 code_num=0 currentMPS=0 bit=0 endOfRun=1\n"),
            std::string::npos);
  EXPECT_NE(err.find("[SDD1_CM] bitplane_type=00 contextBitsInfo=00 bit_number=0 currBitplane=0 currContext=0 "
                     "-> bit=0\n"),
            std::string::npos);
}

TEST(Sdd1, MmcMapOnlyForItsThreePages) {
  const std::string err = child_stderr("QUILLON_MMC_MAP", "1", "MmcMap");
  // Three of the child's six lookups lie in traced pages. For $C2D010 the bank register $4804 is
  // 0, so the offset is $02D010.
  EXPECT_EQ(count(err, "[MMC_MAP] "), 3u) << err;
  EXPECT_NE(err.find("[MMC_MAP] addr24=C2D010 off=02D010 p4=00 p5=01 p6=02 p7=03\n"), std::string::npos);
  EXPECT_EQ(child_stderr("QUILLON_MMC_MAP", "0", "MmcMap").find("[MMC_MAP]"), std::string::npos);
}

}  // namespace
