#include "host/ui/save_menu.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "host/base/host_log.h"
#include "host/base/overlay.h"
#include "host/base/utf8_text.h"
#include "host/config/keybinds.h"
#include "host/ui/hud.h"
#include "host/ui/player_message.h"
#include "host/ui/save_menu_state.h"
#include "launcher/record/netplay.h"

StateMenuData g_state_menu = {false, false, 0, STATE_MENU_SLOTS, {}, 0, 0, 0, 0, false, false, {}, {}, {}, false,
                          nullptr, {}};

namespace {

// SNES button bits of the host's ports word (serial order).
constexpr uint32_t kB = 0x001, kSelect = 0x004, kUp = 0x010, kDown = 0x020, kA = 0x100, kX = 0x200, kR = 0x800;
constexpr uint32_t kGesture = kSelect | kR;

// SDL key codes of the shortcuts (SDL uses the character for these keys).
constexpr uint32_t kKeyBackspace = 0x08, kKeyEscape = 0x1B;

constexpr uint32_t kSnapshotPixels = 262144;
uint32_t g_snapshot[kSnapshotPixels];

StateMenuData& M() { return g_state_menu; }

SaveMenuFileOps g_files = {};

void folders_create() {
  if (g_files.folders_create) g_files.folders_create();
}

void status_set(const char* text) {
  snprintf(M().status, sizeof M().status, "%s", text ? text : "");
  M().redraw = true;
}

void status_slot(const char* format, const char* quick_text, int slot) {
  char text[48];
  if (slot == STATE_MENU_QUICK)
    snprintf(text, sizeof text, "%s", quick_text);
  else
    snprintf(text, sizeof text, format, slot + 1);
  status_set(text);
}

// During a netplay session the menu acts only on the host, once every peer
// has reached the shared pause.
bool input_allowed() { return !netplay_session_active() || (netplay_is_host() && netplay_pause_settled()); }

void select_slot(int slot) {
  M().selected = slot;
  M().redraw = true;
  netplay_share_menu_slot(slot);
}

bool path_formable(int slot) {
  char path[STATE_MENU_PATH_SIZE];
  state_menu_slot_path(slot, path, sizeof path);
  return path[0] != 0;
}

// Save and load during a session are requests to every peer.
void request_on_peers(bool save) {
  const int slot = M().selected;
  if (!save && !slot_file_present(slot)) {
    status_slot("SLOT %02d IS EMPTY", "QUICK SLOT IS EMPTY", slot);
    return;
  }
  const bool accepted = save ? netplay_request_save_state(slot) : netplay_request_load_state(slot);
  if (!accepted)
    status_slot("BUSY - TRY AGAIN: SLOT %02d", "BUSY - TRY AGAIN", slot);
  else
    status_slot(save ? "SAVING SLOT %02d ON EVERY PEER" : "LOADING SLOT %02d ON EVERY PEER", "", slot);
}

// A state the console refused: the game goes on as it was, and the player
// sees why (the message line, stdout and the log).
void load_refused(int slot, const char* path, const char* why) {
  const bool reason = why && *why;
  if (!reason) why = "refused";
  char name[24];
  if (slot == STATE_MENU_QUICK) snprintf(name, sizeof name, "Quick slot");
  else snprintf(name, sizeof name, "Slot %d", slot + 1);
  printf("*** %s not loaded (%s): %s; the game goes on unchanged\n", name, path, why);
  fflush(stdout);
  host_log("savestate load REFUSED: %s: %s", path, why);
  char toast[256];
  snprintf(toast, sizeof toast, "%s not loaded: %s", name, why);
  // The open menu says it on its status line (its own "LOAD FAILED" when
  // no reason is known): a toast would sit on the menu's title bar.
  if (M().open) {
    for (char* p = toast; *p; ++p) *p = (char)toupper((unsigned char)*p);
    if (reason) status_set(toast);
    return;
  }
  toast_show(toast, 4000);
}

// Loads a present slot file; a refusal says why.
bool load_present(int slot, const char* path) {
  // What is no regular file is never handed to the loader.
  if (const char* unusable = slot_file_unusable(slot)) {
    load_refused(slot, path, unusable);
    return false;
  }
  if (g_files.load && g_files.load(path)) return true;
  load_refused(slot, path, g_files.load_error ? g_files.load_error() : nullptr);
  return false;
}

void save_selected() {
  if (netplay_session_active()) return request_on_peers(true);
  const int slot = M().selected;
  folders_create();
  status_set("");
  if (!path_formable(slot) || !slot_save(slot)) {
    // A refusal with its reason has said it already on the status line.
    if (!M().status[0]) status_slot("SAVE FAILED: SLOT %02d", "QUICK SAVE FAILED", slot);
    return;
  }
  // The menu stays open and its status line says it; a toast would sit on
  // the menu's title bar.
  status_slot("SAVED SLOT %02d", "QUICK STATE SAVED", slot);
}

void load_selected() {
  if (netplay_session_active()) return request_on_peers(false);
  const int slot = M().selected;
  folders_create();
  char path[STATE_MENU_PATH_SIZE];
  state_menu_slot_path(slot, path, sizeof path);
  if (!path[0]) {
    status_slot("LOAD FAILED: SLOT %02d", "QUICK LOAD FAILED", slot);
    return;
  }
  if (!slot_file_present(slot)) {
    status_slot("SLOT %02d IS EMPTY", "QUICK SLOT IS EMPTY", slot);
    return;
  }
  status_set("");
  if (!load_present(slot, path)) {
    // A refusal with its reason has said it already.
    if (!M().status[0]) status_slot("LOAD FAILED: SLOT %02d", "QUICK LOAD FAILED", slot);
    return;
  }
  if (slot == STATE_MENU_QUICK)
    toast_show("Quick state loaded", 2000);
  else
    toast_slot_loaded(slot + 1);
  state_menu_close();
}

void move(int dir) {
  StateMenuData& m = M();
  select_slot(((m.selected + dir) % m.slot_count + m.slot_count) % m.slot_count);
  status_set("");
}

// ---- drawing ----

uint32_t* C() { return M().canvas; }
constexpr int32_t W = STATE_MENU_WIDTH, H = STATE_MENU_HEIGHT;

void rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) { overlay_fill_rect(C(), W, H, x, y, w, h, c); }
void frame(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) { overlay_draw_frame(C(), W, H, x, y, w, h, c); }
// Player 1's key of a pad button as keybinds.ini names it now, in the
// menu's capitals; "" for none.
void pad_key_name(int key_index, char* out, size_t size) {
  char buf[KEYBINDS_TEXT_MAX];
  const int32_t code = keybinds_get(1, key_index);
  const char* name = code ? keybinds_code_text(code, buf, sizeof buf) : "";
  snprintf(out, size, "%s", name);
  for (char* c = out; *c; ++c) *c = (char)toupper((unsigned char)*c);
}

