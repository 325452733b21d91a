#include "runtime/exec/contract/dispatch.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/checksum/checksum.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/recomp_stack.h"

uint64_t native_dispatches;
uint64_t dispatch_misses;

static const RamGuardEntry g_sentinel_guard[1] = {{0xFFFFFFFFu, 0, 0}};

static const ProgramModule* g_modules[PROGRAM_MODULE_MAX];
static uint32_t g_module_count;
static const ProgramModule* g_active;
static ProgramModule g_main_module;

/* Current tables; with no active module, main's dispatch table, the sentinel
 * ram guard and no resume table. */
static struct {
  int set; /* 0: the defaults apply */
  const DispatchEntry* dispatch;
  uint32_t dispatch_count;
  const RamGuardEntry* guard;
  uint32_t guard_count;
  const ResumeEntry* resume;
  uint32_t resume_count;
} g_tables;

static inline const DispatchEntry* cur_dispatch(uint32_t* count) {
  if (g_tables.set) {
    *count = g_tables.dispatch_count;
    return g_tables.dispatch;
  }
  *count = recomp_main_dispatch_count;
  return recomp_main_dispatch;
}

static inline const RamGuardEntry* cur_guard(uint32_t* count) {
  if (g_tables.set) {
    *count = g_tables.guard_count;
    return g_tables.guard;
  }
  *count = 1;
  return g_sentinel_guard;
}

/* ---- lookups ---- */

/* Binary search over rows sorted by a leading u32 guest address. */
static const void* find_row(const void* rows, uint32_t count, size_t stride, uint32_t address24) {
  if (!rows) return NULL;
  uint32_t key = address24 & 0xFFFFFFu, lo = 0, hi = count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    const void* row = (const uint8_t*)rows + (size_t)mid * stride;
    uint32_t address = *(const uint32_t*)row;
    if (address == key) return row;
    if (address < key) lo = mid + 1;
    else hi = mid;
  }
  return NULL;
}

_Static_assert(offsetof(DispatchEntry, address) == 0, "rows are searched by a leading address");
_Static_assert(offsetof(RamGuardEntry, address) == 0, "rows are searched by a leading address");

/* The rows found lately, direct-mapped by address: the interpreter asks at
 * every call and jump whether its target has a native function, and the
 * search takes a dozen unpredictable steps. A slot is one word (the tables'
 * generation, the address, and the row's index + 1 or 0 for none), so it is
 * never read half-written; a change of tables starts a new generation. */
#define ROW_CACHE_BITS 10
#define ROW_GEN_BITS 20
#define ROW_INDEX_BITS 20
static uint64_t g_row_cache[1u << ROW_CACHE_BITS];
static uint64_t g_row_generation = 1;

static void tables_changed(void) {
  if (++g_row_generation == 1ull << ROW_GEN_BITS) {
    memset(g_row_cache, 0, sizeof g_row_cache);
    g_row_generation = 1;
  }
}

const DispatchEntry* dispatch_row(uint32_t address24) {
  uint32_t count;
  const DispatchEntry* t = cur_dispatch(&count);
  const uint32_t key = address24 & 0xFFFFFFu;
  if (!t || count >= (1u << ROW_INDEX_BITS) - 1) return (const DispatchEntry*)find_row(t, count, sizeof *t, key);
  uint64_t* slot = &g_row_cache[(key * 0x9E3779B1u) >> (32 - ROW_CACHE_BITS)];
  const uint64_t tag = g_row_generation << (24 + ROW_INDEX_BITS) | (uint64_t)key << ROW_INDEX_BITS;
  const uint64_t seen = __atomic_load_n(slot, __ATOMIC_RELAXED);
  if ((seen & ~((1ull << ROW_INDEX_BITS) - 1)) == tag) {
    const uint32_t index = (uint32_t)(seen & ((1ull << ROW_INDEX_BITS) - 1));
    return index ? t + (index - 1) : NULL;
  }
  const DispatchEntry* row = (const DispatchEntry*)find_row(t, count, sizeof *t, key);
  __atomic_store_n(slot, tag | (row ? (uint64_t)(row - t) + 1 : 0), __ATOMIC_RELAXED);
  return row;
}

