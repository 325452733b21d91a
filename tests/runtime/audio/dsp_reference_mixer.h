// The scalar native mixer kept as the reference of the differential test.
#pragma once

#include "runtime/audio/dsp.h"

// One sample, exactly as dsp_run computes it.
void dsp_reference_run(Dsp* d);
