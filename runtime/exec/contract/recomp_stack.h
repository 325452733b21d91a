/* The shadow stack of native guest frames live on the host stack, the
 * pending host return of tail jumps, the pending resume target, the
 * interpreter-floor nesting count and the table of unresolved abandons. */
#ifndef QUILLON_EXEC_RECOMP_STACK_H
#define QUILLON_EXEC_RECOMP_STACK_H

#include <stdint.h>
#include <stdio.h>

#include "runtime/exec/contract/cpu_state.h"
#include "runtime/text/report_text.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RECOMP_STACK_CAP 64
#define RECOMP_ABANDON_SITES 256

typedef struct RecompStack {
  const char* name[RECOMP_STACK_CAP];
  uint16_t entry_s[RECOMP_STACK_CAP];
  uint8_t kind[RECOMP_STACK_CAP]; /* raw entry_kind */
  uint8_t hrv[RECOMP_STACK_CAP];  /* return size: kind when 2 or 3, else 0 */
  uint8_t live[RECOMP_STACK_CAP]; /* may be matched by an ancestor search */
  uint8_t tail[RECOMP_STACK_CAP]; /* entered by a tail jump */
  int32_t depth;
  int32_t last_pop_depth; /* depth after the last pop; -1 after every push */
  int32_t wlog_depth;     /* frame whose pop ends the write log; -1 none */
} RecompStack;

extern RecompStack g_recomp_stack;

typedef struct PendingHostReturn {
  uint8_t valid;
  uint16_t entry_s;
  uint8_t entry_kind;
} PendingHostReturn;

/* push, then clear the new frame's live flag (native calls the bridge makes
 * from interpreted code). */
int32_t recomp_stack_push_bridged(const char* name);
int32_t recomp_stack_find_ancestor_after_pull(uint16_t s1);
/* 1 when S after a return's pull is the newest frame's own return: the
 * routine that frame stands for has returned as well (a hand-over whose
 * routine dropped its caller's return address); else 0. */
int recomp_stack_newest_returned(uint16_t s1);
int recomp_stack_frame(int32_t index, uint16_t* entry_s, uint8_t* kind, uint8_t* tail);
int32_t recomp_stack_depth(void);
int32_t recomp_stack_last_pop_depth(void);

void host_return_save(PendingHostReturn* out);
void host_return_restore(const PendingHostReturn* in);

void resume_target_set(uint32_t target24, uint16_t entry_s, uint8_t kind);
uint32_t resume_target_take(uint16_t* entry_s, uint8_t* kind);

void interp_floor_enter(void);
void interp_floor_leave(void);
int interp_floor_active(void);

/* Empties the stack, the floor nesting and the pending host return. */
void recomp_context_reset(void);

void recomp_stack_print(void);
void recomp_stack_dump(FILE* out, uint16_t s);

int32_t abandon_balanced(CpuState* cpu, uint32_t site, uint16_t entry_s, uint8_t hrv);

/* Crash-report sections; the emit forms are safe in a signal handler. */
void unresolved_abandons_write(FILE* out);
void stack_balance_write(FILE* out);
void unresolved_abandons_emit(ReportTextSink put, void* context);
void stack_balance_emit(ReportTextSink put, void* context);
void stack_balance_report(void);

/* Runs fn(data) with an empty guest context and restores the old one;
 * aborts when fn leaves a guest call unfinished. */
void run_host_in_guest_context(void (*fn)(void* data), void* data);

/* Unresolved-abandon totals, for reports and tests. */
typedef struct AbandonSite {
  uint32_t site;
  uint64_t hits;
  int32_t first_frame;
  int32_t last_frame;
  uint8_t last_hrv;
} AbandonSite;
typedef struct AbandonTable {
  AbandonSite sites[RECOMP_ABANDON_SITES];
  uint64_t total_hits;
  int32_t distinct_sites;
  uint64_t overflowed_hits;
} AbandonTable;
const AbandonTable* abandon_table(void);

#ifdef __cplusplus
}
#endif

#endif
