// The Memory Card Manager's window.
#include "launcher/pages/card_manager.h"

namespace card_manager_ui {

// The window comes with the manager's panes; until then the button opens
// nothing (no host of this program supplies the service).
void open_manager(LauncherModel*) {}

}  // namespace card_manager_ui