const RamGuardEntry* ram_guard_row(uint32_t address24) {
  uint32_t count;
  const RamGuardEntry* t = cur_guard(&count);
  return (const RamGuardEntry*)find_row(t, count, sizeof *t, address24);
}

ResumeFn resume_row(uint32_t pc24, uint8_t mx) {
  if (!g_tables.set || !g_tables.resume) return NULL;
  const ResumeEntry* t = g_tables.resume;
  uint64_t key = (uint64_t)(pc24 & 0xFFFFFFu) * 4 + (mx & 3);
  uint32_t lo = 0, hi = g_tables.resume_count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    uint64_t k = (uint64_t)t[mid].pc * 4 + t[mid].mx;
    if (k == key) return t[mid].body;
    if (k < key) lo = mid + 1;
    else hi = mid;
  }
  return NULL;
}

ResumeFn resume_lookup(CpuState* cpu, uint32_t pc24) {
  if (!g_tables.set || g_tables.resume_count == 0 || cpu->flag_e) return NULL;
  uint8_t bank = (uint8_t)(pc24 >> 16);
  if (bank == 0x7E || bank == 0x7F) return NULL;
  uint8_t mx = (uint8_t)(cpu->flag_m * 2 + cpu->flag_x);
  ResumeFn fn = resume_row(pc24, mx);
  if (!fn && mirror_equivalent(pc24)) fn = resume_row(pc24 ^ 0x800000u, mx);
  return fn;
}

static int same_pointer(uint8_t bank, uint16_t address) {
  Cart* cart = exec_link_cart();
  const uint8_t* a = cart_map(cart, bank, address);
  const uint8_t* b = cart_map(cart, bank ^ 0x80, address);
  return a && a == b;
}

int mirror_equivalent(uint32_t address24) {
  uint8_t bank = (uint8_t)(address24 >> 16);
  uint16_t address = (uint16_t)address24;
  if (!(bank & 0x40) && address >= 0x8000) {
    if (!g_snes || !exec_link_cart()) return 1;
    return same_pointer(bank, address);
  }
  if (!g_snes) return 0;
  Cart* cart = exec_link_cart();
  if (!cart || exec_link_cart_kind(cart) != EXEC_CART_HIROM) return 0;
  uint8_t b = bank & 0x7F;
  if (b < 0x40 || b > 0x7D) return 0;
  return same_pointer(bank, address);
}

int same_target(uint32_t a24, uint32_t b24) {
  a24 &= 0xFFFFFFu;
  b24 &= 0xFFFFFFu;
  if (a24 == b24) return 1;
  return (a24 ^ b24) == 0x800000u && mirror_equivalent(a24);
}

/* ---- ram guard ---- */

static struct {
  uint32_t address;
  uint64_t count;
} g_complaints[32];
static uint32_t g_complaint_slots;

static uint64_t complain(uint32_t address24) {
  for (uint32_t i = 0; i < g_complaint_slots; i++)
    if (g_complaints[i].address == address24) return ++g_complaints[i].count;
  if (g_complaint_slots < 32) {
    g_complaints[g_complaint_slots].address = address24;
    g_complaints[g_complaint_slots].count = 1;
    g_complaint_slots++;
    return 1;
  }
  return ++g_complaints[0].count;
}

static inline int power_of_two(uint64_t n) { return n && !(n & (n - 1)); }

static uint32_t guard_hash(CpuState* cpu, uint32_t address24, uint32_t length) {
  uint8_t bank = (uint8_t)(address24 >> 16);
  uint16_t address = (uint16_t)address24;
  uint32_t h = FNV1A32_BASIS;
  for (uint32_t i = 0; i < length; i++) {
    uint8_t byte = bus_read8(cpu, bank, (uint16_t)(address + i));
    h = fnv1a32_update(h, &byte, 1);
  }
  return h;
}

