/* The launcher's only way to the desktop's opener. Every address that comes
 * from outside (a mod, a service, the network) goes through
 * launcher_open_link's check; only addresses the program built itself (a
 * folder's file:// URI) go to launcher_open_url directly. */
#ifndef QUILLON_LAUNCHER_UI_OPEN_URL_H
#define QUILLON_LAUNCHER_UI_OPEN_URL_H

#include <string>

struct ImGuiContext;

/* Hands the text to SDL_OpenURL (never a shell). Empty: opened; else the
 * reason it was not. */
std::string launcher_open_url(const char* text);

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
