// The input-map core: binding codes, device labels, attachment by GUID and
// identity, source changes, the persist callback and the capture mode.
#include "input/map/input_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// unique_ptr calls the deleter for a non-null map only. Tests with a Persist declare it before the
// map, so the map is destroyed first and its user pointer stays valid for as long as the map
// lives.
struct MapDeleter {
  void operator()(InputMap* m) const { input_map_destroy(m); }
};
using MapPtr = std::unique_ptr<InputMap, MapDeleter>;

// Buttons and axes start at zero, so a pad is at rest until a test changes it. snprintf cuts long
// texts and still ends them, which matters because the device list drops entries whose texts have
// no end.
InputMapDevice pad(uint32_t id, const char* name, const char* guid, const char* identity = "") {
  InputMapDevice d{};
  d.id = id;
  std::snprintf(d.name, sizeof d.name, "%s", name);
  std::snprintf(d.guid, sizeof d.guid, "%s", guid);
  std::snprintf(d.identity, sizeof d.identity, "%s", identity);
  return d;
}

// A gamepad record that names its pad by GUID and identity, not by device id. Codes 1 to 12 bind
// the twelve inputs to the pad's first twelve buttons, and the threshold is in percent.
InputMapPort bound(const char* guid, const char* identity = "") {
  InputMapPort r{};
  r.source = INPUT_MAP_SOURCE_GAMEPAD;
  r.threshold = 25;
  std::snprintf(r.guid, sizeof r.guid, "%s", guid);
  std::snprintf(r.identity, sizeof r.identity, "%s", identity);
  for (uint32_t i = 0; i < 12; i++) r.codes[i] = i + 1;
  return r;
}

// A persist callback that records each proposal and answers as told.
struct Persist {
  int answer = 1;
  // Each proposal is copied whole, one record per port, so it can be looked at after the call has
  // returned.
  std::vector<std::vector<InputMapPort>> seen;
  // Static, so that it fits a plain function pointer; the object comes back through the user
  // pointer.
  static int call(void* user, const InputMapPort* ports, uint32_t n) {
    auto* self = static_cast<Persist*>(user);
    self->seen.emplace_back(ports, ports + n);
    return self->answer;
  }
};

std::string label(const InputMap* m, uint32_t id) {
  char b[96];
  return input_map_device_label(m, id, b, sizeof b) ? b : "<none>";
}

// A failed read is reported against the running test and gives back an all-zero record.
InputMapPort port_of(const InputMap* m, uint32_t p) {
  InputMapPort r{};
  EXPECT_EQ(input_map_get_port(m, p, &r), 1);
  return r;
}

