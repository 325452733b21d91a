#include "launcher/model/deferred_ops.h"

extern "C" {

void launcher_poll_content_import(LauncherModel*) {}
bool launcher_content_import_busy(const LauncherModel*) { return false; }
bool launcher_peripherals_ready(const LauncherModel*) { return true; }

}  // extern "C"
