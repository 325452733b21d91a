/* The launcher's asset paths and the files beside them. */
#ifndef QUILLON_LAUNCHER_CONTENT_ASSETS_H
#define QUILLON_LAUNCHER_CONTENT_ASSETS_H

#include "launcher/content/assets/asset_paths.h"

/* A PNG (its signature) or a 32-bit TGA (byte 16 of the header) is loaded
 * as it is; anything else has its background keyed out. */
bool asset_loads_directly(const char* path);

#endif
