/* Registries that steer the bridge from outside: pre-opcode hooks with
 * redirects, the declared idle polls, and the switches that decide whether
 * interpreted calls may enter native code. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/exec/bridge/bridge_internal.h"
#include "runtime/exec/bridge/bridge_machine.h"

/* Answers questions about program addresses from small tables: which hooks run before an opcode,
   which addresses are idle polls, and which are forced targets. Hooks and idle polls are compared
   on 23 bits, so $808000 and $008000 are one address; forced and listed targets keep all 24.
   hook_table_run copies the matching hooks out of the table and calls them, and a hook answers
   through the shared redirect globals by calling hook_redirect. The target list is loaded from the
   switches on the first query. */
#define HOOK_CAP 1024

typedef struct HookEntry {
  uint32_t address; /* 23 bits */
  PreOpcodeHook fn;
} HookEntry;

static HookEntry g_hooks[HOOK_CAP];
int32_t g_hook_count;
/* One bit for each low 16-bit address (8192 * 8 = 65536), so hook_table_run can reject most
   addresses without scanning g_hooks. Banks share bits: a set bit means a hook may be here, a
   clear bit means none is. */
uint8_t g_hook_bitmap[8192];
int32_t g_redirect_set;
uint32_t g_redirect_target;
int32_t g_redirect_return;

uint32_t g_idle_polls[8];
int32_t g_idle_poll_count;
int32_t g_idle_poll_mark;

static void bitmap_set(uint32_t address, int on) {
  uint16_t lo = (uint16_t)address;
  if (on)
    g_hook_bitmap[lo >> 3] |= (uint8_t)(1u << (lo & 7));
  else
    g_hook_bitmap[lo >> 3] &= (uint8_t)~(1u << (lo & 7));
}

/* Several functions may share an address, and they run in the order added. Adding an existing pair
   succeeds without a second entry; 0 means a null function or a full table. */
int hook_table_add(uint32_t address, PreOpcodeHook fn) {
  if (!fn) return 0;
  address &= 0x7FFFFFu;
  for (int i = 0; i < g_hook_count; i++)
    if (g_hooks[i].address == address && g_hooks[i].fn == fn) return 1;
  if (g_hook_count >= HOOK_CAP) return 0;
  g_hooks[g_hook_count].address = address;
  g_hooks[g_hook_count].fn = fn;
  g_hook_count++;
  bitmap_set(address, 1);
  return 1;
}

int hook_table_remove(uint32_t address, PreOpcodeHook fn) {
  address &= 0x7FFFFFu;
  for (int i = 0; i < g_hook_count; i++) {
    if (g_hooks[i].address != address || g_hooks[i].fn != fn) continue;
    /* Closes the gap by shifting rather than swapping in the last entry, which keeps the remaining
       hooks in call order. */
    memmove(&g_hooks[i], &g_hooks[i + 1], (size_t)(g_hook_count - i - 1) * sizeof g_hooks[0]);
    g_hook_count--;
    /* The bit may be cleared only when no entry in any bank has the same low 16 bits: removing
       $018000 must leave it set while $028000 is hooked. */
    int still = 0;
    for (int j = 0; j < g_hook_count; j++)
      if ((uint16_t)g_hooks[j].address == (uint16_t)address) still = 1;
    if (!still) bitmap_set(address, 0);
    return 1;
  }
  return 0;
}

/* Unlike hook_table_add, replaces the function of the first entry at that address. A null function
   empties the whole table, whatever the address. */
void hook_table_set(uint32_t address, PreOpcodeHook fn) {
  if (!fn) {
    g_hook_count = 0;
    memset(g_hook_bitmap, 0, sizeof g_hook_bitmap);
    return;
  }
  uint32_t a = address & 0x7FFFFFu;
  for (int i = 0; i < g_hook_count; i++) {
    if (g_hooks[i].address == a) {
      g_hooks[i].fn = fn;
      return;
    }
  }
  if (g_hook_count >= HOOK_CAP) {
    static int told;
    if (!told) {
      told = 1;
      fprintf(stderr, "[interp_bridge] pre-opcode hook table full (%d); pc=$%06X ignored\n", HOOK_CAP,
              address & 0xFFFFFFu);
    }
    return;
  }
  g_hooks[g_hook_count].address = a;
  g_hooks[g_hook_count].fn = fn;
  g_hook_count++;
  bitmap_set(a, 1);
}

void hook_redirect(uint32_t target) {
  g_redirect_set = 1;
  g_redirect_target = target & 0xFFFFFFu;
  g_redirect_return = 0;
}

void hook_redirect_return(uint32_t target) {
  /* Must come first, since hook_redirect clears the return flag. */
  hook_redirect(target);
  g_redirect_return = 1;
}

/* Writes without a bound, so out needs room for every entry that can match, up to HOOK_CAP. */
int hook_table_collect(uint32_t address, PreOpcodeHook* out, PreOpcodeHook excluded) {
  address &= 0x7FFFFFu;
  int n = 0;
  for (int i = 0; i < g_hook_count; i++)
    if (g_hooks[i].address == address && g_hooks[i].fn != excluded) out[n++] = g_hooks[i].fn;
  return n;
}

static uint8_t pack_p(const CpuState* c) {
  return (uint8_t)(c->flag_n << 7 | c->flag_v << 6 | c->flag_m << 5 | c->flag_x << 4 | c->flag_d << 3 |
                   c->flag_i << 2 | c->flag_z << 1 | c->flag_c);
}

/* Returns 1 with *out_target set when a hook redirected, and *ran tells whether any hook was
   called at all. The first redirect ends the pass, so later hooks at that address are skipped. */
