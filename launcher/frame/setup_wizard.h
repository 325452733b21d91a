/* The first-run setup wizard: the modal "First-run setup" that leads
 * through build tools, BIOS, the game image or disc set and the generate
 * step before the launcher can be used. It keeps no state: every check and
 * action is a model operation, and long actions run as the prepare job,
 * during which the "Setup progress" modal takes its place. */
#ifndef QUILLON_LAUNCHER_FRAME_SETUP_WIZARD_H
#define QUILLON_LAUNCHER_FRAME_SETUP_WIZARD_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* Every frame: by the run loop while a job runs, else by the main frame. */
void draw_setup_wizard_modal(LauncherModel* model, const LauncherTheme* theme);

/* The address the PlayStation image step's "Open redumper" opens. */
extern const char* const kSetupDumperAddress;

#endif
