/* One GSU step around the dispatch table, the run loop against the master
 * clock, STOP and the process-wide run log. */
#include "runtime/coproc/gsu/gsu.h"
#include "runtime/coproc/gsu/gsu_replay.h"

#include <stdlib.h>

/* Drives the GSU from the master clock. gsu_run turns elapsed clocks into a budget and steps until
   less than one idle unit is left; each step runs the opcode waiting in the pipeline while the
   next byte is fetched behind it. A hook on the waiting opcode's address is called first and may
   send the program elsewhere. STOP closes the run's log entry and passes a pending replay on,
   which gsu_run serves right after that step. */
#define GSU_IDLE_UNIT 6
#define GSU_MAX_ITERATIONS 2000000

static struct {
  const SuperFx* owner; /* only compared, never followed */
  uint32_t count;
  GsuRunLogEntry ring[GSU_RUN_LOG_SIZE];
} g_run_log;

void gsu_run_log_start(SuperFx* g) {
  GsuRunLogEntry* e = &g_run_log.ring[g_run_log.count % GSU_RUN_LOG_SIZE];
  e->startMaster = g->r.lastClock;
  e->stopMaster = 0;
  e->pc24 = (uint32_t)g->r.pbr << 16 | g->r.r[15].value;
  g_run_log.count++;
  g_run_log.owner = g;
}

int gsu_copy_run_log(GsuRunLogEntry* out, int capacity) {
  if (!out || capacity <= 0) return 0;
  uint32_t n = g_run_log.count < GSU_RUN_LOG_SIZE ? g_run_log.count : GSU_RUN_LOG_SIZE;
  if ((uint32_t)capacity < n) n = (uint32_t)capacity;
  const uint32_t first = g_run_log.count - n;
  for (uint32_t i = 0; i < n; i++) out[i] = g_run_log.ring[(first + i) % GSU_RUN_LOG_SIZE];
  return (int)n;
}

void gsu_stop(SuperFx* g) {
  if (!(g->r.cfgr & 0x80)) {
    g->r.sfr |= GSU_SFR_IRQ;
    g->r.irq = 1;
  }
  /* Replay copies stop through here too; the owner test keeps them from closing the real GSU's
     entry. */
  if (g_run_log.owner == g && g_run_log.count) {
    GsuRunLogEntry* e = &g_run_log.ring[(g_run_log.count - 1) % GSU_RUN_LOG_SIZE];
    /* lastClock is the end of the slice being run, so the unspent budget is taken off: 1000 with
       240 left gives 760. */
    if (!e->stopMaster) e->stopMaster = g->r.lastClock - (uint64_t)(g->r.budget > 0 ? g->r.budget : 0);
  }
  g->r.sfr &= (uint16_t)~GSU_SFR_GO;
  /* gsu_step has already fetched the byte after STOP; a NOP takes its place. */
  g->r.pipeline = 0x01;
  g->fetchAddress = GSU_NO_FETCH;
  gsu_replay_on_stop(g);
}

static bool run_hook(SuperFx* g) {
  for (uint16_t i = 0; i < g->hookCount; i++) {
    if (g->hooks[i].address != g->fetchAddress) continue;
    g->redirect = false;
    if (g->hooks[i].callback) g->hooks[i].callback(g, g->fetchAddress, g->hooks[i].user);
    if (!g->redirect) return false;
    g->redirect = false;
    const uint16_t pc = g->redirectPc;
    g->fetchAddress = (uint32_t)g->r.pbr << 16 | pc;
    g->r.pipeline = gsu_fetch(g, pc);
    /* Same relation as after a normal step: the pipeline holds the byte at fetchAddress and R15
       names the next one. */
    g->r.r[15].value = (uint16_t)(pc + 1);
    return true;
  }
  return false;
}

