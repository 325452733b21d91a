// A module file: the base is fine, the settings record is not.
#include "host/base/host_log.h"
#include "host/config/host_config.h"
