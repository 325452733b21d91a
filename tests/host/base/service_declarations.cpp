// Compiled, never run: the host's log header next to the console core's
// services header, both of which bring the log line's one declaration
// (runtime/log/log.h), so that the two keep compiling in one unit
// (host_log.cpp itself does not include the console's header).
#include "host/base/host_log.h"
#include "runtime/console/console_services.h"
