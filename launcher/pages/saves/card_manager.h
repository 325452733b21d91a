/* The Memory Card Manager's window over the host's card-editing service:
 * its opening from the saves page, its dialogs and the requests its panes
 * raise (the state and the service adapter are card_manager_core.h's; the
 * window is card_manager_ui::draw, page_draws.h). */
#ifndef QUILLON_LAUNCHER_PAGES_CARD_MANAGER_H
#define QUILLON_LAUNCHER_PAGES_CARD_MANAGER_H

#include "launcher/record/launcher_model.h"
#include "launcher/pages/saves/card_manager_core.h"

/* The host's card-editing table under the saves page's name. */
typedef CardManagerService CardEditService;

namespace card_manager_ui {

extern const char* const kManagerTitle; /* "Memory Card Manager" */

/* The saves page's "Open Memory Card Manager": only when the manager is
 * closed, the service's version word is 1 and no game runs. Both slots
 * are opened from the model's card paths. */
void open_manager(LauncherModel* model);
/* Arms the save confirmation for the slot: in place, or (save_as) after a
 * Save As target was chosen. */
void request_save(int32_t slot, bool save_as);
/* The pending action now; a failed open or reload is dropped (its reason
 * is in the status text and the pane), so a clean draft is never prompted
 * for. */
void run_pending_now();
/* The details window, the save and delete confirmations and the
 * unsaved-changes prompt. */
void dialogs(LauncherModel* model);

}  // namespace card_manager_ui

#endif
