// Switches every fast path with a reference form to that form (or back).
#pragma once

#include "runtime/exec/bridge.h"

inline void fast_paths_reference(bool on) { bridge_set_reference_paths(on ? 1 : 0); }
