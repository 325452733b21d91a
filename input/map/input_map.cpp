// The input-map core (see input_map.h).
#include "input/map/input_map.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns the device and keyboard snapshots a host pushes in into button bits for each port.
// input_map_set_devices replaces the snapshot and calls resolve, which decides the pad each record
// is attached to; input_map_port_buttons then reads the record through that attachment.
// Single-port edits are built in a proposed copy, offered to persist and only then stored, while
// input_map_set_ports stores a whole set without asking. Attachments hold a device id, not a
// pointer, so they survive a new device list.
struct InputMap {
  uint32_t port_count;
  uint32_t button_count;
  InputMapPersistFn persist;
  void* user;
  InputMapPort ports[INPUT_MAP_MAX_PORTS];
  InputMapDevice devices[INPUT_MAP_MAX_DEVICES];
  uint64_t device_count;
  // Meaningful only while attached is 1 for the port; 0 can be a real device id, so it cannot mark
  // an empty slot by itself.
  uint32_t attached_id[INPUT_MAP_MAX_PORTS];
  uint32_t attached[INPUT_MAP_MAX_PORTS];
  uint8_t keys[INPUT_MAP_KEYS];
  uint8_t capture[INPUT_MAP_MAX_PORTS];  // 0 idle, 1 waiting for release, 2 listening
  uint32_t suspended;
};

namespace {

constexpr int16_t kIdleAxis = 7999;
// Well above kIdleAxis, so an axis that has only just left the idle band of -7999 to 7999 is not
// captured.
constexpr int16_t kCaptureAxis = 20000;

bool terminated(const char* s, size_t n) { return std::memchr(s, 0, n) != nullptr; }

template <size_t N>
void copy_text(char (&dst)[N], const char* src) {
  std::snprintf(dst, N, "%s", src ? src : "");
}

// Refuses only the gaps between the code groups, 33-99 and 112-999. 1000 passes as a chord of no
// buttons, which input_binding_active reports as not held.
bool valid_code(uint32_t c) { return !(c >= 33 && c <= 99) && !(c >= 112 && c <= 999); }

bool bad_port(const InputMap* m, uint32_t port) { return !m || port >= m->port_count; }

const InputMapDevice* device_by_id(const InputMap* m, uint32_t id) {
  for (uint64_t i = 0; i < m->device_count; i++)
    if (m->devices[i].id == id) return &m->devices[i];
  return nullptr;
}

const InputMapDevice* attached_device(const InputMap* m, uint32_t port) {
  if (!m->attached[port]) return nullptr;
  return device_by_id(m, m->attached_id[port]);
}

void detach(InputMap* m, uint32_t port) {
  m->attached[port] = 0;
  m->attached_id[port] = 0;
}

void attach(InputMap* m, uint32_t port, uint32_t id) {
  m->attached[port] = 1;
  m->attached_id[port] = id;
}

bool attached_elsewhere(const InputMap* m, uint32_t port, uint32_t id) {
  for (uint32_t q = 0; q < m->port_count; q++)
    if (q != port && m->attached[q] && m->attached_id[q] == id) return true;
  return false;
}

const char* device_name(const InputMapDevice* d) { return d->name[0] ? d->name : "Gamepad"; }

void clear_pad(InputMapPort* r) {
  r->guid[0] = 0;
  r->identity[0] = 0;
  r->name[0] = 0;
}

// Re-attaches every port to its device, keeping attachments that still hold.
void resolve(InputMap* m) {
  for (uint32_t p = 0; p < m->port_count; p++) {
    InputMapPort* r = &m->ports[p];
    if (!(r->source & INPUT_MAP_SOURCE_GAMEPAD)) {
      detach(m, p);
      continue;
    }
    const InputMapDevice* cur = attached_device(m, p);
    // A port whose pad is still listed keeps it, and its capture state, even when an identical pad
    // has been plugged in.
    if (cur && input_map_port_matches(r, cur)) continue;
    detach(m, p);
    m->capture[p] = 0;
    // With neither text set there is nothing to recognise a pad by; an empty guid would otherwise
    // equal that of a device that reports none.
    if (!r->guid[0] && !r->identity[0]) continue;
    const InputMapDevice* only = nullptr;
    int candidates = 0;
    for (uint64_t i = 0; i < m->device_count; i++) {
      const InputMapDevice* d = &m->devices[i];
      if (!input_map_port_matches(r, d) || attached_elsewhere(m, p, d->id)) continue;
      only = d;
      candidates++;
    }
    // Attaches only when the choice is unambiguous. Two free pads with the same guid, and a record
    // without identity, give two candidates and the port stays detached; input_map_set_port_source
    // can then pick one by id. If another port already holds one of them, the count is 1 and the
    // free one is taken.
    if (candidates != 1) continue;
    attach(m, p, only->id);
    if (!r->custom_name) copy_text(r->name, device_name(only));
  }
}

// Without a persist callback every change is accepted. The callback gets all port_count records,
// not just the edited one, and the map is still unchanged when it runs.
bool accepted(InputMap* m, const InputMapPort* proposed) {
  return !m->persist || m->persist(m->user, proposed, m->port_count) != 0;
}

bool idle_device(const InputMapDevice* d) {
  if (d->buttons) return false;
  for (int16_t a : d->axes)
    if (a < -kIdleAxis || a > kIdleAxis) return false;
  return true;
}

}  // namespace

