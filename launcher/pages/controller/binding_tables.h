/* The bindings panel "cfg_binds" of the controller configuration page: the
 * grid of bindable buttons (every system but the PlayStation ones) with
 * its "Auto Map All" series, and the PlayStation gamepad and keyboard
 * tables; the "Load from file" button of keyboard profiles. A click arms a
 * capture in the model; the launcher's event handling ends it. Launcher
 * main thread only. */
#ifndef QUILLON_LAUNCHER_PAGES_BINDING_TABLES_H
#define QUILLON_LAUNCHER_PAGES_BINDING_TABLES_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* The panel for the selected player. */
void draw_binding_tables(LauncherModel* model, const LauncherTheme* theme);
/* "Load from file" (140 wide) at the content's right edge; player 0-based. */
void draw_kb_load_file_button(LauncherModel* model, int player);

/* The grid's cell order: the profile's list when its length equals
 * columns x rows equals the button count (in fewer columns when the width
 * holds fewer), else plain index order in columns from the width (1..4). */
struct BindingGridLayout {
  const int32_t* order; /* null: plain index order */
  int columns;
  int rows;
  int total; /* cells the auto map walks */
};
BindingGridLayout binding_grid_layout(const SystemDescriptor* system, int button_count, float available_width,
                                      float cell_width);
/* The button of cell i (row by row) and of auto-map step i (column by
 * column through the list); -1 outside the cells. */
int binding_grid_cell_button(const BindingGridLayout& layout, int i);
int binding_grid_step_button(const BindingGridLayout& layout, int step);

/* "Auto Map All" apart from the drawing: one decision per frame. */
struct GridAutoMap {
  int step = -1; /* -1: off */
  int player = 0;
};
struct AutoMapFrame {
  int total;
  bool pad_mode;
  bool capture_active;
  bool gamepad_connected;
  bool gamepad_idle;
};
enum class AutoMapAction { Wait, Capture, Stop };
/* Wait while a capture runs or a pad-mode gamepad is held; Capture: arm
 * the button of *armed_step, the step advanced past it; Stop (the state
 * is off) after the last step. Nothing for a state that is off. */
AutoMapAction auto_map_next(GridAutoMap* state, const AutoMapFrame& frame, int* armed_step);

/* The process-wide grid state, for the page and its tests. */
GridAutoMap* binding_grid_auto_map();
/* Tests: auto map off, the PlayStation notice gone. */
void binding_tables_reset_for_test();

#endif
