/* The view state: which view the launcher's main frame draws. */
#ifndef QUILLON_LAUNCHER_RECORD_VIEW_H
#define QUILLON_LAUNCHER_RECORD_VIEW_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The view the main frame draws. */
typedef enum LauncherView {
  LAUNCHER_VIEW_DASHBOARD = 0,
  LAUNCHER_VIEW_SETTINGS = 1,
  LAUNCHER_VIEW_CONTROLLER = 2,
  LAUNCHER_VIEW_NETPLAY = 3,
  LAUNCHER_VIEW_MODS = 4,
  LAUNCHER_VIEW_ASSIST_TOOLS = 5,
  LAUNCHER_VIEW_CREDITS = 6,
  LAUNCHER_VIEW_LOBBY = 7,
  LAUNCHER_VIEW_NETPLAY_MODE = 8,
  LAUNCHER_VIEW_SIGN_IN = 9,
  LAUNCHER_VIEW_CUSTOM_CONTENT = 10
} LauncherView;

/* The view's display name; "?" outside 0..10. */
const char* launcher_view_name(int view);

#ifdef __cplusplus
}
#endif

#endif