// The keys that act on the menu now: player 1's A (load), X (save) and
// up and down (the slot) from keybinds.ini; Escape and Q are the menu's own.
void keys_help(char* out, size_t size) {
  enum { kA = 0, kX = 2, kUp = 8, kDown = 9 };
  char load[24], save[24], up[24], down[24], slot[56];
  pad_key_name(kA, load, sizeof load);
  pad_key_name(kX, save, sizeof save);
  pad_key_name(kUp, up, sizeof up);
  pad_key_name(kDown, down, sizeof down);
  if (strcmp(up, "UP") == 0 && strcmp(down, "DOWN") == 0) snprintf(slot, sizeof slot, "ARROWS SLOT  ");
  else if (up[0] || down[0]) snprintf(slot, sizeof slot, "%s%s%s SLOT  ", up, up[0] && down[0] ? " " : "", down);
  else slot[0] = 0;
  char load_part[32] = "", save_part[32] = "";
  if (load[0]) snprintf(load_part, sizeof load_part, "%s LOAD  ", load);
  if (save[0]) snprintf(save_part, sizeof save_part, "%s SAVE  ", save);
  snprintf(out, size, "KEYS: %s%s%sESC BACK  Q QUICK", slot, load_part, save_part);
}

void text(int32_t x, int32_t y, const char* t, uint32_t c, int32_t scale = 1) {
  overlay_draw_text(C(), W, H, x, y, t, c, scale);
}