int ram_guard_check(CpuState* cpu, uint32_t address24) {
  address24 &= 0xFFFFFFu;
  uint8_t bank = (uint8_t)(address24 >> 16);
  if (bank != 0x7E && bank != 0x7F) return 0;
  const RamGuardEntry* row = ram_guard_row(address24);
  uint32_t got = 0;
  if (row) {
    uint8_t saved = cpu->open_bus;
    got = guard_hash(cpu, address24, row->length);
    cpu->open_bus = saved;
    if (got == row->hash) return 0;
  }
  uint64_t n = complain(address24);
  if (power_of_two(n)) {
    if (row)
      fprintf(stderr,
              "[ram-guard] $%06X live WRAM bytes no longer match the recompiled snapshot "
              "(expected FNV %08X, got %08X); running interpreter floor [x%llu]\n",
              address24, row->hash, got, (unsigned long long)n);
    else
      fprintf(stderr,
              "[ram-guard] $%06X has an AOT body but no guard record; refusing to bounce, running "
              "interpreter floor [x%llu]\n",
              address24, (unsigned long long)n);
    fflush(stderr);
  }
  return 1;
}

/* ---- dispatch ---- */

static inline RecompFn variant_of(const CpuState* cpu, const DispatchEntry* row) {
  return row->variants[(cpu->flag_m & 1) * 2 + (cpu->flag_x & 1)];
}

RecompFn dispatch_lookup(CpuState* cpu, uint32_t address24) {
  const DispatchEntry* row = dispatch_row(address24);
  if (!row) return NULL;
  RecompFn fn = variant_of(cpu, row);
  if (fn && ram_guard_check(cpu, address24)) return NULL;
  return fn;
}

static RecompFn lookup_with_mirror(CpuState* cpu, uint32_t address24) {
  RecompFn fn = dispatch_lookup(cpu, address24);
  if (!fn && mirror_equivalent(address24)) fn = dispatch_lookup(cpu, address24 ^ 0x800000u);
  return fn;
}

int dispatch_has_native(CpuState* cpu, uint32_t target24) {
  return lookup_with_mirror(cpu, target24 & 0xFFFFFFu) != NULL;
}

uint8_t dispatch_flags(uint32_t address24) {
  address24 &= 0xFFFFFFu;
  const DispatchEntry* row = dispatch_row(address24);
  if (!row && mirror_equivalent(address24)) row = dispatch_row(address24 ^ 0x800000u);
  return row ? row->flags : 0;
}

int32_t dispatch_call(CpuState* cpu, uint32_t target24, uint16_t fallback_s, uint32_t site) {
  uint32_t t = target24 & 0xFFFFFFu;
  uint8_t bank = (uint8_t)(t >> 16);
  const DispatchEntry* row = dispatch_row(t);
  if (row) {
    RecompFn fn = variant_of(cpu, row);
    if (fn && !ram_guard_check(cpu, t)) {
      native_dispatches++;
      cpu->entry_kind = ENTRY_DISPATCH;
      cpu->pb = bank;
      return fn(cpu);
    }
  }
  int mirror = mirror_equivalent(t);
  if (!mirror) {
    dispatch_misses++;
    if (row) {
      cpu->entry_kind = ENTRY_DISPATCH;
      cpu->pb = bank;
      return interp_indirect_goto(cpu, t, site, fallback_s);
    }
    cpu->s = fallback_s;
    cpu->pb = bank;
    return 0;
  }
  const DispatchEntry* row2 = dispatch_row(t ^ 0x800000u);
  RecompFn fn2 = row2 ? variant_of(cpu, row2) : NULL;
  if (fn2) {
    native_dispatches++;
    cpu->entry_kind = ENTRY_DISPATCH;
    cpu->pb = bank;
    return fn2(cpu);
  }
  dispatch_misses++;
  if (!row && !row2) {
    cpu->s = fallback_s;
    cpu->pb = bank;
    return 0;
  }
  cpu->entry_kind = ENTRY_DISPATCH;
  cpu->pb = bank;
  return interp_indirect_goto(cpu, t, site, fallback_s);
}

