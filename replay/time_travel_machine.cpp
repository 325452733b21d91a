/*
 * Holds the installed table by value, so the caller's record need not outlive the call.
 */
#include "replay/time_travel_machine.h"

namespace {
TimeTravelMachine g_machine = {};
}

extern "C" void time_travel_machine_set(const TimeTravelMachine* machine) {
  g_machine = machine ? *machine : TimeTravelMachine{};
}
extern "C" const TimeTravelMachine* time_travel_machine(void) { return &g_machine; }
