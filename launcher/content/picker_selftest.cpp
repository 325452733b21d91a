#include "launcher/content/picker_selftest.h"

// The desktop pickers are not part of this build, so there is nothing to
// test and the launcher always opens.
extern "C" bool run_picker_selftest(void) { return false; }
