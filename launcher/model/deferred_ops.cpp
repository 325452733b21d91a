#include "launcher/model/deferred_ops.h"

extern "C" {

bool launcher_peripherals_ready(const LauncherModel*) { return true; }

}  // extern "C"
