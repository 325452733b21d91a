/*
 * Holds the process-wide machine record by value, empty until one is set.
 */
#include "title/title_machine.h"

namespace {
TitleMachine g_machine;
}

extern "C" {

void title_machine_set(const TitleMachine* machine) {
  g_machine = machine ? *machine : TitleMachine{};
}

const TitleMachine* title_machine(void) { return &g_machine; }

}  // extern "C"
