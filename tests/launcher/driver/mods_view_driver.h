// The launcher driver's mods view option: "--mods-fake NAME" gives the host
// a plain fake provider ("disable-all": three enabled features whose second
// refuses to be switched off; "folder": a feature with a folder resource at
// the path of MODS_DRIVER_FOLDER; "drag": a number slider the driver drags
// with SDL events from frame 20; "refused": the Installed packages page
// with an install refused at frame 3 for a long reason). Every desktop open is recorded instead
// of run. At the end the driver prints the provider's calls ("mods-call"),
// the opens ("mods-open"), the status line ("mods-status") and the last
// frame's item rectangles ("mods-item label x0 y0 x1 y1").
#pragma once

#include "launcher/record/launcher_model.h"

bool mods_view_driver_option(int argc, char** argv, int* i);
bool mods_view_driver_setup(LauncherHostConfig* config);
void mods_view_driver_report();