int32_t dispatch_call_nosite(CpuState* cpu, uint32_t target24, uint16_t fallback_s) {
  return dispatch_call(cpu, target24, fallback_s, 0xFFFFFFu);
}

int32_t dispatch_native_call(CpuState* cpu, uint32_t target24, uint8_t entry_kind) {
  RecompFn fn = lookup_with_mirror(cpu, target24 & 0xFFFFFFu);
  if (!fn) {
    dispatch_misses++;
    return 0;
  }
  native_dispatches++;
  cpu->entry_kind = entry_kind;
  return fn(cpu);
}

int32_t dispatch_jsr(CpuState* cpu, uint32_t target24, uint16_t return_address) {
  uint16_t r = (uint16_t)(return_address + 2);
  bus_write8(cpu, 0, cpu->s, (uint8_t)(r >> 8));
  cpu->s--;
  bus_write8(cpu, 0, cpu->s, (uint8_t)r);
  cpu->s--;
  RecompFn fn = lookup_with_mirror(cpu, target24 & 0xFFFFFFu);
  if (fn) {
    cpu->entry_kind = ENTRY_JSR;
    return fn(cpu);
  }
  return interp_call(cpu, target24 & 0xFFFFFFu, return_address, 2, 0);
}

int32_t dispatch_call_kind(CpuState* cpu, uint32_t target24, uint32_t site, uint8_t kind, int32_t extra) {
  uint32_t t = target24 & 0xFFFFFFu;
  RecompFn fn = lookup_with_mirror(cpu, t);
  if (!fn) return interp_call(cpu, t, site, kind == ENTRY_JSL ? 3 : 2, extra);
  cpu->entry_kind = kind;
  if (kind == ENTRY_JSL) {
    uint8_t saved = cpu->pb;
    cpu->pb = (uint8_t)(t >> 16);
    int32_t r = fn(cpu);
    cpu->pb = saved;
    return r;
  }
  return fn(cpu);
}

int32_t resume_call(CpuState* cpu, uint32_t target24, uint16_t entry_s, uint8_t kind, ResumeFn body) {
  resume_target_set(target24, entry_s, kind);
  cpu->entry_kind = kind;
  int32_t r = body(cpu, entry_s, kind, kind);
  resume_target_take(NULL, NULL);
  return r;
}

void dispatch_counts(uint64_t* dispatches, uint64_t* misses) {
  if (dispatches) *dispatches = native_dispatches;
  if (misses) *misses = dispatch_misses;
}

const char* dispatch_fallback_reason(uint32_t address24, uint8_t mx) {
  uint32_t a = address24 & 0xFFFFFFu;
  const DispatchEntry* row = dispatch_row(a);
  if (!row) {
    if (mirror_equivalent(a)) row = dispatch_row(a ^ 0x800000u);
    if (!row) return "missing_entry";
  }
  if (!row->variants[mx & 3]) return "missing_exact_variant";
  if (a < 0x7E0000u || a > 0x7FFFFFu) return "compiled_entry_available_check_policy";
  const RamGuardEntry* g = ram_guard_row(a);
  if (!g) return "ram_guard_missing";
  uint8_t saved = g_cpu.open_bus;
  uint32_t h = guard_hash(&g_cpu, a, g->length);
  g_cpu.open_bus = saved;
  return h == g->hash ? "compiled_entry_available_check_policy" : "ram_guard_mismatch";
}

void dispatch_log_emit(ReportTextSink put, void* context) {
  put(context, "  \"dispatch_log\": {\"disabled\":true,\"total\":0,\"shown\":0,\"events\":[]},\n");
}

void dispatch_log_write(FILE* out) { dispatch_log_emit(report_text_to_stream, out); }

/* The dispatch event log is compiled out; its queries answer 0. */
uint64_t dispatch_log_total(void) { return 0; }
uint64_t dispatch_log_shown(void) { return 0; }

void aot_resume(uint32_t mx_key) {
  fprintf(stderr, "[aot_resume] no case for $%04X m%ux%u in %s (PB=$%02X)\n", mx_key >> 2,
          (mx_key >> 1) & 1, mx_key & 1, recomp_current_func ? recomp_current_func : "?", g_cpu.pb);
  fflush(stderr);
  abort();
}