void draw_row(int k, int slot) {
  StateMenuData& m = M();
  const bool sel = slot == m.selected;
  const int32_t y = 55 + 112 * k;
  rect(20, y - 3, 472, 106, sel ? 0xFF2B2830u : 0xFF191D27u);
  frame(20, y - 3, 472, 106, sel ? 0xFFFFD24Du : 0xFF303746u);
  char label[24];  // room for any int: the compiler cannot bound the slot
  if (slot == STATE_MENU_QUICK)
    snprintf(label, sizeof label, "QUICK");
  else
    snprintf(label, sizeof label, "SLOT %02d", slot + 1);
  text(32, y + 11, label, sel ? 0xFFFFD24Du : 0xFFE2E5EBu);
  if (const uint32_t* thumb = slot_thumbnail(slot)) {
    blit_scaled(C() + (size_t)y * W + 108, W * 4, 116, 100, thumb, THUMB_WIDTH * 4, THUMB_WIDTH, THUMB_HEIGHT);
    frame(108, y, 116, 100, 0xFF3A4352u);
  } else {
    rect(108, y, 116, 100, 0xFF242A35u);
    frame(108, y, 116, 100, 0xFF3A4352u);
    if (slot_file_unusable(slot))
      text(134, y + 43, "UNUSABLE", 0xFFFF6B6Bu);
    else if (slot_file_present(slot))
      text(142, y + 43, "SAVED", 0xFF9AA3B2u);
    else
      text(142, y + 43, "NEW", 0xFF707887u);
  }
  char when[32] = "NEW SLOT", second[32] = "";  // the 31 characters a line of the row has room for
  char path[STATE_MENU_PATH_SIZE];
  state_menu_slot_path(slot, path, sizeof path);
  struct stat st;
  // In place of a date, what stands where the state should be; a longer
  // system reason takes a second line, broken at a space.
  if (const char* unusable = slot_file_unusable(slot)) {
    char reason[64];
    snprintf(reason, sizeof reason, "%s", unusable);
    for (char* p = reason; *p; ++p) *p = (char)toupper((unsigned char)*p);
    size_t cut = strlen(reason);
    if (cut >= sizeof when) {
      cut = sizeof when - 1;
      while (cut > 0 && reason[cut] != ' ') --cut;
      if (cut == 0) cut = sizeof when - 1;
      snprintf(second, sizeof second, "%s", reason + cut + (reason[cut] == ' '));
      reason[cut] = 0;
    }
    snprintf(when, sizeof when, "%s", reason);
  } else if (path[0] && stat(path, &st) == 0) {
    struct tm tm;
    const time_t t = st.st_mtime;
    if (localtime_r(&t, &tm)) strftime(when, sizeof when, "%Y-%m-%d %H:%M", &tm);
  }
  if (second[0]) {
    text(242, y + 33, when, sel ? 0xFFFFFFFFu : 0xFFB2B8C2u);
    text(242, y + 45, second, sel ? 0xFFFFFFFFu : 0xFFB2B8C2u);
  } else {
    text(242, y + 39, when, sel ? 0xFFFFFFFFu : 0xFFB2B8C2u);
  }
  if (sel) text(420, y + 81, "SELECT", 0xFFFFD24Du);
}

