/* One launcher run's model: allocated once, filled from the settings, the
 * host's configuration and the starting image path (each may be null). */
#ifndef QUILLON_LAUNCHER_MODEL_MODEL_INIT_H
#define QUILLON_LAUNCHER_MODEL_MODEL_INIT_H

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

void launcher_model_init(LauncherModel* model, const LauncherSettings* settings, const LauncherHostConfig* host,
                         const char* starting_path);
/* A zeroed model on the heap (the record is large); null when out of memory. */
LauncherModel* launcher_model_new(void);
void launcher_model_free(LauncherModel* model);

#ifdef __cplusplus
}
#endif

#endif