/* ---- registry ---- */

int program_module_register(const ProgramModule* module) {
  if (!module || !module->id || !module->id[0]) {
    fprintf(stderr, "[program-module] refusing a module with no id\n");
    return 0;
  }
  if (program_module_lookup(module->id)) {
    fprintf(stderr,
            "[program-module] duplicate module id '%s' -- two generated trees claim the same "
            "identity; the second is ignored\n",
            module->id);
    return 0;
  }
  if (g_module_count >= PROGRAM_MODULE_MAX) {
    fprintf(stderr, "[program-module] registry full (%u); module '%s' dropped\n",
            (unsigned)PROGRAM_MODULE_MAX, module->id);
    return 0;
  }
  g_modules[g_module_count++] = module;
  return 1;
}

const ProgramModule* program_module_lookup(const char* id) {
  if (!id) return NULL;
  for (uint32_t i = 0; i < g_module_count; i++)
    if (strcmp(g_modules[i]->id, id) == 0) return g_modules[i];
  return NULL;
}

uint32_t program_module_count(void) { return g_module_count; }

const ProgramModule* program_module_at(uint32_t index) {
  return index < g_module_count ? g_modules[index] : NULL;
}

int program_module_matches(const ProgramModule* module, const uint8_t* image, uint32_t size) {
  if (!module || !image || size == 0) return 0;
  if (module->image_size != 0 && module->image_size != size) return 0;
  uint8_t digest[32];
  sha256_buffer(image, size, digest);
  return memcmp(digest, module->image_sha256, 32) == 0;
}

void program_module_activate(const ProgramModule* module) {
  g_active = module;
  tables_changed();
  if (!module) {
    memset(&g_tables, 0, sizeof g_tables);
    return;
  }
  g_tables.set = 1;
  g_tables.dispatch = module->dispatch;
  g_tables.dispatch_count = module->dispatch_count;
  g_tables.guard = module->ram_guard;
  g_tables.guard_count = module->ram_guard_count;
  g_tables.resume = module->resume;
  g_tables.resume_count = module->resume ? module->resume_count : 0;
}

const ProgramModule* program_module_active(void) { return g_active; }

void dispatch_tables_clear(void) {
  tables_changed();
  g_tables.set = 1;
  g_tables.dispatch = NULL;
  g_tables.dispatch_count = 0;
  g_tables.guard = NULL;
  g_tables.guard_count = 0;
}

int image_offset_maps(uint32_t address24, uint32_t image_offset, uint32_t count) {
  if (count < 1 || count > 4 || !g_snes) return 0;
  Cart* cart = exec_link_cart();
  if (!cart) return 0;
  uint32_t rom_size = 0;
  const uint8_t* rom = exec_link_cart_rom(cart, &rom_size);
  if (!rom || image_offset >= rom_size || count > rom_size - image_offset) return 0;
  for (uint32_t i = 0; i < count; i++) {
    uint32_t a = (address24 + i) & 0xFFFFFFu;
    const uint8_t* p = cart_map(cart, (uint8_t)(a >> 16), (uint16_t)a);
    if (p != rom + image_offset + i) return 0;
  }
  return 1;
}

void main_module_register(void) {
  ProgramModule* m = &g_main_module;
  m->id = "main";
  m->note = "";
  m->dispatch = recomp_main_dispatch;
  m->dispatch_count = recomp_main_dispatch_count;
  m->ram_guard = recomp_main_ram_guard;
  m->ram_guard_count = recomp_main_ram_guard_count;
  m->image_size = RECOMP_MAIN_IMAGE_SIZE;
  memcpy(m->image_sha256, recomp_main_image_sha256, 32);
  m->program_digest = recomp_main_program_digest;
  m->generation_digest = recomp_main_generation_digest;
  m->resume = recomp_main_resume;
  m->resume_count = recomp_main_resume_count;
  program_module_register(m);
}

__attribute__((constructor)) static void main_module_register_at_start(void) { main_module_register(); }