int hook_table_run(CpuState* cpu, uint32_t pc, uint32_t* out_target, int* ran, PreOpcodeHook excluded) {
  *ran = 0;
  uint16_t lo = (uint16_t)pc;
  if (!(g_hook_bitmap[lo >> 3] & (1u << (lo & 7)))) return 0;
  /* The redirect globals are saved here and put back at the end, so a run started from inside a
     hook leaves the outer run's state as it was. */
  int32_t s_set = g_redirect_set, s_ret = g_redirect_return;
  uint32_t s_target = g_redirect_target;
  PreOpcodeHook fns[HOOK_CAP];
  /* Works on a copy, so a hook may add or remove entries without disturbing this loop. */
  int n = hook_table_collect(pc, fns, excluded);
  int redirected = 0;
  for (int i = 0; i < n && !redirected; i++) {
    *ran = 1;
    /* The flags live in separate fields; the packed P is refreshed before each hook so that it
       agrees with them. */
    cpu->p = pack_p(cpu);
    g_redirect_set = g_redirect_return = 0;
    fns[i](cpu, pc & 0xFFFFFFu);
    if (g_redirect_set) {
      *out_target = g_redirect_target;
      redirected = 1;
    }
  }
  g_redirect_set = s_set;
  g_redirect_return = s_ret;
  g_redirect_target = s_target;
  return redirected;
}

int interp_idle_poll_add(uint32_t pc) {
  pc &= 0x7FFFFFu;
  for (int i = 0; i < g_idle_poll_count; i++)
    if (g_idle_polls[i] == pc) return 1;
  if (g_idle_poll_count >= 8) return 0;
  g_idle_polls[g_idle_poll_count++] = pc;
  return 1;
}

void interp_idle_polls_clear(void) {
  g_idle_poll_count = 0;
  g_idle_poll_mark = 0;
}

int bridge_idle_poll_at(uint32_t pc24) {
  uint32_t p = pc24 & 0x7FFFFFu;
  for (int i = 0; i < g_idle_poll_count; i++)
    if (g_idle_polls[i] == p) return 1;
  return 0;
}

/* -1 follows the environment switch; 0 or 1 overrides it. */
static int g_bounce_override = -1;

int lle_bounce_enabled(void) {
  if (g_bounce_override >= 0) return g_bounce_override;
  return bridge_switches()->lle_bounce;
}

int interp_set_bounce_override(int v) {
  g_bounce_override = v < 0 ? -1 : v != 0;
  return g_bounce_override;
}

static uint32_t g_forced[16];
static int g_forced_count;

/* Replaces the previous set as a whole; addresses past the sixteenth are dropped. */
void interp_set_forced_targets(const uint32_t* addresses, int count) {
  if (count < 0) count = 0;
  if (count > 16) count = 16;
  for (int i = 0; i < count; i++) g_forced[i] = addresses[i] & 0xFFFFFFu;
  g_forced_count = count;
}

/* The target list: one environment address and a file of addresses. */
static int g_targets_loaded;
static int32_t g_env_target = -1;
static uint32_t* g_target_list;
static size_t g_target_count;

static int cmp_u32(const void* a, const void* b) {
  uint32_t x = *(const uint32_t*)a, y = *(const uint32_t*)b;
  return x < y ? -1 : x > y;
}

static void targets_load(void) {
  if (g_targets_loaded) return;
  /* Set before any work, so a missing or unreadable file is not tried again on every query. */
  g_targets_loaded = 1;
  const BridgeSwitches* sw = bridge_switches();
  if (sw->interp_target >= 0) g_env_target = sw->interp_target;
  const char* path = sw->interp_target_file;
  if (!path) return;
  FILE* f = fopen(path, "r");
  if (!f) return;
  size_t cap = 256;
  g_target_list = (uint32_t*)malloc(cap * sizeof(uint32_t));
  char line[64];
  while (g_target_list && fgets(line, sizeof line, f)) {
    char* end;
    unsigned long v = strtoul(line, &end, 16);
    /* Lines that do not start with a hexadecimal number, such as blank ones, are skipped. */
    if (end == line) continue;
    if (g_target_count == cap) {
      uint32_t* grown = (uint32_t*)realloc(g_target_list, cap * 2 * sizeof(uint32_t));
      /* Out of memory keeps the addresses read so far; the old block is still valid. */
      if (!grown) break;
      g_target_list = grown;
      cap *= 2;
    }
    g_target_list[g_target_count++] = (uint32_t)(v & 0xFFFFFFu);
  }
  fclose(f);
  /* interp_target_listed searches by halves and needs ascending order. */
  if (g_target_count) qsort(g_target_list, g_target_count, sizeof(uint32_t), cmp_u32);
}

int interp_target_listed(uint32_t pc) {
  targets_load();
  pc &= 0xFFFFFFu;
  size_t lo = 0, hi = g_target_count;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (g_target_list[mid] == pc) return 1;
    if (g_target_list[mid] < pc)
      lo = mid + 1;
    else
      hi = mid;
  }
  return 0;
}

int bridge_forced_target(uint32_t pc24) {
  targets_load();
  pc24 &= 0xFFFFFFu;
  if (g_env_target >= 0 && (uint32_t)g_env_target == pc24) return 1;
  for (int i = 0; i < g_forced_count; i++)
    if (g_forced[i] == pc24) return 1;
  return g_target_count && interp_target_listed(pc24);
}

/* 0 stands for no time to report, including when the IRQ line is already raised. */
uint64_t idle_poll_irq_time(void) {
  if (!bridge_switches()->idle_poll_irq_cap || !g_irq_time_fn || !bridge_machine_present() || bridge_machine_irq_line()) return 0;
  return g_irq_time_fn();
}
