// The launcher driver's card-editing service: "--card-editing" hands the
// model an in-process fake of the host's card-editing table (card 1 holds
// two saves, "ALPHA" with a two-frame icon of red then green and "BETA";
// card 2 is empty), whose copies and saves change its drafts.
// "--card-drag FRAME" then drags the first save of card 1 onto card 2's pane
// from that frame on, with mouse events pushed into SDL's queue. At the end
// the driver prints each request as "card-request OP SLOT TARGET PATH", the
// manager's status as "card-status TEXT" and the saves of each card as
// "card-saves SLOT NAME...". The panel "saves_page" draws the saves page.
#pragma once

#include "launcher/record/launcher_model.h"

// Consumes the option at argv[i] (and its value); false when it is none.
bool card_editing_driver_option(int argc, char** argv, int* i);
// Installs the service's frame hook after the driver's own (chained).
void card_editing_driver_setup();
void card_editing_driver_report();