void gsu_step(SuperFx* g) {
  if (!(g->r.sfr & GSU_SFR_GO)) {
    gsu_spend(g, GSU_IDLE_UNIT);
    return;
  }
  if (g->hookCount && g->fetchAddress != GSU_NO_FETCH && run_hook(g)) return;
  const uint8_t op = g->r.pipeline;
  g->steps++;
  GsuTraceRecord* t = &g->trace[g->steps & (GSU_TRACE_SIZE - 1)];
  t->step = g->steps;
  t->r15 = g->r.r[15].value;
  t->sfr = g->r.sfr;
  t->pbr = g->r.pbr;
  t->opcode = op;
  g->fetchAddress = (uint32_t)g->r.pbr << 16 | g->r.r[15].value;
  /* The next byte is fetched before the current opcode runs, so after a jump the byte behind it
     still executes. */
  g->r.pipeline = gsu_fetch(g, g->r.r[15].value);
  g->r.r[15].written = 0;
  gsu_ops[op](g, op);
  if (g->r.r[14].written) {
    g->r.r[14].written = 0;
    gsu_start_rom_load(g);
  }
  if (!g->r.r[15].written) g->r.r[15].value++;
  g->r.r[15].written = 0;
}

static bool idle(const SuperFx* g) {
  return !(g->r.sfr & GSU_SFR_GO) && !g->r.romCountdown && !g->r.ramCountdown &&
         !gsu_replay_requested(g);
}

void gsu_run(SuperFx* g, uint64_t master) {
  if (!g) return;
  if (master < g->r.lastClock) {
    /* Time went back (a reset or a state load): start owing afresh. */
    g->r.lastClock = master;
    g->r.budget = 0;
    return;
  }
  /* Owed clocks saturate: a long stretch without the GSU (or a far jump of
   * the clock) must not wrap the budget round to a debt. */
  const uint64_t elapsed = master - g->r.lastClock;
  const int64_t room = GSU_BUDGET_LIMIT - (g->r.budget < GSU_BUDGET_LIMIT ? g->r.budget : GSU_BUDGET_LIMIT);
  g->r.budget += elapsed > (uint64_t)room ? room : (int64_t)elapsed;
  g->r.lastClock = master;
  /* Idle units count as well; budget left over at the limit waits for the next call. */
  int64_t left = GSU_MAX_ITERATIONS;
  while (g->r.budget >= GSU_IDLE_UNIT && left > 0) {
    if (idle(g)) {
      /* Bulk form of the idle step: a budget of 100 takes 16 units and leaves 4, which ends the
         loop. */
      int64_t k = g->r.budget / GSU_IDLE_UNIT;
      if (k > left) k = left;
      g->r.budget -= k * GSU_IDLE_UNIT;
      left -= k;
      continue;
    }
    gsu_step(g);
    left--;
    if (gsu_replay_requested(g)) gsu_replay_serve(g);
  }
}

bool gsu_set_pc_hook(SuperFx* g, uint32_t address, GsuPcHookFn callback, void* user) {
  if (!g) return false;
  address &= 0xFFFFFF;
  for (uint16_t i = 0; i < g->hookCount; i++) {
    if (g->hooks[i].address != address) continue;
    if (callback) {
      g->hooks[i].callback = callback;
      g->hooks[i].user = user;
    } else {
      /* The last entry fills the gap; order does not matter, as each address has at most one hook. */
      g->hooks[i] = g->hooks[--g->hookCount];
    }
    return true;
  }
  if (!callback) return true;
  if (g->hookCount == g->hookCapacity) {
    /* Doubles from 8 up to 32768; the next size would not fit the 16-bit capacity, so the add
       fails and the table stays as it was. */
    const uint32_t capacity = g->hookCapacity ? g->hookCapacity * 2u : 8u;
    if (capacity > 0xFFFF) return false;
    GsuPcHook* grown = (GsuPcHook*)realloc(g->hooks, capacity * sizeof *grown);
    if (!grown) return false;
    g->hooks = grown;
    g->hookCapacity = (uint16_t)capacity;
  }
  g->hooks[g->hookCount++] = (GsuPcHook){address, callback, user};
  return true;
}

void gsu_clear_pc_hooks(SuperFx* g) {
  if (g) g->hookCount = 0;
}

void gsu_hook_redirect(SuperFx* g, uint16_t pc) {
  if (!g) return;
  g->redirect = true;
  g->redirectPc = pc;
}

uint16_t gsu_get_register(const SuperFx* g, int n) { return g ? g->r.r[n & 15].value : 0; }

/* R15 set here changes the next fetch, not the opcode already in the pipeline. */
void gsu_set_register(SuperFx* g, int n, uint16_t v) {
  if (!g) return;
  g->r.r[n & 15].value = v;
  if ((n & 15) == 14) gsu_start_rom_load(g);
}
