/* Mod hooks: the registry of hook programs, arming through the
 * interpreter's pre-opcode hook table, and the contract every hook keeps. */
#include <stdio.h>

#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/modhooks/modhooks.h"

/* A program past the 16th is refused, while a hook past the 64th to misbehave is still corrected
   but no longer reported. */
enum { PROGRAM_LIMIT = 16, REPORT_LIMIT = 64 };

/* One bit per kind of breach, so a hook's reported mask can hold several, such as 3 for M/X/E and
   S together. */
enum { BROKE_MXE = 1, BROKE_S = 2, BROKE_PB = 4, BROKE_TARGET = 8 };

/* Both arrays are kept as pointers and nothing here unregisters a program, so they must stay in
   place once registered. The enable bytes are the armed state itself, with no second copy. */
typedef struct Program {
  const ModHook* hooks;
  uint32_t count;
  uint8_t* enable;
} Program;

static Program g_programs[PROGRAM_LIMIT];
static int g_program_count;

/* One record per offending hook, found by its address, with the BROKE bits already printed for it. */
static struct {
  const ModHook* hook;
  uint32_t reported;
} g_reports[REPORT_LIMIT];
static int g_report_count;

static uint32_t site_count(const ModHook* h) { return h->site_count < MOD_HOOK_SITES ? h->site_count : MOD_HOOK_SITES; }

/* The mask picks how strict the match is. 0xFFFFFF wants the exact address; 0x7FFFFF ignores bit
   23, so $808000 and $008000 count as the same place. */
static bool lists(const ModHook* h, uint32_t pc24, uint32_t mask) {
  for (uint32_t i = 0; i < site_count(h); i++)
    if (((h->sites[i] ^ pc24) & mask) == 0) return true;
  return false;
}

static bool armed(const Program* p, const ModHook* h) { return p->enable[h->enable_index] != 0; }

int mod_hook_program_register(const ModHook* hooks, uint32_t count, uint8_t* enable) {
  if (!hooks || !enable) return 0;
  /* The hook array is the identity: a second registration succeeds but leaves the first count and
     enable pointer in force. */
  for (int i = 0; i < g_program_count; i++)
    if (g_programs[i].hooks == hooks) return 1;
  if (g_program_count == PROGRAM_LIMIT) {
    fprintf(stderr, "[mod_hook] program registry full (%u); a program's %u hooks can never be armed\n",
            (unsigned)PROGRAM_LIMIT, (unsigned)count);
    return 0;
  }
  g_programs[g_program_count++] = (Program){hooks, count, enable};
  return 1;
}

/* Another armed hook still fires at this address (the $80 mirror counts). */
static bool site_still_armed(uint32_t site) {
  for (int p = 0; p < g_program_count; p++)
    for (uint32_t h = 0; h < g_programs[p].count; h++) {
      const ModHook* hook = &g_programs[p].hooks[h];
      if (armed(&g_programs[p], hook) && lists(hook, site, 0x7FFFFFu)) return true;
    }
  return false;
}

/* Does nothing unless the state changes, so a site is not added to the interpreter's table again
   when a hook is armed twice. */
static void arm(Program* p, const ModHook* h, int enabled) {
  const uint8_t e = enabled ? 1 : 0;
  if (p->enable[h->enable_index] == e) return;
  /* The byte must change before the loop: site_still_armed reads it, and a hook being disarmed
     would otherwise find itself and keep its sites in the table. */
  p->enable[h->enable_index] = e;
  for (uint32_t i = 0; i < site_count(h); i++) {
    const uint32_t site = h->sites[i] & 0xFFFFFFu;
    if (e) {
      if (!hook_table_add(site, mod_hook_dispatch))
        fprintf(stderr, "[mod_hook] %s: interpreter hook table full; $%06X will not fire in interpreted code\n",
                h->name ? h->name : "", (unsigned)site);
    } else if (!site_still_armed(site)) {
      hook_table_remove(site, mod_hook_dispatch);
    }
  }
}

/* Matching is exact, but a matched hook is switched at all its sites, not just pc24. A hook
   already in the wanted state still counts as a match. */
int mod_hook_set_enabled(uint32_t pc24, int enabled) {
  int matched = 0;
  for (int p = 0; p < g_program_count; p++)
    for (uint32_t h = 0; h < g_programs[p].count; h++) {
      const ModHook* hook = &g_programs[p].hooks[h];
      if (!lists(hook, pc24, 0xFFFFFFu)) continue;
      arm(&g_programs[p], hook, enabled);
      matched = 1;
    }
  return matched;
}

void mod_hook_disarm_all(void) {
  for (int p = 0; p < g_program_count; p++)
    for (uint32_t h = 0; h < g_programs[p].count; h++) arm(&g_programs[p], &g_programs[p].hooks[h], 0);
}

