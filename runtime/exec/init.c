/* Attaching the title's GameOps, creating and starting the machine, and the
 * execution reports. */
#include "runtime/exec/init.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "replay/contract/replay.h"
#include "runtime/audio/audio_stats.h"
#include "runtime/audio/dsp.h"
#include "runtime/audio/out/msu.h"
#include "runtime/checksum/checksum.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/bridge/bridge_machine.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/exec_mode.h"
#include "runtime/exec/coverage/coverage.h"
#include "runtime/exec/cpu/interp.h"
#include "runtime/exec/contract/recomp_check.h"
#include "runtime/text/decimal_text.h"

/* An image-less machine still has battery RAM for the title to use. */
#define IMAGELESS_SRAM_SIZE 2048u

/* Brings up the machine around the attached title and reports how much of its run was interpreted.
   runtime_attach_ops stores the record that SnesInit reads later, so a title must be attached
   first for its after_load to run. SnesInit installs the hooks, then either loads and resets an
   image or prepares a bare machine, and both paths end by giving the bus the cartridge RAM. The
   exit report and the crash text draw on the same cycle counters, one through stdio and the other
   through the append helpers. The two flags keep repeated calls from registering an exit handler
   twice. */
static int g_exit_report_registered;
static int g_manifest_registered;

void runtime_attach_ops(const GameOps* ops) {
  g_game_ops = ops;
  execution_mode();
  if (!g_exit_report_registered) {
    g_exit_report_registered = 1;
    atexit(exec_exit_report);
  }
  savestate_set_size_hook(NULL);
  coverage_set_default(ops && ops->coverage_default != 0);
  msu_init();
}

const char* runtime_game_id(void) {
  const GameOps* ops = g_game_ops;
  return ops && ops->id ? ops->id : "unknown";
}

/* ---- machine start-up ---- */

void snes_cpu_regs_set_native(void) { exec_link_cpu_regs_native(); }

void beam_position_get(int32_t* line, int32_t* dot) {
  if (line) *line = bridge_machine_line();
  if (dot) *dot = bridge_machine_dot();
}

static void audio_beam_source(uint32_t* frame, int16_t* line, uint16_t* dot) {
  int32_t l, d;
  beam_position_get(&l, &d);
  if (frame) *frame = (uint32_t)runtime_frame_number();
  if (line) *line = (int16_t)l;
  if (dot) *dot = (uint16_t)d;
}

static void coverage_game_manifest(void) { coverage_manifest_write(runtime_game_id()); }

/* Hashes the bytes the cartridge holds rather than the caller's image. The active module names the
   program, then the one found as "main"; with neither, the id is still "main" and the digests are
   empty strings. */
static void coverage_identity(const Cart* cart) {
  uint8_t digest[32];
  char sha[65];
  uint32_t loaded = 0;
  const uint8_t* rom = exec_link_cart_loaded(cart, &loaded);
  sha256_buffer(rom, loaded, digest);
  launcher_sha256_hex(digest, sha);
  const ProgramModule* module = program_module_active();
  if (!module) module = program_module_lookup("main");
  const char* mapper = cart_type_name((unsigned)exec_link_cart_kind(cart));
  if (module) {
    coverage_set_identity(sha, module->id, module->program_digest ? module->program_digest : "", mapper);
    coverage_set_generation_digest(module->generation_digest ? module->generation_digest : "");
  } else {
    coverage_set_identity(sha, "main", "", mapper);
    coverage_set_generation_digest("");
  }
}

/* The byte the cartridge maps at an address, as the CPU would fetch it. */
static int mapped_rom_byte(uint32_t address24) {
  const uint8_t* p = guest_rom_ptr(address24);
  return p ? *p : -1;
}

