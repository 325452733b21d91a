// Differential runs of every function of $00:9800-$9FFF and $00:A000-$A7FF
// through the harness (tests/game/harness.h): interpreted only against
// native, under the bridge's bounce owner with a deadline at every native
// boundary, and called directly without an owner.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/exec/contract/bus.h"
#include "runtime/exec/console_link.h"
#include "tests/game/harness.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace {

using namespace harness;

// Lays out the decoder's direct-page state from D + $17: script pointer, output pointer and, at D
// + $1D, the word $2400 that is exclusive-ored into an output byte, so $85 comes out as $2485. The
// ROM bytes are length-prefixed strings of 3, 5 and 2 bytes; $32 skips two of them ($BA35 + 4 + 6)
// to the length at $03:BA3F.
void decoder_state(uint8_t byte, uint16_t d) {
  g_cpu.d = d;
  uint16_t p = (uint16_t)(d + 0x17);
  g_ram[p] = 0x00, g_ram[p + 1] = 0x20, g_ram[p + 2] = 0x7E;  // script at $7E:2000
  g_ram[p + 3] = 0x00, g_ram[p + 4] = 0x10, g_ram[p + 5] = 0x7F;  // output at $7F:1000
  g_ram[p + 6] = 0x00, g_ram[p + 7] = 0x24;
  g_ram[0x2000] = byte;
  set_rom(0x03BA35, {3, 1, 2, 3, 5, 1, 2, 3, 4, 5, 2, 7, 8});
}

