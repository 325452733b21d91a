/* The small pages of peripherals and the online identity: the "input"
 * switches, the controller-pak panels, the pak-kind combo, the solar
 * sensor, the player name, and the panel of a player tab whose controller
 * the host fixes (device choice and microphone test). */
#ifndef QUILLON_LAUNCHER_PAGES_DEVICE_PAGES_H
#define QUILLON_LAUNCHER_PAGES_DEVICE_PAGES_H

#include "launcher/record/launcher_model.h"
#include "launcher/model/cards_paks.h"
#include "launcher/record/theme_palette.h"

/* A controller accessory kind and the body its panel draws (null: none). */
struct PakType {
  int32_t kind;
  const char* label;
  void (*body)(LauncherModel* model, const LauncherTheme* theme, int port);
};
/* The row of a kind; row 0 ("None") for any other kind. */
const PakType& pak_type_info(int kind);
/* The Transfer Pak body of a pak panel. */
void pak_body_transfer(LauncherModel* model, const LauncherTheme* theme, int port);

/* The "INPUT" section: Multitap, Multitap analog (hack), Virtual Stylus. */
void draw_input_options(LauncherModel* model, const LauncherTheme* theme);
inline void draw_input_controls(LauncherModel* model, const LauncherTheme* theme) {
  draw_input_options(model, theme);
}
/* One port's panel "pak%d": its heading and its kind's body. */
void draw_pak_panel(LauncherModel* model, const LauncherTheme* theme, int port, float width);
inline void draw_pak_body_panel(LauncherModel* model, const LauncherTheme* theme, int port, float width) {
  draw_pak_panel(model, theme, port, width);
}
/* The "tpak" page's grid: columns of at least 300 pixels, at most one per
 * panel, and the panels' width. */
struct PakPanelLayout {
  int columns;
  float width;
};
PakPanelLayout pak_panel_layout(float available, float gap, int panels);
void draw_pak_kind_combo(LauncherModel* model, int port, float width);
/* Panel "fixed_controller" of a player tab the host's note describes. */
void draw_fixed_controller_panel(const PlayerTabNote* note, const LauncherTheme* theme, float width);

/* The microphone test's status, cleared before each query. */
struct MicrophoneStatus {
  int32_t active;
  float level; /* 0..1 */
  char detail[512];
  char headline[128];
};
static_assert(sizeof(MicrophoneStatus) == 648, "the host fills a 648-byte status record");

#endif
