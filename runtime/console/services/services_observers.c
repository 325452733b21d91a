/* The APU-port read and write observers. The ports' paths hold the global
 * lock while they call them. */
#include <string.h>

#include "runtime/console/services/services.h"
#include "runtime/console/speculative_run.h"

/* Keeps two small tables of callbacks, one for port reads and one for writes, and calls them in
   the order they were added. Both kinds are stored as one generic function pointer type and cast
   back to their own type before the call. During a speculative run the callbacks are skipped. */
enum { OBSERVER_LIMIT = 8 };

typedef void (*AnyFn)(void);

typedef struct ObserverList {
  AnyFn fn[OBSERVER_LIMIT];
  int count;
} ObserverList;

static ObserverList g_read, g_write;

static bool list_add(ObserverList* l, AnyFn fn) {
  if (!fn) return false;
  /* A repeated add succeeds but keeps one entry, so a single remove is enough. */
  for (int i = 0; i < l->count; i++)
    if (l->fn[i] == fn) return true;
  if (l->count == OBSERVER_LIMIT) return false;
  l->fn[l->count++] = fn;
  return true;
}

static void list_remove(ObserverList* l, AnyFn fn) {
  for (int i = 0; i < l->count; i++) {
    if (l->fn[i] != fn) continue;
    memmove(&l->fn[i], &l->fn[i + 1], (size_t)(l->count - i - 1) * sizeof l->fn[0]);
    l->count--;
    return;
  }
}

bool port_read_observer_add(PortReadObserver fn) { return list_add(&g_read, (AnyFn)fn); }
void port_read_observer_remove(PortReadObserver fn) { list_remove(&g_read, (AnyFn)fn); }
bool port_write_observer_add(PortWriteObserver fn) { return list_add(&g_write, (AnyFn)fn); }
void port_write_observer_remove(PortWriteObserver fn) { list_remove(&g_write, (AnyFn)fn); }

uint8_t port_read_observe(uint16_t address, uint8_t value) {
  if (!g_read.count || speculative_run_active()) return value;
  /* Each observer gets the value as the earlier ones left it; the first to return true ends the
     chain. */
  for (int i = 0; i < g_read.count; i++)
    if (((PortReadObserver)g_read.fn[i])(address, &value)) break;
  return value;
}

bool port_write_observe(uint16_t address, uint8_t value) {
  /* Reports the write as handled although nothing was called. */
  if (speculative_run_active()) return true;
  bool handled = false;
  for (int i = 0; i < g_write.count; i++)
    if (((PortWriteObserver)g_write.fn[i])(address, value)) handled = true;
  return handled;
}