extern "C" {

InputMap* input_map_create(uint32_t ports, uint32_t buttons, InputMapPersistFn persist, void* user) {
  if (ports < 1 || ports > INPUT_MAP_MAX_PORTS || buttons < 1 || buttons > INPUT_MAP_MAX_BUTTONS) return nullptr;
  InputMap* m = static_cast<InputMap*>(std::calloc(1, sizeof(InputMap)));
  if (!m) return nullptr;
  m->port_count = ports;
  m->button_count = buttons;
  m->persist = persist;
  m->user = user;
  // Zeroed memory leaves every port with no source and no bindings; only the threshold needs a
  // non-zero start.
  for (InputMapPort& r : m->ports) r.threshold = 25;
  return m;
}

void input_map_destroy(InputMap* map) { std::free(map); }

int input_map_set_devices(InputMap* map, const InputMapDevice* devices, size_t n, const uint8_t* keys,
                          size_t keys_len) {
  if (!map) return 0;
  map->device_count = 0;
  for (size_t i = 0; devices && i < n && map->device_count < INPUT_MAP_MAX_DEVICES; i++) {
    const InputMapDevice& d = devices[i];
    if (!terminated(d.name, sizeof d.name) || !terminated(d.guid, sizeof d.guid) ||
        !terminated(d.identity, sizeof d.identity) || device_by_id(map, d.id))
      continue;
    map->devices[map->device_count++] = d;
  }
  // Cleared first so that scancodes beyond a short keys array, or all of them when keys is null,
  // read as released.
  std::memset(map->keys, 0, sizeof map->keys);
  if (keys) std::memcpy(map->keys, keys, keys_len < (size_t)INPUT_MAP_KEYS ? keys_len : (size_t)INPUT_MAP_KEYS);
  resolve(map);
  return 1;
}

size_t input_map_get_devices(const InputMap* map, InputMapDevice* out, size_t capacity) {
  if (!map || !out) return 0;
  const size_t n = map->device_count < capacity ? (size_t)map->device_count : capacity;
  std::memcpy(out, map->devices, n * sizeof *out);
  return n;
}

int input_map_device_label(const InputMap* map, uint32_t id, char* buffer, size_t size) {
  if (buffer && size) buffer[0] = 0;
  if (!map || !buffer || !size) return 0;
  const InputMapDevice* d = device_by_id(map, id);
  if (!d) return 0;
  // Pads sharing a raw name are numbered by list position: with two named "Pad" the second becomes
  // "Pad (2)". A unique name gets no number.
  unsigned same = 0, ordinal = 0;
  for (uint64_t i = 0; i < map->device_count; i++) {
    if (std::strcmp(map->devices[i].name, d->name) != 0) continue;
    same++;
    if (&map->devices[i] == d) ordinal = same;
  }
  if (same > 1)
    std::snprintf(buffer, size, "%s (%u)", device_name(d), ordinal);
  else
    std::snprintf(buffer, size, "%s", device_name(d));
  return 1;
}

int input_map_get_port(const InputMap* map, uint32_t port, InputMapPort* out) {
  if (bad_port(map, port) || !out) return 0;
  *out = map->ports[port];
  return 1;
}

// Looks only at the first buttons entries of keys and codes. Keys must stay below INPUT_MAP_KEYS
// because they index the keyboard state.
int input_map_port_valid(const InputMapPort* r, uint32_t buttons) {
  if (!r || r->source > 3 || r->threshold > 100) return 0;
  if (!terminated(r->guid, sizeof r->guid) || !terminated(r->identity, sizeof r->identity) ||
      !terminated(r->name, sizeof r->name))
    return 0;
  if (buttons > INPUT_MAP_MAX_BUTTONS) buttons = INPUT_MAP_MAX_BUTTONS;
  for (uint32_t i = 0; i < buttons; i++)
    if (r->keys[i] >= INPUT_MAP_KEYS || !valid_code(r->codes[i])) return 0;
  return 1;
}

int input_map_port_matches(const InputMapPort* r, const InputMapDevice* d) {
  if (!r || !d) return 0;
  if (r->identity[0]) return std::strcmp(r->identity, d->identity) == 0;
  return std::strcmp(r->guid, d->guid) == 0;
}

int input_map_set_port(InputMap* map, uint32_t port, const InputMapPort* record) {
  if (bad_port(map, port) || !input_map_port_valid(record, map->button_count)) return 0;
  const InputMapPort& old = map->ports[port];
  const bool same_guid = std::strcmp(old.guid, record->guid) == 0;
  const bool same_identity = same_guid && std::strcmp(old.identity, record->identity) == 0;
  InputMapPort proposed[INPUT_MAP_MAX_PORTS];
  std::memcpy(proposed, map->ports, sizeof proposed);
  proposed[port] = *record;
  if (!accepted(map, proposed)) return 0;
  std::memcpy(map->ports, proposed, sizeof proposed);
  // An edit of bindings alone keeps the attachment. Dropping it would leave resolve to choose
  // again, and with two identical free pads it would choose neither.
  if (!(same_identity && (record->source & INPUT_MAP_SOURCE_GAMEPAD))) detach(map, port);
  map->capture[port] = 0;
  resolve(map);
  return 1;
}

int input_map_set_ports(InputMap* map, const InputMapPort* records, uint32_t n) {
  if (!map || !records || n != map->port_count) return 0;
  for (uint32_t p = 0; p < n; p++)
    if (!input_map_port_valid(&records[p], map->button_count)) return 0;
  std::memcpy(map->ports, records, n * sizeof *records);
  // Every port lets go before resolve runs, so an old attachment cannot block a port that now
  // claims the pad.
  for (uint32_t p = 0; p < n; p++) {
    detach(map, p);
    map->capture[p] = 0;
  }
  resolve(map);
  return 1;
}

int input_map_set_port_source(InputMap* map, uint32_t port, uint32_t source, uint32_t device_id) {
  if (bad_port(map, port) || source > 3) return 0;
  const bool pad = source & INPUT_MAP_SOURCE_GAMEPAD;
  const InputMapDevice* d = pad ? device_by_id(map, device_id) : nullptr;
  if (pad && !d) return 0;
  InputMapPort proposed[INPUT_MAP_MAX_PORTS];
  std::memcpy(proposed, map->ports, sizeof proposed);
  InputMapPort& r = proposed[port];
  r.source = source;
  if (pad) {
    // The chosen pad is taken from a port that already holds it. If port 0 has source 3 and port 1
    // picks its pad, port 0 drops to source 1 and keeps its keyboard.
    for (uint32_t q = 0; q < map->port_count; q++) {
      if (q == port || !map->attached[q] || map->attached_id[q] != d->id) continue;
      proposed[q].source &= ~(uint32_t)INPUT_MAP_SOURCE_GAMEPAD;
      clear_pad(&proposed[q]);
    }
    // A custom name survives only when the same pad is chosen again, so this is worked out before
    // guid and identity are replaced.
    const bool keep_name = r.custom_name && input_map_port_matches(&map->ports[port], d);
    copy_text(r.guid, d->guid);
    copy_text(r.identity, d->identity);
    if (!keep_name) {
      copy_text(r.name, device_name(d));
      r.custom_name = 0;
    }
  } else {
    clear_pad(&r);
  }
  if (!accepted(map, proposed)) return 0;
  std::memcpy(map->ports, proposed, sizeof proposed);
  for (uint32_t q = 0; q < map->port_count; q++)
    if (!(map->ports[q].source & INPUT_MAP_SOURCE_GAMEPAD)) detach(map, q);
  // Attached by id directly, not through resolve, so a choice between identical pads is honoured.
  if (pad)
    attach(map, port, d->id);
  else
    detach(map, port);
  map->capture[port] = 0;
  return 1;
}

int input_map_port_connected(const InputMap* map, uint32_t port) {
  if (bad_port(map, port)) return 0;
  const uint32_t s = map->ports[port].source;
  return (s & INPUT_MAP_SOURCE_KEYBOARD) || ((s & INPUT_MAP_SOURCE_GAMEPAD) && map->attached[port]);
}

const char* input_map_port_source_name(const InputMap* map, uint32_t port) {
  if (bad_port(map, port)) return "None";
  const InputMapPort& r = map->ports[port];
  if (!(r.source & INPUT_MAP_SOURCE_GAMEPAD)) return (r.source & INPUT_MAP_SOURCE_KEYBOARD) ? "Keyboard" : "None";
  if (r.name[0]) return r.name;
  return map->attached[port] ? "Gamepad" : "Disconnected gamepad";
}

int input_binding_active(const InputMapDevice* device, uint32_t code, uint32_t threshold) {
  if (!device) return 0;
  if (code >= 1 && code <= 32) return (device->buttons >> (code - 1)) & 1u;
  if (code >= 100 && code <= 111) {
    // Code 103 is axis (103 - 100) / 2 = 1 and, being odd, its positive half. The threshold here
    // is in axis units, not percent.
    const int32_t v = device->axes[(code - 100) / 2];
    // Compared as int64_t because a plain unsigned comparison would turn a negative deflection
    // into a large positive number.
    return (code & 1) ? v > (int64_t)threshold : v < -(int64_t)threshold;
  }
  if (code > 1000) {
    // 1003 gives mask 3 and needs buttons 1 and 2 together; other buttons held at the same time do
    // not break the chord.
    const uint32_t mask = code - 1000;
    return (device->buttons & mask) == mask;
  }
  return 0;
}

uint32_t input_map_port_buttons(const InputMap* map, uint32_t port) {
  if (bad_port(map, port) || map->suspended) return 0;
  const InputMapPort& r = map->ports[port];
  // 25 percent gives 25 * 32767 / 100 = 8191, so a positive axis must reach 8192 to count.
  const uint32_t t = r.threshold * 32767u / 100u;
  const InputMapDevice* d = (r.source & INPUT_MAP_SOURCE_GAMEPAD) ? attached_device(map, port) : nullptr;
  uint32_t bits = 0;
  for (uint32_t i = 0; i < map->button_count; i++) {
    // Key 0 means unbound, so the state of scancode 0 is never read.
    const bool key = (r.source & INPUT_MAP_SOURCE_KEYBOARD) && r.keys[i] && r.keys[i] < INPUT_MAP_KEYS &&
                     map->keys[r.keys[i]];
    if (key || input_binding_active(d, r.codes[i], t)) bits |= 1u << i;
  }
  return bits;
}

void input_map_set_suspended(InputMap* map, int suspended) {
  if (map) map->suspended = suspended ? 1 : 0;
}

int input_map_begin_capture(InputMap* map, uint32_t port) {
  if (bad_port(map, port)) return 0;
  map->capture[port] = 1;
  return 1;
}

int input_map_device_idle(const InputMap* map, uint32_t port) {
  if (bad_port(map, port)) return 0;
  const InputMapDevice* d = attached_device(map, port);
  return !d || idle_device(d);
}

uint32_t input_map_poll_capture(InputMap* map, uint32_t port) {
  if (bad_port(map, port)) return 0;
  if (map->capture[port] == 1) {
    // Waits until all buttons and axes are at rest, so that a button still held from before is not
    // taken as the answer. Listening starts with the next poll.
    if (input_map_device_idle(map, port)) map->capture[port] = 2;
    return 0;
  }
  if (map->capture[port] != 2) return 0;
  const InputMapDevice* d = attached_device(map, port);
  if (!d) return 0;
  uint32_t code = 0;
  if (d->buttons) {
    // Buttons go before axes and the lowest held one wins: a buttons value of 12 has bits 2 and 3
    // set and gives code 3. The test above matters because __builtin_ctz is undefined for 0.
    code = (uint32_t)__builtin_ctz(d->buttons) + 1;
  } else {
    // The first axis past the limit is reported: axis 2 at -25000 gives 104, at 25000 it gives
    // 105.
    for (uint32_t j = 0; j < INPUT_MAP_AXES && !code; j++)
      if (d->axes[j] < -kCaptureAxis || d->axes[j] > kCaptureAxis) code = 100 + 2 * j + (d->axes[j] > 0 ? 1 : 0);
  }
  // A reported code ends the capture, so it is returned once and the next one needs
  // input_map_begin_capture again.
  if (code) map->capture[port] = 0;
  return code;
}

}  // extern "C"