// The status line keeps the whole message (a refusal's reason may be long):
// wrapped at spaces, its last line at the bottom and the lines before it
// over what stands above, on the bar's colour; larger letters cover the
// lines they reach.
int32_t g_status_scale = 1;
void draw_status(const char* status) {
  const int32_t scale = g_status_scale;
  const size_t columns = (size_t)(512 - 2 * 20) / (8 * (size_t)scale);
  constexpr size_t kMostColumns = (512 - 2 * 20) / 8, kFewestColumns = kMostColumns / 4;
  // Two lines in a row always take more than a line's bytes.
  constexpr int kMaxLines = 2 * sizeof(StateMenuData::status) / kFewestColumns + 1;
  char lines[kMaxLines][kMostColumns + 1];
  int count = 0;
  for (const char* p = status; *p && count < kMaxLines;) {
    while (*p == ' ') p++;
    size_t shown = 0;
    const size_t n = utf8_wrap_line(p, columns, &shown);
    if (shown) {
      memcpy(lines[count], p, shown);
      lines[count++][shown] = 0;
    }
    p += n;
  }
  const int32_t pitch = scale == 1 ? 14 : 9 * scale, last = H - 4 - 8 * scale, top = last - pitch * (count - 1);
  if (count > 1 || scale > 1) rect(0, top - 4, 512, H - (top - 4), 0xFF171B25u);
  for (int i = 0; i < count; i++) text(20, top + pitch * i, lines[i], 0xFFFFD24Du, scale);
}

void draw_menu() {
  StateMenuData& m = M();
  rect(0, 0, W, H, 0xFF0F1118u);
  rect(0, 0, 512, 40, 0xFF171B25u);
  text(20, 12, "SAVE STATES", 0xFFFFD24Du, 2);
  text(384, 16, "SELECT+R MENU", 0xFFB8BDC8u);
  if (!m.thumbs_loaded) thumbnails_load_all();
  int first = m.selected - 1 < 0 ? 0 : m.selected - 1;
  if (first > m.slot_count - 3) first = m.slot_count - 3;
  char counter[32];
  snprintf(counter, sizeof counter, "%02d-%02d / %02d", first + 1, first + 3, m.slot_count);
  text(20, 42, counter, 0xFF7F8796u);
  for (int k = 0; k < 3; k++) draw_row(k, first + k);
  rect(0, 388, 512, 60, 0xFF171B25u);
  overlay_draw_button_glyph(C(), W, H, 20, 398, 'A', 0xFF6BE06Bu);
  text(44, 402, "LOAD", 0xFFE2E5EBu);
  overlay_draw_button_glyph(C(), W, H, 116, 398, 'X', 0xFF5FA8FFu);
  text(140, 402, "SAVE", 0xFFE2E5EBu);
  overlay_draw_button_glyph(C(), W, H, 212, 398, 'B', 0xFFFF6B6Bu);
  text(236, 402, "BACK", 0xFFE2E5EBu);
  text(316, 402, "UP DOWN SLOT", 0xFF7F8796u);
  char keys[96];
  keys_help(keys, sizeof keys);
  text(20, 422, m.host_controls ? "NETPLAY: THE HOST CONTROLS THIS MENU" : keys, 0xFFB8BDC8u);
  if (m.status[0]) draw_status(m.status);
  m.redraw = false;
}

}  // namespace

extern "C" bool state_menu_open(uint32_t ports) {
  StateMenuData& m = M();
  if (m.open) return false;
  const bool session = netplay_session_active();
  if (session && !netplay_request_menu_pause()) return false;
  m.last_ports = ports;
  m.open = true;
  m.host_controls = session;
  m.slot_count = session ? STATE_MENU_SLOTS - 1 : STATE_MENU_SLOTS;
  if (m.selected >= m.slot_count) select_slot(0);
  m.status[0] = 0;
  if (session) status_set("PAUSING EVERY PEER ON ONE FRAME...");
  // A message still on the message line goes on on the status line, in the
  // letters the menu gives it there: a box would sit on the menu's title
  // bar in the canvas's letters, too small in a small window.
  if (!session && toast_visible()) {
    player_message_show(hud_toast_text(), 0);
    toast_hide();
  }
  m.thumbs_loaded = false;
  m.nav_dir = 0;
  m.nav_next = 0;
  m.redraw = true;
  return true;
}

