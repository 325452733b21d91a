/* The road through the provider table as the launcher drives it, written in
 * C so that the table's layout is used as C sees it. */
#ifndef QUILLON_TESTS_MODS_PROVIDER_ROAD_H
#define QUILLON_TESTS_MODS_PROVIDER_ROAD_H

#include <stddef.h>

#include "mods/contract/mod_provider.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Installs the archive (a package "road.pkg" with feature "f", an integer
 * option "level" 0..3 and a required resource "data"), enables the
 * feature, sets the option (a refused value first), reads its issue, picks
 * the resource and commits. 1 when every step answered as expected, else 0
 * with the failed step in `failure`. */
int provider_road_run(const RecompLauncherCModProvider* p, const char* archive, const char* resource_path,
                      char* failure, size_t size);

#ifdef __cplusplus
}
#endif

#endif