Snes* SnesInit(const uint8_t* image, uint32_t size) {
  Snes* s = snes_create(g_ram);
  if (!s) return NULL;
  /* A new machine may sit where a freed one was: the accessors' cached
   * cartridge must be asked for again, not matched by address. */
  g_bus_hot.snes = NULL;
  g_bus_hot.cart = NULL;
  snes_set_cycle_charge_hook(cycle_charge);
  snes_set_wram_write_hook(wlog_addr_wram_hook);
  cpu_state_init(&g_cpu, g_ram);
  /* The cartridge gets the address of the master clock, not its present value, so g_cpu must stay
     where it is. */
  cart_set_clock_source(exec_link_cart(), &g_cpu.master);
  audio_stats_set_beam_source(audio_beam_source);
  /* The S-DSP's hand-over to its step core counts as an execution fall-back,
   * and its records carry the field they happened in. */
  if (!dsp_services.note_fallback) dsp_services.note_fallback = execution_mode_note_fallback;
  if (!dsp_services.frame_number) dsp_services.frame_number = runtime_frame_number;

  const GameOps* ops = g_game_ops;
  /* The size alone picks the path: a null image with a nonzero size fails, and the new machine is
     freed before returning null. */
  if (size != 0) {
    if (!image || !snes_load(s, image, size)) {
      snes_free(s);
      return NULL;
    }
    coverage_set_reason_function(dispatch_fallback_reason);
    coverage_set_disable_function(coverage_game_manifest);
    if (!g_manifest_registered) {
      g_manifest_registered = 1;
      atexit(coverage_game_manifest);
    }
    coverage_reset();
    coverage_identity(exec_link_cart());
    replay_set_rom(image, size);
    /* The title's hook runs with the cartridge loaded but before the reset. */
    if (ops && ops->after_load) ops->after_load();
    snes_reset(s, true);
    runtime_timing_reset();
    exec_link_set_beam_clock(g_cpu.master);
    snes_cpu_regs_set_native();
    /* Every generated function against the loaded image: one that differs
     * runs in the interpreter. */
    recomp_image_check(mapped_rom_byte);
  } else {
    recomp_image_check_clear();
    Cart* c = exec_link_cart();
    /* The cartridge's old RAM block is freed before its replacement is stored. If the allocation
       fails, a null pointer goes in with size 0, so the recorded size never promises bytes that
       are not there. */
    free(exec_link_cart_sram(c, NULL));
    uint8_t* sram = (uint8_t*)calloc(1, IMAGELESS_SRAM_SIZE);
    exec_link_cart_sram_set(c, sram, sram ? IMAGELESS_SRAM_SIZE : 0);
    if (ops && ops->after_load) ops->after_load();
    Ppu* ppu = exec_link_ppu();
    Dma* dma = exec_link_dma();
    if (ppu) ppu_reset(ppu);
    if (dma) dma_reset(dma);
  }
  /* Asked of the cartridge only now, because the load or the replacement above decides which block
     it holds. */
  uint32_t sram_size = 0;
  uint8_t* sram = exec_link_cart_sram(exec_link_cart(), &sram_size);
  bus_set_sram(sram, sram_size);
  return s;
}

/* ---- the two helpers without a caller ---- */

uint8_t* runtime_rom_ptr(uint32_t address24) { return guest_rom_ptr(address24 & 0xFFFFFFu); }

/* The three pointer bytes are read low byte first, with offsets wrapping at 16 bits. With D at
   $0100 and dp_offset $10, bytes 00 80 7E at $0110 give $7E8000, and index $20 makes it $7E8020.
   The index can carry into the bank: $7EFFFF plus 1 is $7F0000. */
uint8_t* runtime_resolve_far_ptr(uint16_t dp_offset, uint16_t index) {
  const uint16_t at = (uint16_t)(g_cpu.d + dp_offset);
  const uint32_t p = (uint32_t)g_ram[at] | (uint32_t)g_ram[(uint16_t)(at + 1)] << 8 |
                     (uint32_t)g_ram[(uint16_t)(at + 2)] << 16;
  return guest_ptr((p + index) & 0xFFFFFFu);
}

/* ---- reports ---- */

