/* The automatch windows: "Automatch" picks one of the lobby server's
 * queues, "Match found" answers a match the server offers. */
#ifndef QUILLON_LAUNCHER_NETPLAY_AUTOMATCH_PANEL_H
#define QUILLON_LAUNCHER_NETPLAY_AUTOMATCH_PANEL_H

#include <stdint.h>

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* What get_automatch_queue fills (zeroed first; texts NUL-terminated). */
typedef struct NetplayAutomatchQueue {
  char id[48];
  char label[64]; /* empty: the id is shown */
  char description[128];
  char release[52];
} NetplayAutomatchQueue;
static_assert(sizeof(NetplayAutomatchQueue) == 292, "the service's queue record");

/* What get_automatch_match fills (zeroed first). */
typedef struct NetplayAutomatchMatch {
  char opponent_name[64];
  char opponent_handle[64];
  char country[4];
  char queue[64];
  int32_t latency_ms;         /* negative: unknown */
  int32_t auto_decline_seconds;
} NetplayAutomatchMatch;
static_assert(sizeof(NetplayAutomatchMatch) == 204, "the service's match record");

/* Draws nothing without a netplay service. */
void draw_automatch_panel(LauncherModel* model, const LauncherTheme* theme);

#endif