TEST(InputMap, BindingCodes) {
  InputMapDevice d{};
  // Codes 1 to 32 stand for button bits 0 to 31. Codes 100 to 111 are axis halves, two for each
  // axis with the negative one first, so 111 is axis 5 upwards and 110 the same axis downwards.
  // From 1000 on, the rest is a mask of buttons that must all be down: 1005 needs bits 0 and 2,
  // and further buttons do no harm. An axis has to pass the threshold, not just reach it, and
  // codes in the gaps as well as the empty mask 1000 stay inactive.
  struct Case {
    uint32_t code, buttons;
    int16_t axis0, axis5;
    uint32_t threshold;
    int want;
  } cases[] = {
      {1, 0x1, 0, 0, 0, 1},          {2, 0x1, 0, 0, 0, 0},           {32, 0x80000000u, 0, 0, 0, 1},
      {1000 + 0b101, 0b101, 0, 0, 0, 1}, {1000 + 0b101, 0b100, 0, 0, 0, 0}, {1000 + 0b101, 0b001, 0, 0, 0, 0},
      {1000 + 0b101, 0b111, 0, 0, 0, 1}, {101, 0, 8191, 0, 8191, 0},     {101, 0, 8192, 0, 8191, 1},
      {100, 0, -8192, 0, 8191, 1},   {100, 0, -8191, 0, 8191, 0},    {111, 0, 0, 30000, 8191, 1},
      {110, 0, 0, 30000, 8191, 0},   {0, ~0u, 30000, 0, 0, 0},       {50, ~0u, 30000, 0, 0, 0},
      {112, ~0u, 30000, 0, 0, 0},    {1000, ~0u, 30000, 0, 0, 0},    {33, ~0u, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    d.buttons = c.buttons;
    d.axes[0] = c.axis0;
    d.axes[5] = c.axis5;
    EXPECT_EQ(input_binding_active(&d, c.code, c.threshold), c.want) << c.code << " " << c.axis0;
  }
  // No device means no input, whatever the code.
  EXPECT_EQ(input_binding_active(nullptr, 1, 0), 0);
}

TEST(InputMap, CreateChecksItsCounts) {
  // One to 8 ports and 1 to 24 buttons are accepted; the calls here try the values just outside,
  // and the next one both upper limits.
  EXPECT_EQ(input_map_create(0, 12, nullptr, nullptr), nullptr);
  EXPECT_EQ(input_map_create(9, 12, nullptr, nullptr), nullptr);
  EXPECT_EQ(input_map_create(2, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(input_map_create(2, 25, nullptr, nullptr), nullptr);
  MapPtr m(input_map_create(8, 24, nullptr, nullptr));
  ASSERT_NE(m, nullptr);
  // A new port starts with the threshold at 25 percent.
  EXPECT_EQ(port_of(m.get(), 7).threshold, 25u);
  InputMapPort r{};
  EXPECT_EQ(input_map_get_port(m.get(), 8, &r), 0);
  // Queries for a port or map that does not exist still give a usable answer, so callers get
  // "None" or 0 and not a null text.
  EXPECT_STREQ(input_map_port_source_name(m.get(), 8), "None");
  EXPECT_STREQ(input_map_port_source_name(nullptr, 0), "None");
  EXPECT_EQ(input_map_port_buttons(nullptr, 0), 0u);
}

TEST(InputMap, LabelsNumberDevicesThatShareAName) {
  MapPtr m(input_map_create(2, 12, nullptr, nullptr));
  // Numbers follow the list order within one shared name. Pads without a name count as sharing
  // "Gamepad", and a name held by a single pad gets no number.
  const InputMapDevice devs[] = {pad(1, "Pro", "g1"), pad(2, "", "g2"), pad(3, "Pro", "g3"), pad(4, "", "g4"),
                                 pad(5, "Solo", "g5")};
  input_map_set_devices(m.get(), devs, 5, nullptr, 0);
  EXPECT_EQ(label(m.get(), 1), "Pro (1)");
  EXPECT_EQ(label(m.get(), 3), "Pro (2)");
  EXPECT_EQ(label(m.get(), 2), "Gamepad (1)");
  EXPECT_EQ(label(m.get(), 4), "Gamepad (2)");
  EXPECT_EQ(label(m.get(), 5), "Solo");
  EXPECT_EQ(label(m.get(), 9), "<none>");
  // Room for four characters and the terminator: "Pro (1)" is cut to "Pro " and the call still
  // reports success.
  char small[5];
  EXPECT_EQ(input_map_device_label(m.get(), 1, small, sizeof small), 1);
  EXPECT_STREQ(small, "Pro ");
}

TEST(InputMap, DeviceListSkipsRepeatsAndUnterminatedTexts) {
  MapPtr m(input_map_create(1, 12, nullptr, nullptr));
  // The second entry repeats id 1 and is dropped in favour of the first. The third loses the end
  // of its GUID below and is dropped as well.
  std::vector<InputMapDevice> devs = {pad(1, "A", "g"), pad(1, "B", "g"), pad(2, "C", "g")};
  std::memset(devs[2].guid, 'x', sizeof devs[2].guid);
  for (uint32_t i = 0; i < 10; i++) devs.push_back(pad(10 + i, "N", "g"));
  input_map_set_devices(m.get(), devs.data(), devs.size(), nullptr, 0);
  InputMapDevice out[16];
  // Of the eleven usable entries eight are kept: "A" and the pads with ids 10 to 16.
  ASSERT_EQ(input_map_get_devices(m.get(), out, 16), 8u);
  EXPECT_STREQ(out[0].name, "A");
  EXPECT_EQ(out[1].id, 10u);
  // The caller's array size limits the answer too, so three are written and three reported.
  EXPECT_EQ(input_map_get_devices(m.get(), out, 3), 3u);
}

TEST(InputMap, PortsAttachByIdentityOrByAnUnambiguousGuid) {
  struct Case {
    const char* what;
    InputMapPort record;
    std::vector<InputMapDevice> devices;
    // Signed, since -1 marks a record that must find no pad.
    long attached;  // device id, -1 none
  } cases[] = {
      {"guid, one pad", bound("g1"), {pad(5, "P", "g1")}, 5},
      {"guid, two alike pads", bound("g1"), {pad(5, "P", "g1"), pad(6, "P", "g1")}, -1},
      {"identity picks one", bound("g1", "id6"), {pad(5, "P", "g1", "id5"), pad(6, "P", "g1", "id6")}, 6},
      {"identity missing", bound("g1", "id7"), {pad(5, "P", "g1", "id5")}, -1},
      {"no guid, no identity", bound(""), {pad(5, "P", "")}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapPtr m(input_map_create(2, 12, nullptr, nullptr));
    input_map_set_devices(m.get(), c.devices.data(), c.devices.size(), nullptr, 0);
    ASSERT_EQ(input_map_set_port(m.get(), 0, &c.record), 1);
    EXPECT_EQ(input_map_port_connected(m.get(), 0), c.attached >= 0);
    if (c.attached >= 0) {
      EXPECT_STREQ(port_of(m.get(), 0).name, "P") << "the device's name is taken";
      EXPECT_STREQ(input_map_port_source_name(m.get(), 0), "P");
    } else {
      // The record carries no name of its own, so a general text stands in for it.
      EXPECT_STREQ(input_map_port_source_name(m.get(), 0), "Disconnected gamepad");
    }
  }
}

TEST(InputMap, ButtonsFromKeysAndTheAttachedPad) {
  MapPtr m(input_map_create(1, 4, nullptr, nullptr));
  InputMapPort r = bound("g");
  // Both sources are on, so an input counts when either its key or its pad code is active.
  r.source = INPUT_MAP_SOURCE_KEYBOARD | INPUT_MAP_SOURCE_GAMEPAD;
  r.codes[0] = 1;
  r.codes[1] = 101;
  r.codes[2] = 0;
  r.codes[3] = 1000 + 0b110;
  r.keys[2] = 40;
  r.keys[3] = 0;
  InputMapDevice d = pad(3, "P", "g");
  d.buttons = 0b110;
  d.axes[0] = 8192;
  uint8_t keys[64] = {};
  keys[40] = 1;
  input_map_set_devices(m.get(), &d, 1, keys, sizeof keys);
  ASSERT_EQ(input_map_set_port(m.get(), 0, &r), 1);
  // Input 0 needs button bit 0, which is up. Input 1 comes from the axis, input 2 from key 40, and
  // input 3 from the chord of bits 1 and 2, giving 0b1110.
  EXPECT_EQ(input_map_port_buttons(m.get(), 0), 0b1110u) << "axis 8192 is above 25 % (8191)";
  d.axes[0] = 8191;
  input_map_set_devices(m.get(), &d, 1, nullptr, 0);
  EXPECT_EQ(input_map_port_buttons(m.get(), 0), 0b1000u) << "no keys: only the chord";
  // Suspending silences the port although the chord is still held.
  input_map_set_suspended(m.get(), 1);
  EXPECT_EQ(input_map_port_buttons(m.get(), 0), 0u);
  input_map_set_suspended(m.get(), 0);
  // The pad still holds the chord, but with the gamepad source off its codes are no longer looked
  // at.
  r.source = INPUT_MAP_SOURCE_KEYBOARD;
  ASSERT_EQ(input_map_set_port(m.get(), 0, &r), 1);
  EXPECT_EQ(input_map_port_buttons(m.get(), 0), 0u);
  EXPECT_STREQ(input_map_port_source_name(m.get(), 0), "Keyboard");
}

TEST(InputMap, InvalidRecordsAreRefused) {
  MapPtr m(input_map_create(1, 12, nullptr, nullptr));
  // Each edit starts from a record that is valid and there is no callback to decline, so a refusal
  // can come only from the edited field. The lambdas capture nothing, which lets them pass as
  // function pointers.
  auto refused = [&](void (*edit)(InputMapPort&)) {
    InputMapPort r = bound("g");
    edit(r);
    return input_map_set_port(m.get(), 0, &r) == 0;
  };
  EXPECT_TRUE(refused([](InputMapPort& r) { r.source = 4; }));
  EXPECT_TRUE(refused([](InputMapPort& r) { r.threshold = 101; }));
  EXPECT_TRUE(refused([](InputMapPort& r) { r.codes[3] = 33; }));
  EXPECT_TRUE(refused([](InputMapPort& r) { r.codes[3] = 999; }));
  EXPECT_TRUE(refused([](InputMapPort& r) { r.keys[0] = 512; }));
  EXPECT_TRUE(refused([](InputMapPort& r) { std::memset(r.name, 'n', sizeof r.name); }));
  // The empty mask is accepted as a code though it can never become active. Entries past the map's
  // twelve buttons are not checked, so a 50 at index 20 passes.
  EXPECT_FALSE(refused([](InputMapPort& r) { r.codes[3] = 1000; }));
  EXPECT_FALSE(refused([](InputMapPort& r) { r.codes[20] = 50; })) << "beyond the button count";
  InputMapPort two[2] = {bound("g"), bound("h")};
  EXPECT_EQ(input_map_set_ports(m.get(), two, 2), 0) << "wrong count";
}

TEST(InputMap, TakingADeviceFromAnotherPortEmptiesThatPort) {
  Persist persist;
  MapPtr m(input_map_create(2, 12, Persist::call, &persist));
  const InputMapDevice devs[] = {pad(7, "Stick", "g7", "i7")};
  input_map_set_devices(m.get(), devs, 1, nullptr, 0);
  ASSERT_EQ(input_map_set_port_source(m.get(), 0, INPUT_MAP_SOURCE_GAMEPAD, 7), 1);
  EXPECT_EQ(input_map_port_connected(m.get(), 0), 1);
  EXPECT_STREQ(port_of(m.get(), 0).identity, "i7");
  // Port 1 asks for the pad that port 0 holds. A pad serves one port at a time, so port 0 loses
  // the gamepad source along with the GUID, identity and name.
  ASSERT_EQ(input_map_set_port_source(m.get(), 1, INPUT_MAP_SOURCE_GAMEPAD | INPUT_MAP_SOURCE_KEYBOARD, 7), 1);
  const InputMapPort p0 = port_of(m.get(), 0), p1 = port_of(m.get(), 1);
  EXPECT_EQ(p0.source & INPUT_MAP_SOURCE_GAMEPAD, 0u);
  EXPECT_STREQ(p0.guid, "");
  EXPECT_STREQ(p0.identity, "");
  EXPECT_STREQ(p0.name, "");
  EXPECT_EQ(input_map_port_connected(m.get(), 0), 0);
  EXPECT_STREQ(p1.guid, "g7");
  EXPECT_STREQ(p1.name, "Stick");
  EXPECT_EQ(input_map_port_connected(m.get(), 1), 1);
  EXPECT_EQ(input_map_set_port_source(m.get(), 1, INPUT_MAP_SOURCE_GAMEPAD, 99), 0) << "unknown device";
  // Moving the pad changes two ports but is proposed once, and the unknown device is refused
  // before the callback is asked.
  EXPECT_EQ(persist.seen.size(), 2u);
}

TEST(InputMap, AUserNameStaysWhenTheSamePadIsChosenAgain) {
  MapPtr m(input_map_create(1, 12, nullptr, nullptr));
  const InputMapDevice devs[] = {pad(7, "Stick", "g7"), pad(8, "Other", "g8")};
  input_map_set_devices(m.get(), devs, 2, nullptr, 0);
  InputMapPort r = bound("g7");
  std::snprintf(r.name, sizeof r.name, "Mine");
  // Without this flag the pad's own name would replace the record's on attaching.
  r.custom_name = 1;
  ASSERT_EQ(input_map_set_port(m.get(), 0, &r), 1);
  EXPECT_STREQ(port_of(m.get(), 0).name, "Mine") << "re-attaching keeps a custom name";
  ASSERT_EQ(input_map_set_port_source(m.get(), 0, INPUT_MAP_SOURCE_GAMEPAD, 7), 1);
  EXPECT_STREQ(port_of(m.get(), 0).name, "Mine");
  EXPECT_EQ(port_of(m.get(), 0).custom_name, 1u);
  // Another pad brings its own name and clears the flag, so the user's name does not stick to the
  // wrong device.
  ASSERT_EQ(input_map_set_port_source(m.get(), 0, INPUT_MAP_SOURCE_GAMEPAD, 8), 1);
  EXPECT_STREQ(port_of(m.get(), 0).name, "Other");
  EXPECT_EQ(port_of(m.get(), 0).custom_name, 0u);
}

TEST(InputMap, ADecliningCallbackChangesNothing) {
  Persist persist;
  MapPtr m(input_map_create(2, 12, Persist::call, &persist));
  InputMapDevice d = pad(7, "Stick", "g7");
  d.buttons = 1;
  input_map_set_devices(m.get(), &d, 1, nullptr, 0);
  ASSERT_EQ(input_map_set_port_source(m.get(), 0, INPUT_MAP_SOURCE_GAMEPAD, 7), 1);
  // The button is let go before the capture begins, so the first poll finds the pad idle and
  // starts listening.
  d.buttons = 0;
  input_map_set_devices(m.get(), &d, 1, nullptr, 0);
  ASSERT_EQ(input_map_begin_capture(m.get(), 0), 1);
  EXPECT_EQ(input_map_poll_capture(m.get(), 0), 0u);  // released: listening now
  const InputMapPort before0 = port_of(m.get(), 0), before1 = port_of(m.get(), 1);
  // Switched over only now, because the setup above needs the callback to agree.
  persist.answer = 0;
  InputMapPort other = bound("g9");
  EXPECT_EQ(input_map_set_port(m.get(), 0, &other), 0);
  EXPECT_EQ(input_map_set_port_source(m.get(), 1, INPUT_MAP_SOURCE_GAMEPAD, 7), 0);
  EXPECT_EQ(input_map_set_port_source(m.get(), 0, INPUT_MAP_SOURCE_KEYBOARD, 0), 0);
  const InputMapPort after0 = port_of(m.get(), 0), after1 = port_of(m.get(), 1);
  // memcmp covers the whole record, so a change in a field the test does not name is caught too.
  EXPECT_EQ(std::memcmp(&before0, &after0, sizeof before0), 0);
  EXPECT_EQ(std::memcmp(&before1, &after1, sizeof before1), 0);
  EXPECT_EQ(input_map_port_connected(m.get(), 0), 1);
  EXPECT_EQ(input_map_port_connected(m.get(), 1), 0);
  d.buttons = 0b100;
  input_map_set_devices(m.get(), &d, 1, nullptr, 0);
  // Button bit 2 is code 3. Had a declined call restarted the capture, it would be waiting for a
  // release and this poll would give 0.
  EXPECT_EQ(input_map_poll_capture(m.get(), 0), 3u) << "the capture was still listening";
}

TEST(InputMap, SetPortsReplacesAllWithoutTheCallback) {
  Persist persist;
  // Set to decline, so the call below can succeed only if the callback is not asked.
  persist.answer = 0;
  MapPtr m(input_map_create(2, 12, Persist::call, &persist));
  const InputMapDevice devs[] = {pad(1, "A", "ga"), pad(2, "B", "gb")};
  input_map_set_devices(m.get(), devs, 2, nullptr, 0);
  // The records are crossed against the device order: port 0 must get "B" by its GUID, not the
  // first pad in the list.
  InputMapPort recs[2] = {bound("gb"), bound("ga")};
  ASSERT_EQ(input_map_set_ports(m.get(), recs, 2), 1);
  EXPECT_TRUE(persist.seen.empty());
  EXPECT_STREQ(input_map_port_source_name(m.get(), 0), "B");
  EXPECT_STREQ(input_map_port_source_name(m.get(), 1), "A");
}

TEST(InputMap, CaptureWaitsForReleaseThenReportsTheNextInput) {
  MapPtr m(input_map_create(1, 12, nullptr, nullptr));
  InputMapDevice d = pad(4, "P", "g");
  input_map_set_devices(m.get(), &d, 1, nullptr, 0);
  ASSERT_EQ(input_map_set_port_source(m.get(), 0, INPUT_MAP_SOURCE_GAMEPAD, 4), 1);
  // Two limits are at work: every axis must come within 7999 before listening starts, and an axis
  // must then go beyond 20000 to be reported. The gap keeps a stick that rests off centre from
  // being taken as a choice.
  struct Step {
    uint32_t buttons;
    int16_t axis2;
    uint32_t want;
  } steps[] = {
      {0b1000, 0, 0},     // armed while held: waits
      {0, 9000, 0},       // still outside 7999
      {0, 7999, 0},       // idle: now listening
      {0, 15000, 0},      // within 20000: nothing
      {0b10100, -25000, 3},  // the lowest button wins over the axis
      {0, -25000, 0},     // the capture has ended
  };
  ASSERT_EQ(input_map_begin_capture(m.get(), 0), 1);
  for (const Step& s : steps) {
    d.buttons = s.buttons;
    d.axes[2] = s.axis2;
    // A poll looks at the device state last handed over, so the new state goes in first.
    input_map_set_devices(m.get(), &d, 1, nullptr, 0);
    EXPECT_EQ(input_map_poll_capture(m.get(), 0), s.want) << s.buttons << " " << s.axis2;
  }
  ASSERT_EQ(input_map_begin_capture(m.get(), 0), 1);
  // The last step left buttons and axis held, so they are released before the second capture can
  // listen.
  d.buttons = 0;
  d.axes[2] = 0;
  input_map_set_devices(m.get(), &d, 1, nullptr, 0);
  EXPECT_EQ(input_map_poll_capture(m.get(), 0), 0u);
  d.axes[2] = -25000;
  input_map_set_devices(m.get(), &d, 1, nullptr, 0);
  // An axis code is 100 plus twice the axis, with 1 more for the positive half, so axis 2
  // downwards is 104.
  EXPECT_EQ(input_map_poll_capture(m.get(), 0), 104u) << "axis 2, negative half";
  // The map has one port, so there is no port 1 to capture for.
  EXPECT_EQ(input_map_begin_capture(m.get(), 1), 0);
}

TEST(InputMap, DeviceIdle) {
  MapPtr m(input_map_create(1, 12, nullptr, nullptr));
  EXPECT_EQ(input_map_device_idle(m.get(), 0), 1) << "nothing attached";
  InputMapDevice d = pad(4, "P", "g");
  // One past the limit of 7999 that capture uses for rest; the same axis at -7999 counts as idle.
  d.axes[5] = 8000;
  input_map_set_devices(m.get(), &d, 1, nullptr, 0);
  ASSERT_EQ(input_map_set_port_source(m.get(), 0, INPUT_MAP_SOURCE_GAMEPAD, 4), 1);
  EXPECT_EQ(input_map_device_idle(m.get(), 0), 0);
  d.axes[5] = -7999;
  input_map_set_devices(m.get(), &d, 1, nullptr, 0);
  EXPECT_EQ(input_map_device_idle(m.get(), 0), 1);
  input_map_set_devices(m.get(), nullptr, 0, nullptr, 0);
  EXPECT_EQ(input_map_device_idle(m.get(), 0), 1) << "the device went away";
  // The name taken when the pad attached stays in the record, so it is still shown after the pad
  // has gone.
  EXPECT_STREQ(input_map_port_source_name(m.get(), 0), "P");
}

}  // namespace
