/* Fakes of the coverage queries the package list consults, answering false,
 * for the mod runtime's own tests that do not link the execution core's
 * coverage module; weak, so a test that links it gets the real ones. */
#include <stdbool.h>

#include "runtime/exec/coverage/coverage.h"

__attribute__((weak)) bool coverage_mod_exposed(void) { return false; }
__attribute__((weak)) bool coverage_capture_active(void) { return false; }
__attribute__((weak)) void coverage_set_mod_request(bool on) { (void)on; }
__attribute__((weak)) const char* coverage_enable_source(void) { return "default"; }
