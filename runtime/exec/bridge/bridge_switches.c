/* The bridge's environment switches: every one read into one record the
 * first time any part of the bridge asks, so nothing else looks them up. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/exec/bridge/bridge_internal.h"

static BridgeSwitches g_switches;
static int g_switches_read;

/* On unless it begins with "0". */
static int env_on_unless_zero(const char* name) {
  const char* v = getenv(name);
  return !(v && v[0] == '0');
}

/* Set to anything but "" or "0". */
static int env_set_not_zero(const char* name) {
  const char* v = getenv(name);
  return v && *v && strcmp(v, "0") != 0;
}

static void read_range(const char* name, unsigned long* lo, unsigned long* hi) {
  *lo = 1;
  *hi = 0;
  const char* v = getenv(name);
  unsigned long a, b;
  if (v && sscanf(v, "%lx-%lx", &a, &b) == 2) {
    *lo = a;
    *hi = b;
  }
}

static void read_diag(StepDiag* d) {
  const char* v = getenv("QUILLON_INTERP_PCTRACE");
  d->pctrace = v ? strtol(v, NULL, 10) : 0;
  if (d->pctrace < 0) d->pctrace = 0;
  d->badpb = getenv("QUILLON_TRAP_BADPB") != NULL;
  d->wlog_state = getenv("QUILLON_WLOG_STATE") != NULL;
  d->yield_diag = getenv("QUILLON_YIELD_DIAG") != NULL;
  d->xce = getenv("QUILLON_XCE_TRACE") != NULL;
  d->dtrace = getenv("QUILLON_INTERP_DTRACE") != NULL;
  d->trace = getenv("QUILLON_INTERP_TRACE") != NULL;
  d->yield_stack = getenv("QUILLON_YIELD_STACK_DIAG") != NULL;
  unsigned long lo, hi;
  read_range("QUILLON_CYC_WATCH", &lo, &hi);
  d->cyc_lo = (uint32_t)lo;
  d->cyc_hi = (uint32_t)hi;
  d->c2 = getenv("QUILLON_C2WATCH") != NULL;
  d->any = d->pctrace || d->badpb || d->wlog_state || d->yield_diag || d->xce || d->dtrace || d->trace ||
           d->yield_stack || d->cyc_lo <= d->cyc_hi || d->c2;
}

static void read_switches(BridgeSwitches* s) {
  read_diag(&s->diag);
  const char* v = getenv("QUILLON_INTERP_STEP_CAP");
  s->step_cap = 2000000;
  if (v && *v) {
    long long n = strtoll(v, NULL, 10);
    s->step_cap = n < 1000 ? 1000 : n;
  }
  s->nested_wait = env_on_unless_zero("QUILLON_QUIESCENT_NESTED_WAIT");
  s->pollgate = !env_set_not_zero("QUILLON_NO_POLLGATE");
  s->vblank_ff = !env_set_not_zero("QUILLON_NO_VBLANK_FF");
  s->d9_poll = !env_set_not_zero("QUILLON_NO_D9FF");
  s->vff_log = getenv("QUILLON_VFF_LOG") != NULL;
  s->deadline_diag = getenv("QUILLON_DEADLINE_DIAG") != NULL;
  read_range("QUILLON_IBRWATCH", &s->ibr_lo, &s->ibr_hi);
  const char* f = getenv("QUILLON_IBRWATCH_FRAME");
  s->ibr_frame = f && *f ? strtol(f, NULL, 0) : -1;
  const char* t = getenv("QUILLON_WLOG_INTERP_TARGET");
  s->wlog_target = t && *t ? (int32_t)(strtoul(t, NULL, 16) & 0xFFFFFFu) : -1;
  read_range("QUILLON_TRAP_YIELD", &s->trap_yield_lo, &s->trap_yield_hi);
  s->apu_flush_thresh = 1024;
  const char* thresh = getenv("QUILLON_LLE_APU_FLUSH_THRESH");
  if (thresh && *thresh) {
    long long n = strtoll(thresh, NULL, 0);
    s->apu_flush_thresh = n < 0 ? 0 : (uint64_t)n;
  }
  s->apu_port_diag = getenv("QUILLON_APU_PORT_DIAG") != NULL;
  s->regwrite_diag = getenv("QUILLON_REGWRITE_DIAG") != NULL;
  s->noapu = getenv("QUILLON_INTERP_NOAPU") != NULL;
  s->lle_bounce = env_on_unless_zero("QUILLON_LLE_BOUNCE");
  s->idle_poll_irq_cap = env_on_unless_zero("QUILLON_IDLE_POLL_IRQ_CAP");
  s->interp_target = -1;
  const char* one = getenv("QUILLON_LLE_INTERP_TARGET");
  if (one && *one) {
    char* end;
    unsigned long target = strtoul(one, &end, 16);
    if (end != one) s->interp_target = (int32_t)(target & 0xFFFFFFu);
  }
  /* The path is kept: the environment it came from may change later. */
  const char* file = getenv("QUILLON_LLE_INTERP_TARGET_FILE");
  s->interp_target_file = file && *file ? strdup(file) : NULL;
  const char* resume = getenv("QUILLON_AOT_RESUME");
  s->aot_resume = !(resume && resume[0] == '0') && !s->interp_target_file;
}

const BridgeSwitches* bridge_switches(void) {
  if (!g_switches_read) {
    g_switches_read = 1;
    read_switches(&g_switches);
  }
  return &g_switches;
}