// Each tier line changes the scenario pushed last, so it must stay directly behind its push_back.
// The value is the PC where native code hands over to the interpreter; -1 means that it runs to
// its return.
std::vector<Scenario> scenarios() {
  std::vector<Scenario> s;
  // The copy runs from offset $3E down to 0. With Y eight below X, the stores overwrite source
  // words before they are loaded, so the result depends on that order.
  s.push_back({"copy 9891", 0x009891, false, 0x00, [] { fill(0x1000, 0x80, 1); set_regs(0, 0x1008, 0x1000); }});
  s.back().tier = -1;
  // This entry lies 32 three-byte instructions into the copy and moves only offsets $1E to 0. Y
  // above X is the overlap that a descending copy survives.
  s.push_back({"copy 98F1", 0x0098F1, false, 0x00, [] { fill(0x1000, 0x80, 2); set_regs(0, 0x1000, 0x1010); }});
  s.push_back({"copy straddle", 0x009891, false, 0x00, [] { fill(0xFFC0, 0x80, 3); set_regs(0, 0xFFFF, 0x0000); }});
  // Each store takes three bytes, so the step visits all 32 stores and finally the lone RTS at
  // $9A1D.
  for (uint32_t e = 0x99BD; e <= 0x9A1D; e += 3)
    s.push_back({"chain", e, false, 0x00, [] { set_regs(0xA55A, 0, 0x1000); }});
  // Fifteen stores are skipped, so offsets $20 to 0 remain; with 8-bit A only $C3 goes to the even
  // ones.
  s.push_back({"chain 99EA M1", 0x0099EA, false, 0x20, [] { fill(0x1000, 0x40, 4); set_regs(0x12C3, 0, 0x1000); }});
  // The first eight stores land at $6000 and above; the ninth, $5FD0 + $2E = $5FFE, falls in the
  // I/O window.
  s.push_back({"chain io", 0x0099BD, false, 0x00, [] { g_cpu.db = 0; set_regs(0x1234, 0, 0x5FD0); }});
  s.back().tier = 0x0099D5;
  s.push_back({"fill 0", 0x009998, false, 0x00, [] { set_regs(0x0000, 0xABCD, 0x1000); }});
  s.back().tier = 0x0099BA;
  // One $40-byte pass runs, and the remaining 6 are still in X at the handover.
  s.push_back({"fill 46", 0x009998, false, 0x00, [] { set_regs(0x0046, 0xABCD, 0x1000); }});
  s.push_back({"fill long", 0x009994, true, 0x00, [] { g_cpu.db = 0x7F; set_regs(0x00C0, 0x4000, 0x001E); }});
  // The selector is doubled into a table offset: 5 gives $0A, hence the word at $03:D5E5 + $0A.
  s.push_back({"select", 0x009B8A, false, 0x00, [] { g_ram[0x20] = 5; set_rom(0x03D5EF, {0x34, 0x12}); }});
  s.push_back({"select d", 0x009B8A, false, 0x00, [] { g_cpu.d = 0x0010; g_ram[0x30] = 2; }});
  // DP $19 would be at $2000, so the handover comes before anything is written.
  s.push_back({"select tier", 0x009B8A, false, 0x00, [] { g_cpu.d = 0x1FE7; }});
  s.back().tier = 0x009B8E;
  s.push_back({"empty", 0x009CEF, false, 0x00, [] {}});
  s.push_back({"save", 0x009CF0, false, 0x00, [] { set_regs(0x1234, 0x5678, 0x9ABC); g_ram[0x3367] = 0x44; }});
  s.back().tier = 0x009D03;
  s.push_back({"decode out", 0x009DBD, false, 0x00, [] { decoder_state(0x85, 0); }});
  s.push_back({"decode out d", 0x009DBD, false, 0x00, [] { decoder_state(0x85, 0x1F10); }});
  s.back().tier = -1;
  // $2F is the highest command byte; $30 below already selects string 0.
  s.push_back({"decode command", 0x009DBD, false, 0x00, [] { decoder_state(0x2F, 0); }});
  s.back().tier = 0x009DD9;
  s.push_back({"decode string", 0x009DBD, false, 0x00, [] { decoder_state(0x32, 0); }});
  s.push_back({"decode string 0", 0x009DBD, false, 0x00, [] { decoder_state(0x30, 0); }});
  // Guards on both sides of their thresholds.
  s.push_back({"copy x FFC1", 0x009891, false, 0x00, [] { fill(0xFFC0, 0x80, 5); set_regs(0, 0xFFC1, 0x1000); }});
  s.back().tier = 0x009891;
  // $FFC2 + $3E carries exactly to the next bank's first byte, so no word spans the boundary,
  // while $FFC1 puts the first word across it.
  s.push_back({"copy x FFC2", 0x009891, false, 0x00, [] { fill(0xFFC0, 0x80, 6); set_regs(0, 0xFFC2, 0x1000); }});
  s.back().tier = -1;
  s.push_back({"copy db 0 x 1FC1", 0x009891, false, 0x00, [] { g_cpu.db = 0; fill(0x1F80, 0x80, 7); set_regs(0, 0x1FC1, 0x1000); }});
  s.back().tier = 0x009891;
  s.push_back({"copy db 0 x 1FC0", 0x009891, false, 0x00, [] { g_cpu.db = 0; fill(0x1F80, 0x80, 8); set_regs(0, 0x1FC0, 0x1000); }});
  s.back().tier = -1;
  // The load succeeds and only the store to $20C2 + $3E = $2100 is refused, hence a tier one
  // instruction in.
  s.push_back({"copy db 0 y 20C2", 0x009891, false, 0x00, [] { g_cpu.db = 0; fill(0, 0x40, 9); set_regs(0, 0, 0x20C2); }});
  s.back().tier = 0x009894;
  s.push_back({"chain db 0 y 1FC1", 0x0099BD, false, 0x00, [] { g_cpu.db = 0; set_regs(0x2468, 0, 0x1FC1); }});
  s.back().tier = 0x0099BD;
  s.push_back({"chain db 0 y 1FC0", 0x0099BD, false, 0x00, [] { g_cpu.db = 0; set_regs(0x2468, 0, 0x1FC0); }});
  s.back().tier = -1;
  // $1FDF + $20 = $1FFF: a byte store still fits below $2000, whereas the word store of the next
  // scenario does not.
  s.push_back({"chain 99EA M1 db 0 y 1FDF", 0x0099EA, false, 0x20, [] { g_cpu.db = 0; set_regs(0x13C5, 0, 0x1FDF); }});
  s.back().tier = -1;
  s.push_back({"chain 99EA M0 db 0 y 1FDF", 0x0099EA, false, 0x00, [] { g_cpu.db = 0; set_regs(0x13C5, 0, 0x1FDF); }});
  s.back().tier = 0x0099EA;
  // Y wraps from $FFE0 to $0020 after the first pass, and the carry then makes the next step $41,
  // so the third pass starts at $0061.
  s.push_back({"fill wrap", 0x009998, false, 0x00, [] { set_regs(0x00C0, 0x5A5A, 0xFFE0); }});
  s.push_back({"chain y FFC1", 0x0099BD, false, 0x00, [] { set_regs(0x7531, 0, 0xFFC1); }});
  s.back().tier = 0x0099BD;
  // The first word lies wholly in the next bank; the second, at $FFC3 + $3C = $FFFF, spans the
  // two.
  s.push_back({"chain y FFC3", 0x0099BD, false, 0x00, [] { set_regs(0x7531, 0, 0xFFC3); }});
  s.back().tier = 0x0099C0;
  s.push_back({"select d 1FE6", 0x009B8A, false, 0x00, [] { g_cpu.d = 0x1FE6; }});
  s.back().tier = 0x009B92;  // DP $19 at $1FFF is written, DP $20 lies at $2006
  // $150D doubled is $2A1A, which puts the table word at $03:FFFF, across the bank end.
  s.push_back({"select x 2A1A", 0x009B8A, false, 0x00, [] { set_rom(0x03D5E5, {0}); g_ram[0x20] = 0x0D, g_ram[0x21] = 0x15; }});
  s.back().tier = 0x009B96;
  s.push_back({"decode d 1FE6", 0x009DBD, false, 0x00, [] { decoder_state(0x85, 0x1FE6); }});
  s.back().tier = 0x009DC9;  // the pointer at $1FFD-$1FFF is read, DP $1D lies at $2003
  s.push_back({"chain io 5FD1", 0x0099BD, false, 0x00, [] { g_cpu.db = 0; set_regs(0x1234, 0, 0x5FD1); }});
  s.back().tier = 0x0099D5;
  // One byte above the previous case, offset $2E reaches $6000 and is stored natively; offset $2C
  // at $5FFE hands over.
  s.push_back({"chain io 5FD2", 0x0099BD, false, 0x00, [] { g_cpu.db = 0; set_regs(0x1234, 0, 0x5FD2); }});
  s.back().tier = 0x0099D8;
  s.push_back({"decode d 1FE7", 0x009DBD, false, 0x00, [] { decoder_state(0x85, 0x1FE7); }});
  s.back().tier = 0x009DBD;
  s.push_back({"decode out 2116", 0x009DBD, false, 0x00, [] {
    // This must come first, because it also writes the output pointer that the next line redirects
    // to $00:2116.
    decoder_state(0x85, 0);
    g_ram[0x1A] = 0x16, g_ram[0x1B] = 0x21, g_ram[0x1C] = 0x00;
  }});
  s.back().tier = 0x009DCB;
  s.push_back({"save S 6006", 0x009CF0, false, 0x00, [] {
    // The stack in battery RAM: entered with S = $6006, the routine tiers
    // down at its third push ($9CF4) and the interpreter finishes there.
    g_tm->cart.kind = EXEC_CART_HIROM;
    bus_set_sram(g_sram, sizeof g_sram);
    // Two above the S at entry, since the call pushes a two-byte return address.
    g_cpu.s = 0x6008;
    set_regs(0x1234, 0x5678, 0x9ABC);
  }});
  s.back().tier = 0x009CF4;
  s.push_back({"save S 6007", 0x009CF0, false, 0x00, [] {
    // One byte further: the push of A still runs natively ($9CF4), the push
    // of D tiers down.
    g_tm->cart.kind = EXEC_CART_HIROM;
    bus_set_sram(g_sram, sizeof g_sram);
    g_cpu.s = 0x6009;
    set_regs(0x1234, 0x5678, 0x9ABC);
  }});
  s.back().tier = 0x009CF5;
  s.push_back({"command A06E", 0x00A06E, false, 0x00, [] {}});
  s.push_back({"command A06E d 0001", 0x00A06E, false, 0x00, [] { g_cpu.d = 0x0001; }});
  // A goes to DP $64 first, here at $0001; X to DP $62 would then span $FFFF and $0000, so the
  // second store is the one at the guard.
  s.push_back({"store params d FF9D", 0x00A7F9, false, 0x00, [] { g_cpu.d = 0xFF9D; set_regs(0x0340, 0x1234, 0); }});
  s.push_back({"store params", 0x00A7F9, false, 0x00, [] { set_regs(0x0340, 0x1234, 0x1234); }});
  return s;
}

TEST(Differential, NativeAndInterpretedRunsAgreeAtEveryBoundary) {
  check_all(GAME_LISTING_IMAGE, scenarios(), 1000);
}

}  // namespace