extern "C" bool state_menu_gesture(uint32_t ports) {
  StateMenuData& m = M();
  const uint32_t prev = m.last_ports;
  m.last_ports = ports;
  if (m.open || (ports & kGesture) != kGesture || (prev & kGesture) == kGesture) return false;
  return state_menu_open(ports);
}

extern "C" void state_menu_close(void) {
  StateMenuData& m = M();
  // A shared pause ends for every peer at once, and only the host ends it.
  if (netplay_session_active() && netplay_menu_pause_active()) {
    if (netplay_is_host()) netplay_request_menu_resume();
    return;
  }
  m.open = false;
  m.held = m.last_ports;
  m.status[0] = 0;
  m.redraw = true;
}

extern "C" void state_menu_close_if_open(void) {
  if (M().open) state_menu_close();
}

extern "C" bool state_menu_is_open(void) { return M().open; }

extern "C" uint32_t state_menu_held_filter(uint32_t ports) {
  StateMenuData& m = M();
  const uint32_t out = ports & ~m.held;
  m.held &= ports;
  return out;
}

extern "C" void state_menu_pump(uint32_t ports, uint64_t ms) {
  StateMenuData& m = M();
  const uint32_t prev = m.last_ports;
  m.last_ports = ports;
  if (!m.open || !input_allowed()) return;
  const uint32_t pressed = ports & ~prev;
  if (((pressed & kGesture) && (ports & kGesture) == kGesture) || (pressed & kB)) {
    state_menu_close();
    return;
  }
  if (pressed & kA) {
    load_selected();
    if (!m.open) return;
  }
  if (pressed & kX) save_selected();
  const int dir = (ports & kDown) ? 1 : (ports & kUp) ? -1 : 0;
  if (dir == 0) {
    m.nav_dir = 0;
  } else if (dir != m.nav_dir) {
    m.nav_dir = dir;
    move(dir);
    m.nav_next = ms + 350;
  } else if (ms >= m.nav_next) {
    move(dir);
    m.nav_next = ms + 90;
  }
}

extern "C" void state_menu_key(uint32_t key, bool repeat) {
  StateMenuData& m = M();
  if (repeat || !m.open || !input_allowed()) return;
  if (key == kKeyBackspace || key == kKeyEscape) {
    state_menu_close();
    return;
  }
  int slot = -1;
  if (key >= '1' && key <= '9') slot = (int)(key - '1');
  else if (key == '0') slot = 9;
  else if (key == '-') slot = 10;
  else if (key == '=') slot = 11;
  else if (key == 'q' && !m.host_controls) slot = STATE_MENU_QUICK;
  if (slot < 0 || slot >= m.slot_count) return;
  select_slot(slot);
}

extern "C" const uint32_t* state_menu_canvas(int32_t* width, int32_t* height) {
  StateMenuData& m = M();
  if (!m.open) return nullptr;
  if (m.redraw) draw_menu();
  if (width) *width = W;
  if (height) *height = H;
  return m.canvas;
}

extern "C" void state_menu_select(int slot) {
  if (slot < 0 || slot > 11) return;
  select_slot(slot);
}

extern "C" int state_menu_selected(void) { return M().selected; }
extern "C" void state_menu_status_set(const char* t) { status_set(t); }
extern "C" const char* state_menu_status(void) { return M().status; }
extern "C" void state_menu_status_scale_set(int32_t scale) {
  scale = scale < 1 ? 1 : scale > 4 ? 4 : scale;
  if (scale == g_status_scale) return;
  g_status_scale = scale;
  M().redraw = true;
}
void state_menu_slot_path(int slot, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  if (g_files.slot_path) g_files.slot_path(slot, buffer, size);
}

