#include "host/base/crash_stack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

namespace {

// The handler writes the report through a 4 KiB buffer and a few paths;
// a sanitizer build's frames are several times larger than a plain one's.
constexpr size_t kStackBytes = 256 * 1024;

struct HandlerStack {
  void* base = nullptr;
  size_t bytes = 0;
  ~HandlerStack() {
    if (!base) return;
    // The kernel must stop using it before it is unmapped. The main
    // thread's ends with the process: a crash in the exit's own work still
    // has it.
    if (gettid() == getpid()) return;
    stack_t off = {};
    off.ss_flags = SS_DISABLE;
    if (sigaltstack(&off, nullptr) == 0) munmap(base, bytes);
  }
};

thread_local HandlerStack t_stack;

}  // namespace

extern "C" int crash_stack_for_this_thread(void) {
  if (t_stack.base) return 1;
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  // One inaccessible page below it: a handler that runs out faults there
  // instead of writing over whatever lies beneath.
  const size_t bytes = kStackBytes + page;
  void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (base == MAP_FAILED) return 0;
  mprotect(base, page, PROT_NONE);
  stack_t stack = {};
  stack.ss_sp = static_cast<char*>(base) + page;
  stack.ss_size = kStackBytes;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(base, bytes);
    return 0;
  }
  t_stack.base = base;
  t_stack.bytes = bytes;
  return 1;
}