int mod_hook_armed_at(uint32_t pc24) {
  for (int p = 0; p < g_program_count; p++)
    for (uint32_t h = 0; h < g_programs[p].count; h++) {
      const ModHook* hook = &g_programs[p].hooks[h];
      if (armed(&g_programs[p], hook) && lists(hook, pc24, 0xFFFFFFu)) return 1;
    }
  return 0;
}

uint32_t mod_hook_count(void) {
  uint32_t n = 0;
  for (int p = 0; p < g_program_count; p++) n += g_programs[p].count;
  return n;
}

/* Indexes run through the programs in registration order. With programs of 3 and 2 hooks, index 4
   becomes 1 in the second; past the end gives NULL. */
const ModHook* mod_hook_at(uint32_t index) {
  for (int p = 0; p < g_program_count; p++) {
    if (index < g_programs[p].count) return &g_programs[p].hooks[index];
    index -= g_programs[p].count;
  }
  return NULL;
}

/* The first armed hook in registration order takes the address; later ones listing it do not run,
   even when the first returns 0. */
void mod_hook_dispatch(CpuState* cpu, uint32_t pc24) {
  for (int p = 0; p < g_program_count; p++)
    for (uint32_t h = 0; h < g_programs[p].count; h++) {
      const ModHook* hook = &g_programs[p].hooks[h];
      if (!armed(&g_programs[p], hook) || !lists(hook, pc24, 0xFFFFFFu)) continue;
      const uint32_t r = mod_hook_invoke(cpu, hook, pc24, 0, 0);
      if (r) hook_redirect(r);
      return;
    }
}

static void report(const ModHook* hook, uint32_t pc24, uint32_t kind, const char* text) {
  int i = 0;
  while (i < g_report_count && g_reports[i].hook != hook) i++;
  if (i == g_report_count) {
    if (g_report_count == REPORT_LIMIT) return; /* corrected silently */
    g_reports[g_report_count++].hook = hook;
  }
  if (g_reports[i].reported & kind) return;
  g_reports[i].reported |= kind;
  fprintf(stderr, "[mod_hook] %s at $%06X broke its contract: %s (corrected; reported once)\n",
          hook->name ? hook->name : "", (unsigned)pc24, text);
}

/* Each flag field must hold 0 or 1, or it would spill into its neighbour's bit. */
static uint8_t pack_p(const CpuState* c) {
  return (uint8_t)(c->flag_n << 7 | c->flag_v << 6 | c->flag_m << 5 | c->flag_x << 4 | c->flag_d << 3 |
                   c->flag_i << 2 | c->flag_z << 1 | c->flag_c);
}

uint32_t mod_hook_invoke(CpuState* cpu, const ModHook* hook, uint32_t pc24, uintptr_t value0, uintptr_t value1) {
  if (!cpu || !hook || !hook->function) return 0;
  /* Taken before the call, as these are the values put back if the hook changes them. */
  const uint8_t m = cpu->flag_m, x = cpu->flag_x, e = cpu->flag_e, pb = cpu->pb;
  const uint16_t s = cpu->s;
  const uint32_t r = hook->function(cpu, pc24, value0, value1);
  if (cpu->flag_m != m || cpu->flag_x != x || cpu->flag_e != e) {
    report(hook, pc24, BROKE_MXE, "changed M, X or E");
    cpu->flag_m = m;
    cpu->flag_x = x;
    cpu->flag_e = e;
  }
  if (cpu->s != s) {
    report(hook, pc24, BROKE_S, "changed S");
    cpu->s = s;
  }
  if (cpu->pb != pb) {
    report(hook, pc24, BROKE_PB, "changed PB");
    cpu->pb = pb;
  }
  /* Comes after X is restored, so the width tested is the guest's own: with 8-bit index registers
     the high bytes of X and Y are cleared. */
  if (cpu->flag_x) {
    cpu->x &= 0xFF;
    cpu->y &= 0xFF;
  }
  /* The hook may have changed N, V, D, I, Z or C, which it is allowed to do, so the packed byte is
     rebuilt from the single flags. */
  cpu->p = pack_p(cpu);
  if ((r & 0xFFFFFFu) == 0) return 0;
  /* A redirect needs the bank of one of the hook's sites and a declared 16-bit target, but
     continues in the bank of pc24. With site $008123 and target $9000, a return of $009000 at pc24
     $808123 gives $809000. */
  for (uint32_t i = 0; i < site_count(hook); i++) {
    if (((hook->sites[i] ^ r) & 0xFF0000u) != 0) continue;
    for (uint32_t t = 0; hook->targets && t < hook->target_count; t++)
      if (hook->targets[t] == (uint16_t)r) return (pc24 & 0xFF0000u) | (uint16_t)r;
  }
  report(hook, pc24, BROKE_TARGET, "returned a PC that is not a declared mod_hook_target");
  return 0;
}
