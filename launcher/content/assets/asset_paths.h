/* Launcher resources and stored resource paths against the game's assets
 * folder. No containment check: callers pass program constants or the
 * user's own settings, never a name from a mod, a service or the network. */
#ifndef QUILLON_LAUNCHER_CONTENT_ASSET_PATHS_H
#define QUILLON_LAUNCHER_CONTENT_ASSET_PATHS_H

#include <string>

/* Forward slashes; an absolute path (also a drive-letter one) kept; a
 * relative one against the executable's folder when no assets root is
 * set, else "assets/..." inside the root's assets folder and anything else
 * beside that folder. An over-long root leaves the path as it is. */
std::string resolve_asset_path(const char* path);
/* The candidate file is the one the stored setting names, written either
 * as it is or relative to the assets folder; errors and missing files are
 * no match. */
bool path_matches_stored_path(const std::string& candidate, const char* stored);

#endif
