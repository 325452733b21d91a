// The base reaching into the host above it.
#include "host/base/terminal.h"
 #  include <host/capture/capture.h>
