/* The launcher's asset paths and the files beside them. */
#ifndef QUILLON_LAUNCHER_CONTENT_ASSETS_H
#define QUILLON_LAUNCHER_CONTENT_ASSETS_H

#include <string>

/* Forward slashes; an absolute path kept; a relative one against the game's
 * assets folder (a leading "assets/" not doubled), or against the
 * executable's folder when no assets root is set. */
std::string resolve_asset_path(const char* path);
/* A PNG (its signature) or a 32-bit TGA (byte 16 of the header) is loaded
 * as it is; anything else has its background keyed out. */
bool asset_loads_directly(const char* path);
/* The netplay moderation list of the folder; until netplay comes there is
 * nothing to read, and both lists stay empty. */
void moderation_load(const char* folder);

#endif
