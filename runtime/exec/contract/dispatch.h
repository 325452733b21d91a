/* Native code for guest addresses computed at run time: the dispatch table
 * (entry address -> four M/X variants), the resume table (mid-routine PC and
 * M/X -> resume body), the ram-guard table (code copied into work RAM, with a
 * hash of its bytes) and the registry of program modules binding one set of
 * tables to the game image it was generated from. */
#ifndef QUILLON_EXEC_DISPATCH_H
#define QUILLON_EXEC_DISPATCH_H

#include <stdint.h>
#include <stdio.h>

#include "runtime/exec/contract/cpu_state.h"
#include "runtime/text/report_text.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One row per entry address, sorted ascending, addresses unique. */
typedef struct DispatchEntry {
  uint32_t address;     /* 24-bit */
  RecompFn variants[4]; /* index M * 2 + X; null when not generated */
  uint8_t flags;        /* read by the bridge */
} DispatchEntry;

/* A resume body: (cpu, entry S, entry kind, entry kind). */
typedef int32_t (*ResumeFn)(CpuState* cpu, uint16_t entry_s, uint8_t kind, uint8_t kind2);

/* Sorted by pc * 4 + mx. */
typedef struct ResumeEntry {
  uint32_t pc; /* 24-bit */
  uint8_t mx;  /* M * 2 + X */
  ResumeFn body;
} ResumeEntry;

/* Sorted by address; banks $7E/$7F. */
typedef struct RamGuardEntry {
  uint32_t address;
  uint32_t length;
  uint32_t hash; /* FNV-1a 32 of the bytes as generated */
} RamGuardEntry;

typedef struct ProgramModule {
  const char* id; /* non-empty, unique */
  const char* note; /* never read */
  const DispatchEntry* dispatch;
  uint32_t dispatch_count;
  const RamGuardEntry* ram_guard;
  uint32_t ram_guard_count;
  uint32_t image_size; /* 0 = any size */
  uint8_t image_sha256[32];
  const char* program_digest;    /* 64 hex digits */
  const char* generation_digest; /* 64 hex digits */
  const ResumeEntry* resume;
  uint32_t resume_count;
} ProgramModule;

#define PROGRAM_MODULE_MAX 16

/* The generated program's own tables (module "main"). The game code defines
 * these; an empty program stands in until it is linked. */
extern const DispatchEntry recomp_main_dispatch[];
extern const uint32_t recomp_main_dispatch_count;
extern const RamGuardEntry recomp_main_ram_guard[];
extern const uint32_t recomp_main_ram_guard_count;
extern const ResumeEntry* const recomp_main_resume;
extern const uint32_t recomp_main_resume_count;
extern const uint8_t recomp_main_image_sha256[32];
extern const char* const recomp_main_program_digest;
extern const char* const recomp_main_generation_digest;
#define RECOMP_MAIN_IMAGE_SIZE 0x80000u

/* Lookups in the current tables. */
const DispatchEntry* dispatch_row(uint32_t address24);
const RamGuardEntry* ram_guard_row(uint32_t address24);
ResumeFn resume_row(uint32_t pc24, uint8_t mx);
ResumeFn resume_lookup(CpuState* cpu, uint32_t pc24);

int mirror_equivalent(uint32_t address24);
int same_target(uint32_t a24, uint32_t b24);

/* 0 when the address may run natively. */
int ram_guard_check(CpuState* cpu, uint32_t address24);
RecompFn dispatch_lookup(CpuState* cpu, uint32_t address24);
uint8_t dispatch_flags(uint32_t address24);

int32_t dispatch_call_nosite(CpuState* cpu, uint32_t target24, uint16_t fallback_s);
int32_t dispatch_native_call(CpuState* cpu, uint32_t target24, uint8_t entry_kind);
int32_t dispatch_jsr(CpuState* cpu, uint32_t target24, uint16_t return_address);
int32_t dispatch_call_kind(CpuState* cpu, uint32_t target24, uint32_t site, uint8_t kind, int32_t extra);
int32_t resume_call(CpuState* cpu, uint32_t target24, uint16_t entry_s, uint8_t kind, ResumeFn body);

void dispatch_counts(uint64_t* dispatches, uint64_t* misses);
extern uint64_t native_dispatches;
extern uint64_t dispatch_misses;

const char* dispatch_fallback_reason(uint32_t address24, uint8_t mx);
void dispatch_log_write(FILE* out);
/* The same crash-report section, safe in a signal handler. */
void dispatch_log_emit(ReportTextSink put, void* context);
/* The dispatch event log is compiled out: both queries answer 0. */
uint64_t dispatch_log_total(void);
uint64_t dispatch_log_shown(void);
void aot_resume(uint32_t mx_key);

int program_module_register(const ProgramModule* module);
const ProgramModule* program_module_lookup(const char* id);
uint32_t program_module_count(void);
const ProgramModule* program_module_at(uint32_t index);
int program_module_matches(const ProgramModule* module, const uint8_t* image, uint32_t size);
void program_module_activate(const ProgramModule* module);
const ProgramModule* program_module_active(void);

void dispatch_tables_clear(void);
int image_offset_maps(uint32_t address24, uint32_t image_offset, uint32_t count);

/* Fills module "main" from the generated tables and registers it; runs
 * before main(). */
void main_module_register(void);

#ifdef __cplusplus
}
#endif

#endif
