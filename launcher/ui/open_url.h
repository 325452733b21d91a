/* The launcher's only way to the desktop's opener. Every address that comes
 * from outside (a mod, a service, the network) goes through
 * launcher_open_link's check; only addresses the program built itself (a
 * folder's file:// URI) go to launcher_open_folder directly. */
#ifndef QUILLON_LAUNCHER_UI_OPEN_URL_H
#define QUILLON_LAUNCHER_UI_OPEN_URL_H

#include <string>

struct ImGuiContext;

/* Hands the text to SDL_OpenURL (never a shell). Empty: opened; else the
 * reason it was not. */
std::string launcher_open_url(const char* text);

/* Opens a folder's file:// URI the program built in the desktop's file
 * manager through xdg-open (never a shell), waiting for its answer a while:
 * empty when it opened the folder (or is still at it after 2 seconds),
 * else why not ("no opener (xdg-open) is installed", "xdg-open found no
 * program that opens folders (exit status 3)"). The test hook records it
 * as launcher_open_url's does. */
std::string launcher_open_folder(const char* uri);

/* An http:// or https:// address (scheme in any ASCII case) with a
 * non-empty host, no control characters, blanks or backslashes, and at most
 * 2,048 bytes. */
bool launcher_link_allowed(const char* address);
/* launcher_open_url for an allowed address; a refused one reaches nothing. */
std::string launcher_open_link(const char* address);

/* Dear ImGui's shell opener (links of its own widgets) through the check. */
bool launcher_open_in_shell(ImGuiContext* context, const char* address);

/* Tests: with a hook set, launcher_open_url records the text through it
 * instead of opening it (null: open again). */
typedef void (*LauncherOpenUrlHook)(const char* text, void* user);
void launcher_set_open_url_hook(LauncherOpenUrlHook hook, void* user);

#endif
