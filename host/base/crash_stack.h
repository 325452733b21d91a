/* A stack of its own for the crash handler on each thread. A stack
 * overflow leaves the thread's own stack with no room for a handler, and
 * without one the crash would end the program with no report, no line and
 * no word on the battery save. */
#ifndef QUILLON_HOST_CRASH_STACK_H
#define QUILLON_HOST_CRASH_STACK_H

#ifdef __cplusplus
extern "C" {
#endif

/* Gives the calling thread its handler stack (once; later calls do
 * nothing). Every thread the program starts calls it first thing; the
 * stack is released when the thread ends. Returns 0 when the stack could
 * not be had (the handler then runs on the thread's own stack). */
int crash_stack_for_this_thread(void);

#ifdef __cplusplus
}
#endif

#endif
