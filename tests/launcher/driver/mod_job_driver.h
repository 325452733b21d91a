// The launcher driver's mod commit job options: "--mods blocking" gives the
// host a provider whose preparation reports 0.5 and then waits until a byte
// arrives on the pipe named by "--latch"; "--play-frame N" presses PLAY on
// frame N; "--close-while-job" asks the window to close on the first frame
// the job runs. The first frame of the job waits until the preparation has
// reported its progress. At the end the driver prints the model's status line and
// view.
#pragma once

#include "launcher/record/launcher_model.h"

// Consumes the option at argv[i] (and its value); false when it is none of them.
bool mod_job_driver_option(int argc, char** argv, int* i);
// Installs the provider and the frame hook when asked; true when it did.
bool mod_job_driver_setup(LauncherHostConfig* config);
void mod_job_driver_report();
