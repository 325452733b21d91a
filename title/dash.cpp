/*
 * Turns a held button into a faster walk and picks how many guest fields a shown picture advances
 * on the battle screen. dash_field_step samples the button between passes and installs the store
 * filter on its first call; the filter then uses that sample when the step speed is stored, and
 * turns a 1 into a 2 for known movement code. battle_speed_fields works apart from both and shares
 * just the counters, which the exit reports print.
 */
#include "title/dash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "title/title_machine.h"

extern "C" DashCounters g_dash_counters;
DashCounters g_dash_counters;

namespace {

constexpr uint16_t kButtonA = 0x100, kButtonY = 0x002, kButtonL = 0x400, kButtonR = 0x800;

bool g_filter_installed = false;
bool g_dash_report = false;
bool g_speed_report = false;
bool g_held = false;
bool g_held_before = false;
int g_streak = 0;
int g_left_alone_lines = 0;

// Looks at the first character alone; unset or unknown text means A.
uint16_t dash_button() {
  const char* v = std::getenv("VHLW_DASH_BUTTON");
  switch (v ? v[0] : 0) {
    case 'y': case 'Y': return kButtonY;
    case 'l': case 'L': return kButtonL;
    case 'r': case 'R': return kButtonR;
    default: return kButtonA;
  }
}

}  // namespace

extern "C" {

void dash_field_step(void) {
  const TitleMachine* m = title_machine();
  if (!g_filter_installed) {
    g_filter_installed = true;
    if (m->wram_write_filter_set) m->wram_write_filter_set(DASH_STEP_SPEED, dash_store_filter);
    std::fprintf(stderr,
                 "[vhlw] dash: ready (hold the dash button; step speed $1928 stored as 2)\n");
    // This flag outlives dash_reset_for_test, so installing the filter again does not register the
    // exit report twice.
    if (!g_dash_report) {
      g_dash_report = true;
      std::atexit(dash_exit_report);
    }
  }
  uint8_t* ram = m->wram ? m->wram() : nullptr;
  const char* dash = std::getenv("VHLW_DASH");
  bool held = false;
  if (!(dash && dash[0] == '0') && ram && m->port1_buttons) {
    held = (m->port1_buttons() & dash_button()) != 0;
    if (held) {
      ++g_dash_counters.held_fields;
      if (!g_held_before) ++g_dash_counters.presses;
    }
  }
  g_held = held;
  g_held_before = held;
  // The row-streaming step must stay at 1 px.
  if (ram) {
    uint16_t map_state = (uint16_t)(ram[DASH_MAP_STATE] | ram[DASH_MAP_STATE + 1] << 8);
    // Not tied to the button being held now: a 2 stored before the release is brought back to 1 as
    // well.
    if (map_state == 10 && ram[DASH_STEP_SPEED] == 2 && ram[DASH_MOVE_BYTE] == 15) {
      ram[DASH_MOVE_BYTE] = 14;
      ram[DASH_STEP_SPEED] = 1;
      ++g_dash_counters.row_streaming_steps;
    }
  }
}

uint8_t dash_store_filter(uint32_t offset, uint8_t value) {
  (void)offset;
  if (value != 1 || !g_held) return value;
  const TitleMachine* m = title_machine();
  const char* name = m->current_function ? m->current_function() : nullptr;
  uint32_t pc = m->interp_last_pc ? m->interp_last_pc() : 0;
  // The program counter, or a function name starting with one of two prefixes, marks the store as
  // a walking step; other stores of 1 keep their value.
  bool movement = pc == 0x01EA67 ||
                  (name && (std::strncmp(name, "bank_01_EA62", 12) == 0 ||
                            std::strncmp(name, "bank_01_EA65", 12) == 0));
  if (movement) {
    ++g_dash_counters.fast_steps;
    return 2;
  }
  ++g_dash_counters.left_alone;
  // After 20 lines the printing stops, but the counter goes on.
  if (g_left_alone_lines < 20) {
    ++g_left_alone_lines;
    std::fprintf(stderr, "[vhlw] dash: left alone: $1928 = 1 stored by %s (pc %06X)\n",
                 name ? name : "?", (unsigned)pc);
  }
  return value;
}

int battle_speed_fields(void) {
  if (!g_speed_report) {
    g_speed_report = true;
    std::atexit(battle_speed_exit_report);
  }
  const TitleMachine* m = title_machine();
  uint8_t bgmode = 0, tm = 0;
  bool battle = m->ppu_mode_regs && m->ppu_mode_regs(&bgmode, &tm) && (bgmode & 7) == 1 &&
                tm == 0x1F;
  if (!battle) {
    g_streak = 0;
    return 1;
  }
  // The first call on the battle screen answers 1 and the speed-up can start with the second in a
  // row; stopping at 2 keeps the count from overflowing.
  if (g_streak < 2) ++g_streak;
  if (g_streak == 1) return 1;
  int answer = 2;
  const char* v = std::getenv("VHLW_BATTLE_SPEED");
  if (v && *v) {
    // Text that is no number reads as 0 and gives 1; 5 gives 3.
    long n = std::strtol(v, nullptr, 10);
    answer = n <= 1 ? 1 : n == 2 ? 2 : 3;
  }
  if (answer > 1) ++g_dash_counters.fast_forward_fields;
  return answer;
}

void dash_exit_report(void) {
  const DashCounters& c = g_dash_counters;
  std::fprintf(stderr,
               "[vhlw] dash: %llu fields with the button held, %llu presses, %llu steps at 2 px, "
               "%llu other stores of $1928 = 1 left alone, %llu row-streaming steps kept at 1 px\n",
               (unsigned long long)c.held_fields, (unsigned long long)c.presses,
               (unsigned long long)c.fast_steps, (unsigned long long)c.left_alone,
               (unsigned long long)c.row_streaming_steps);
}

void battle_speed_exit_report(void) {
  std::fprintf(stderr, "[vhlw] battle fast-forward: %llu shown fields at more than 1 guest field\n",
               (unsigned long long)g_dash_counters.fast_forward_fields);
}

void dash_reset_for_test(void) {
  g_filter_installed = false;
  g_held = g_held_before = false;
  g_streak = 0;
  g_left_alone_lines = 0;
  g_dash_counters = DashCounters{};
}

}  // extern "C"
