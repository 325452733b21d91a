// The parts of launcher_model_init, one file each.
#pragma once

#include "launcher/record/launcher_model.h"

void init_copy_host(LauncherModel* m, const LauncherHostConfig* h, const char* starting_path);
void init_normalise_settings(LauncherModel* m, const LauncherHostConfig* h);
const SystemDescriptor* init_select_profile(const LauncherHostConfig* h);
