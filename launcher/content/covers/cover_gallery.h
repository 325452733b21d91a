/* The pictures kept for one game in its own folder of the artwork folder,
 * in display order: front covers, backs, disc pictures, then the rest. */
#ifndef QUILLON_LAUNCHER_CONTENT_COVER_GALLERY_H
#define QUILLON_LAUNCHER_CONTENT_COVER_GALLERY_H

#include <filesystem>
#include <vector>

/* The regular .png, .jpg, .jpeg and .tga files of at most 32 MiB in
 * artwork_folder/game_name (never through a link). Empty for a game name
 * that could leave the artwork folder, for a missing or unreadable folder
 * and on any error. */
std::vector<std::filesystem::path> scan_cover_images(const char* artwork_folder, const char* game_name);
/* 0 when the file name holds "front", 1 "back", 2 "disc", else 3 (any case). */
int cover_order_key(const std::filesystem::path& path);

#endif