void exec_exit_report(void) {
  ppu_frame_services_report(stderr);
  audio_services_report(stderr);
  /* The interpreter's count is subtracted from the CPU total to get the native share; the test in
     the print below gives 0 when it is the larger, where the unsigned difference would wrap. */
  const uint64_t interp_cycles = interp_executed_cycles();
  const uint64_t cycles = g_cpu.cycles;
  fprintf(stderr,
          "{\"quillon_execution\":{\"event\":\"exit\",\"frame\":%d,\"native_dispatches\":%llu,"
          "\"dispatch_misses\":%llu,\"native_bus_cycles\":%llu,\"interpreted_bus_cycles\":%llu,"
          "\"interpreted_instructions\":%llu,\"tier_downs\":%ld,\"native_service_fallbacks\":%u}}\n",
          (int)runtime_frame_number(), (unsigned long long)native_dispatches,
          (unsigned long long)dispatch_misses,
          (unsigned long long)(cycles > interp_cycles ? cycles - interp_cycles : 0),
          (unsigned long long)interp_cycles, (unsigned long long)interp_executed_count(),
          (long)g_bridge_counters.tier_downs, (unsigned)execution_mode_fallback_count());
  fflush(stderr);
}

/* The crash handler uses this: no stdio, only plain appends. */
typedef struct TextOut {
  char* out;
  size_t size;
  size_t used; /* what the whole text needs */
} TextOut;

/* Counts characters even when they no longer fit, so used ends as the full length. One byte is
   kept for the terminator: a size of 8 stores at most 7 characters, and a size of 0 stores none. */
static void put_text(TextOut* t, const char* text) {
  for (; *text; text++, t->used++)
    if (t->used + 1 < t->size) t->out[t->used] = *text;
}

static void put_u64(TextOut* t, uint64_t v) {
  char b[DECIMAL_TEXT_SIZE];
  put_text(t, decimal_text(v, b));
}

static void put_i32(TextOut* t, int32_t v) {
  if (v < 0) {
    put_text(t, "-");
    /* Negating in 64-bit unsigned arithmetic also handles the lowest value, -2147483648, whose
       positive form does not fit in int32_t. */
    put_u64(t, (uint64_t)0 - (uint64_t)(int64_t)v);
  } else {
    put_u64(t, (uint64_t)v);
  }
}

/* A percentage in [0, 100] with four decimals, as "%.4f" would print it. */
static void put_pct(TextOut* t, double pct) {
  /* Adding 0.5 rounds to the fourth decimal: 12.34567 becomes 123457, printed as 12 and .3457. The
     digits are filled from the right, so leading zeros survive, as in .0012. */
  uint64_t scaled = (uint64_t)(pct * 10000.0 + 0.5);
  put_u64(t, scaled / 10000);
  char frac[6] = {'.', 0, 0, 0, 0, 0};
  for (int i = 4; i >= 1; i--) {
    frac[i] = (char)('0' + scaled % 10);
    scaled /= 10;
  }
  put_text(t, frac);
}

int exec_execution_share_format(char* out, size_t size) {
  const uint64_t interp_cycles = interp_executed_cycles();
  const uint64_t cycles = g_cpu.cycles;
  double interp_pct = 0.0, aot_pct = 0.0;
  /* With no cycles yet both shares stay 0, which avoids dividing by zero. The cap at 100 keeps the
     other share from going negative, which put_pct could not convert. For example, 250 of 1000
     cycles gives 25.0000 and 75.0000. */
  if (cycles != 0) {
    interp_pct = (double)interp_cycles * 100.0 / (double)cycles;
    if (interp_pct > 100.0) interp_pct = 100.0;
    aot_pct = 100.0 - interp_pct;
  }
  TextOut t = {out, size, 0};
  put_text(&t, "  \"execution_share\": {\"frame\": ");
  put_i32(&t, runtime_frame_number());
  put_text(&t, ", \"interp_insns\": ");
  put_u64(&t, interp_executed_count());
  put_text(&t, ", \"interp_cycles\": ");
  put_u64(&t, interp_cycles);
  put_text(&t, ", \"cpu_cycles\": ");
  put_u64(&t, cycles);
  put_text(&t, ", \"master_cycles\": ");
  put_u64(&t, g_cpu.master);
  put_text(&t, ", \"interp_cycle_pct\": ");
  put_pct(&t, interp_pct);
  put_text(&t, ", \"aot_cycle_pct\": ");
  put_pct(&t, aot_pct);
  put_text(&t, "},\n");
  /* The terminator follows the text, or takes the last byte when the text was cut. A return value
     of size or more tells the caller it was cut. */
  if (size > 0) out[t.used < size ? t.used : size - 1] = 0;
  return (int)t.used;
}