extern "C" void state_menu_file_ops_set(const SaveMenuFileOps* ops) { g_files = ops ? *ops : SaveMenuFileOps{}; }
extern "C" void thumbnail_source_set(ThumbnailSourceFn fn) { M().source = fn; }

void state_menu_slot_name(int slot, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  if (slot == STATE_MENU_QUICK) snprintf(buffer, size, "quick slot");
  else snprintf(buffer, size, "slot %d", slot + 1);
}

// The slot's state path and its name for the lines; false, said on stderr
// as "*** <verb> <name> FAILED", when the path cannot be formed.
static bool slot_target(int slot, const char* verb, char (&path)[STATE_MENU_PATH_SIZE], char (&name)[24]) {
  folders_create();
  state_menu_slot_path(slot, path, sizeof path);
  state_menu_slot_name(slot, name, sizeof name);
  if (path[0]) return true;
  fprintf(stderr, "*** %s %s FAILED: save path too long\n", verb, name);
  return false;
}

extern "C" bool slot_save(int slot) {
  char path[STATE_MENU_PATH_SIZE];
  char name[24];
  if (!slot_target(slot, "Saving", path, name)) return false;
  // A save that will not happen is not announced: only its refusal is said.
  if (g_files.write_refused && g_files.write_refused(path)) return false;
  printf("*** Saving %s: %s\n", name, path);
  fflush(stdout);
  // The old picture is away while the state is replaced and the new one is
  // written after it: an interruption between them leaves a state without
  // a picture, never with another moment's. A state that is not written
  // (a full disk) leaves the old one, so its picture comes back.
  const bool aside = thumbnail_set_aside(slot);
  if (!(g_files.save && g_files.save(path))) {
    if (aside) thumbnail_put_back(slot);
    return false;
  }
  thumbnail_drop_aside(slot);
  StateMenuData& m = M();
  int32_t w = 0, h = 0;
  if (m.source && m.source(g_snapshot, kSnapshotPixels, &w, &h) && w > 0 && h > 0 &&
      (int64_t)w * h <= (int64_t)kSnapshotPixels)
    thumbnail_capture(g_snapshot, w, h);
  if (m.current_captured) thumbnail_write(slot);
  if (slot >= 0 && slot < STATE_MENU_SLOTS) {
    thumbnails_load_all();
    m.redraw = true;
  }
  return true;
}

extern "C" bool slot_save_numbered(int slot) { return slot >= 0 && slot <= 11 && slot_save(slot); }

extern "C" bool slot_load(int slot) {
  char path[STATE_MENU_PATH_SIZE];
  char name[24];
  if (!slot_target(slot, "Loading", path, name)) {
    host_log("savestate load of %s FAILED: path too long", name);
    return false;
  }
  if (!slot_file_present(slot)) {
    // Nothing is loaded; the player sees why on the picture.
    name[0] = (char)toupper((unsigned char)name[0]);
    printf("*** %s is empty (no state in %s); nothing loaded\n", name, path);
    fflush(stdout);
    host_log("savestate load: %s is empty (no state in %s); nothing loaded", name, path);
    if (slot == STATE_MENU_QUICK) toast_show("Quick slot is empty", 2000);
    else toast_slot_empty(slot + 1);
    return false;
  }
  printf("*** Loading %s: %s\n", name, path);
  fflush(stdout);
  host_log("savestate load: %s", path);
  return load_present(slot, path);
}

extern "C" void state_menu_reset(void) {
  StateMenuData& m = M();
  m.open = m.host_controls = false;
  m.selected = 0;
  m.slot_count = STATE_MENU_SLOTS;
  m.status[0] = 0;
  m.last_ports = m.held = 0;
  m.nav_dir = 0;
  m.nav_next = 0;
  m.redraw = m.thumbs_loaded = m.current_captured = false;
  memset(m.thumb_present, 0, sizeof m.thumb_present);
  m.source = nullptr;
}
