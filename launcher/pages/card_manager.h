/* The Memory Card Manager's window over the host's card-editing service:
 * its opening from the saves page and the requests its panes raise (the
 * state and the service adapter are card_manager_core.h's). */
#ifndef QUILLON_LAUNCHER_PAGES_CARD_MANAGER_H
#define QUILLON_LAUNCHER_PAGES_CARD_MANAGER_H

#include "launcher/launcher_model.h"
#include "launcher/pages/card_manager_core.h"

namespace card_manager_ui {

/* The saves page's "Open Memory Card Manager". */
void open_manager(LauncherModel* model);

}  // namespace card_manager_ui

#endif
