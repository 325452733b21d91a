// A module header that keeps to the base.
#include "host/base/text_util.h"
