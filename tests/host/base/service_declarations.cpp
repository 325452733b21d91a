// Compiled, never run: the host's log as the console core declares it next
// to the host's own declaration, so that either one drifting stops the build
// (host_log.cpp itself does not include the console's header).
#include "host/base/host_log.h"
#include "runtime/console/console_services.h"
