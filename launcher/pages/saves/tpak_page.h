/* Game Boy cartridges in a Transfer Pak: one port's body of the "tpak"
 * page (pak_body_transfer, device_pages.h) and the cartridge library a
 * host can offer (also drawn by the lobby room). The page's visibility is
 * launcher_page_tpak_visible (page_draws.h). */
#ifndef QUILLON_LAUNCHER_PAGES_TPAK_PAGE_H
#define QUILLON_LAUNCHER_PAGES_TPAK_PAGE_H

#include <stdint.h>

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* The host's cartridge identification in the detail bytes of a port's
 * Transfer Pak answer (LauncherTpakInfo). */
typedef struct TpakIdentification {
  char name[64];
  char title[48];
  char id[16];
  int32_t picture; /* 0..4: empty, red, blue, yellow, green */
  uint8_t reserved[12];
} TpakIdentification;
static_assert(sizeof(TpakIdentification) == sizeof(((LauncherTpakInfo*)nullptr)->detail),
              "the identification fills the answer's detail bytes");

/* The port's identification (texts terminated); false when the port has
 * no valid answer. */
bool tpak_identification(const LauncherModel* model, int port, TpakIdentification* out);

/* Whether the port's cartridge is the library's: set, identified without a
 * first problem, named, readable (when checked) and some entry's name
 * starts with the identified name. */
bool tpak_library_match(const LauncherModel* model, int port);

/* In room: the id "room_cartridges" and the own-cartridge part; expanded:
 * no collapsing header. Nothing without a library. */
void draw_cartridge_library(LauncherModel* model, bool in_room, bool expanded);

#endif
