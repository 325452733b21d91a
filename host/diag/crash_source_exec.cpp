/*
 * Fills a HostCrashSource with functions that read the emulated CPU, the call stack, work RAM and
 * the frame number from the runtime's globals. Output takes two routes: print_stack formats its
 * text through put and put_int straight to a file descriptor, while the three log functions hand
 * to_report to the runtime's emitters, with the PmOut as its context pointer.
 */
#include "host/diag/crash_source_exec.h"

#include <unistd.h>

#include <cstring>

#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/contract/recomp_stack.h"
#include "runtime/link/port/services.h"

namespace {

// Everything here runs inside the crash handler: plain reads and write().
const char* current_func() { return recomp_current_func; }

void cpu_regs(HostCpuRegs* r) {
  r->a = g_cpu.a;
  r->x = g_cpu.x;
  r->y = g_cpu.y;
  r->s = g_cpu.s;
  r->d = g_cpu.d;
  r->db = g_cpu.db;
  r->pb = g_cpu.pb;
  r->p = g_cpu.p;
  r->m = g_cpu.flag_m;
  r->xf = g_cpu.flag_x;
  r->e = g_cpu.flag_e;
}

int32_t clamped_depth() {
  // Read once, so the tests and the result use the same value; the result lies between 0 and
  // RECOMP_STACK_CAP.
  int32_t d = g_recomp_stack.depth;
  return d < 0 ? 0 : d > RECOMP_STACK_CAP ? RECOMP_STACK_CAP : d;
}

int32_t stack_depth() { return clamped_depth(); }

const char* stack_name(int32_t i) {
  // Here i is the array index, whereas print_stack's [0] is the entry at depth - 1.
  return i >= 0 && i < clamped_depth() ? g_recomp_stack.name[i] : nullptr;
}

const uint8_t* wram() { return g_ram; }

int32_t frame() { return runtime_frame_number(); }

// The main CPU's cycle counter (the APU counts its own).
uint64_t main_cycles() { return g_cpu.cycles; }

void to_report(void* out, const char* text) { pm_puts(static_cast<PmOut*>(out), text); }
void stack_balance(PmOut* out) { stack_balance_emit(to_report, out); }
void unresolved_abandons(PmOut* out) { unresolved_abandons_emit(to_report, out); }
void dispatch_log(PmOut* out) { dispatch_log_emit(to_report, out); }

void put(int fd, const char* s) {
  size_t n = std::strlen(s);
  while (n > 0) {
    ssize_t w = write(fd, s, n);
    // A short write continues with the remaining bytes; an error or a zero return drops them, so
    // the loop cannot spin.
    if (w <= 0) return;
    s += w;
    n -= (size_t)w;
  }
}

void put_int(int fd, int32_t v) {
  char b[16];
  int i = 15;
  b[i] = 0;
  bool neg = v < 0;
  // Negated as unsigned because -v would overflow for INT32_MIN; this gives 2147483648.
  uint32_t u = neg ? 0u - (uint32_t)v : (uint32_t)v;
  do {
    b[--i] = (char)('0' + u % 10);
    u /= 10;
  } while (u);
  if (neg) b[--i] = '-';
  put(fd, b + i);
}

// The same lines the shadow stack prints, without stdio.
void print_stack(int fd) {
  int32_t depth = clamped_depth();
  put(fd, "Recomp call stack (");
  // The raw depth, so the header can show a count outside the range that the loop walks.
  put_int(fd, g_recomp_stack.depth);
  put(fd, " deep):\n");
  for (int32_t k = 0; k < depth && k < 64; ++k) {
    const char* n = g_recomp_stack.name[depth - 1 - k];
    put(fd, "  [");
    put_int(fd, k);
    put(fd, "] ");
    put(fd, n ? n : "(null)");
    put(fd, "\n");
  }
}

}  // namespace

extern "C" void host_crash_source_exec(HostCrashSource* out) {
  *out = HostCrashSource{};
  out->current_func = current_func;
  out->cpu_regs = cpu_regs;
  out->stack_depth = stack_depth;
  out->stack_name = stack_name;
  out->wram = wram;
  out->frame = frame;
  out->main_cycles = main_cycles;
  out->print_stack = print_stack;
  out->stack_balance = stack_balance;
  out->unresolved_abandons = unresolved_abandons;
  out->dispatch_log = dispatch_log;
}
