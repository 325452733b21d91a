/* The launcher library's process-wide settings for hosts and other launcher
 * parts: the assets root, the frame hook, the host system service, two
 * read-only queries, and the end of a built-in browse. */
#ifndef QUILLON_LAUNCHER_UI_ENTRY_POINTS_H
#define QUILLON_LAUNCHER_UI_ENTRY_POINTS_H

#include <string>

struct LauncherModel;
struct LauncherWindow;
struct LauncherPage;

/* (user data, model or null, window, stage 0 before the GUI frame or 1 after
 * it was rendered) */
typedef void (*LauncherFrameHook)(void* user, LauncherModel* model, LauncherWindow* window, int stage);

/* Null leaves the root empty. */
void launcher_set_assets_root(const char* path);
const std::string& launcher_assets_root();
/* A copy with every backslash turned into "/"; empty for null. */
std::string path_with_forward_slashes(const char* path);

void launcher_set_frame_hook(LauncherFrameHook hook, void* user);
LauncherFrameHook launcher_frame_hook(void** user);

const char* launcher_backend_name();
/* The first of the page table's 12 rows. */
const LauncherPage* launcher_page_table();

/* Closes the built-in browser (its state back to the defaults) and then
 * hands the path, or null for a cancel, to the completion it carried. */
void builtin_browser_finish(const char* path);

#endif
