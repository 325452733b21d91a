// The gamepad table on SDL's virtual gamepads (no window), and the identity
// rules through gamepad_identity directly (virtual pads have no stable path
// or serial).
#include "input/gamepads.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"

namespace {

// ids_ and handles_ grow together in attach(), so index i means the same pad in both.
class Gamepads : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without this hint SDL drops joystick input while no window has the keyboard focus, and these
    // tests open no window.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
  }
  void TearDown() override {
    // The order matters: the table's gamepads and the fixture's own handles are closed before
    // their devices are detached, and all of it needs SDL still running.
    gamepads_close_all();
    for (SDL_Joystick* j : handles_) SDL_CloseJoystick(j);
    for (SDL_JoystickID id : ids_) SDL_DetachVirtualJoystick(id);
    SDL_Quit();
  }
  // SDL calls this when the gyroscope is switched. It logs 1 or 0 in the vector passed as user,
  // and returning true reports success.
  static bool SDLCALL sensors_enabled(void* user, bool on) {
    static_cast<std::vector<int>*>(user)->push_back(on ? 1 : 0);
    return true;
  }
  SDL_JoystickID attach(const char* name, bool gyro = false) {
    SDL_VirtualJoystickDesc d;
    // Zeroes the description and fills in its version, which SDL checks before it accepts the
    // device.
    SDL_INIT_INTERFACE(&d);
    d.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    d.naxes = SDL_GAMEPAD_AXIS_COUNT;
    d.nbuttons = 15;
    d.vendor_id = 0x1234;
    // Each pad gets its own product number, 0x10, 0x11 and so on, so the pads count as different
    // models.
    d.product_id = (uint16_t)(0x10 + ids_.size());
    d.name = name;
    static const SDL_VirtualJoystickSensorDesc kGyro = {SDL_SENSOR_GYRO, 100.0f};
    if (gyro) {
      d.nsensors = 1;
      d.sensors = &kGyro;
      // The log is a member of the fixture, so it is still there when TearDown detaches the device
      // that points to it.
      d.userdata = &sensor_calls_;
      d.SetSensorsEnabled = sensors_enabled;
    }
    const SDL_JoystickID id = SDL_AttachVirtualJoystick(&d);
    EXPECT_NE(id, 0u) << SDL_GetError();
    ids_.push_back(id);
    // SDL's calls that set virtual axes, buttons and sensor data take an open joystick, so the
    // fixture holds a handle of its own beside the table's.
    handles_.push_back(SDL_OpenJoystick(id));
    return id;
  }
  SDL_Joystick* joystick(size_t i) { return handles_[i]; }
  std::vector<SDL_JoystickID> ids_;
  std::vector<SDL_Joystick*> handles_;
  std::vector<int> sensor_calls_;
};

TEST_F(Gamepads, ACapacityOfEightLeavesTheNinthPadClosed) {
  for (int i = 0; i < 9; i++) attach(("pad " + std::to_string(i)).c_str());
  GamepadInfo list[10];
  testing::internal::CaptureStderr();
  ASSERT_EQ(refresh_gamepads(list, 10, 0), 8);
  // The second refresh, inside the same capture, is what lets the loop below show that a pad
  // already open is not logged again.
  EXPECT_EQ(refresh_gamepads(list, 8, 0), 8);
  const std::string err = testing::internal::GetCapturedStderr();
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(list[i].id, ids_[i]);
    EXPECT_NE(gamepad_slot_for_id(ids_[i]), nullptr);
    EXPECT_EQ(list[i].identity[0], 0) << "virtual pads have no stable path or serial";
    const std::string line = "[launcher] gamepad opened: id=" + std::to_string(ids_[i]) + " name=\"pad " +
                             std::to_string(i) + "\" guid=" + list[i].guid + " mapping=\"";
    const size_t at = err.find(line);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "printed once";
  }
  EXPECT_EQ(gamepad_slot_for_id(ids_[8]), nullptr);
  EXPECT_STREQ(list[0].name, "pad 0");
  EXPECT_EQ(std::string(list[0].guid).size(), 32u);
  EXPECT_EQ(refresh_gamepads(list, 3, 0), 3);
  EXPECT_EQ(gamepad_slot_for_id(ids_[3]), nullptr) << "a pad beyond the list is closed again";
  EXPECT_EQ(refresh_gamepads(nullptr, 3, 0), 0);
  EXPECT_EQ(refresh_gamepads(list, 0, 0), 0);
}

TEST_F(Gamepads, TheGyroscopeIsSwitchedOnAndOffWithTheRefresh) {
  attach("gyro pad", true);
  GamepadInfo list[8];
  testing::internal::CaptureStderr();
  ASSERT_EQ(refresh_gamepads(list, 8, 1), 1);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(sensor_calls_, std::vector<int>{1});
  GamepadSlot* slot = gamepad_slot_for_id(ids_[0]);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->gyro_enabled, 1);
  const float data[3] = {0.25f, -0.5f, 1.75f};
  // The three values are x, y and z, all different, so the 1.75 expected below shows that the
  // table reports the third one, z.
  ASSERT_TRUE(SDL_SendJoystickVirtualSensorData(joystick(0), SDL_SENSOR_GYRO, 1, data, 3));
  SDL_UpdateJoysticks();
  ASSERT_EQ(refresh_gamepads(list, 8, 1), 1);
  EXPECT_EQ(list[0].gyro_valid, 1);
  EXPECT_FLOAT_EQ(list[0].gyro, 1.75f);
  ASSERT_EQ(refresh_gamepads(list, 8, 0), 1);
  EXPECT_EQ(list[0].gyro_valid, 0);
  EXPECT_EQ(slot->gyro_enabled, 0);
  // Three refreshes ran but the device was switched only twice: asking for the gyroscope while it
  // is already on makes no further call.
  EXPECT_EQ(sensor_calls_, (std::vector<int>{1, 0}));
}

TEST_F(Gamepads, IdleTestAndButtonMask) {
  attach("pad");
  GamepadInfo list[8];
  testing::internal::CaptureStderr();
  ASSERT_EQ(refresh_gamepads(list, 8, 0), 1);
  testing::internal::GetCapturedStderr();
  const uint32_t id = ids_[0];
  SDL_UpdateJoysticks();
  EXPECT_EQ(gamepad_is_idle(id), 1);
  struct Step {
    int axis;
    int16_t value;
    int button;
    int idle;
    uint32_t mask;
  } steps[] = {{0, 8000, -1, 0, 0}, {0, -7999, -1, 1, 0}, {1, -8000, -1, 0, 0}, {1, 0, 2, 0, 1u << 2}, {1, 0, -1, 1, 0}};
  // Axis values carry over between steps. A magnitude of 8000 counts as movement in either
  // direction and 7999 does not, so the third step is not idle because of axis 1 alone, with axis
  // 0 still at -7999. Button -1 matches no b and releases them all; button 2 sets bit 2 of the
  // mask.
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.axis << " " << s.value << " " << s.button);
    SDL_SetJoystickVirtualAxis(joystick(0), s.axis, s.value);
    for (int b = 0; b < 15; b++) SDL_SetJoystickVirtualButton(joystick(0), b, b == s.button);
    SDL_UpdateJoysticks();
    EXPECT_EQ(gamepad_is_idle(id), s.idle);
    EXPECT_EQ(gamepad_button_mask(id), s.mask);
  }
  EXPECT_EQ(gamepad_is_idle(0xFFFF), 1) << "a pad that is not open";
  EXPECT_EQ(gamepad_button_mask(0xFFFF), 0u);
}

std::string identity(const char* guid, const char* path, const char* serial) {
  char out[65];
  gamepad_identity(out, guid, path, serial);
  return out;
}

std::string digest_hex(const std::string& bytes) {
  uint8_t d[32];
  sha256_digest(bytes.data(), bytes.size(), d);
  char hex[65];
  // Each call writes two digits and a terminator. The last starts at 62 and ends exactly at the
  // buffer's 65 bytes.
  for (int i = 0; i < 32; i++) snprintf(hex + 2 * i, 3, "%02x", d[i]);
  return hex;
}

TEST(GamepadIdentity, PathOrSerial) {
  const std::string guid = "03000000de280000ff11000001000000";
  // The expected text is the SHA-256 of the GUID, a zero byte, then p and the path or s and the
  // serial. A stable path wins over a serial, as in the first row; event7 is not stable, so the
  // serial is used there, and with neither the identity is empty. An empty serial counts as none.
  struct Case {
    const char* path;
    const char* serial;
    std::string want;
  } cases[] = {
      {"/dev/input/by-id/usb-pad-event-joystick", "S1", digest_hex(guid + '\0' + "p/dev/input/by-id/usb-pad-event-joystick")},
      {"/sys/devices/pci0000:00/usb1", nullptr, digest_hex(guid + '\0' + "p/sys/devices/pci0000:00/usb1")},
      {"\\\\?\\HID#VID_1234", nullptr, digest_hex(guid + '\0' + "p\\\\?\\HID#VID_1234")},
      {"\\\\.\\pipe\\pad", nullptr, digest_hex(guid + '\0' + "p\\\\.\\pipe\\pad")},
      {"/dev/input/event7", "SER-42", digest_hex(guid + '\0' + "sSER-42")},
      {"/dev/input/event7", nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(identity(guid.c_str(), c.path, c.serial), c.want) << (c.path ? c.path : "-");
  // Two pads of one model differ by path or serial.
  EXPECT_NE(identity(guid.c_str(), "/dev/input/by-id/a", nullptr), identity(guid.c_str(), "/dev/input/by-id/b", nullptr));
  EXPECT_NE(identity(guid.c_str(), nullptr, "1"), identity(guid.c_str(), nullptr, "2"));
  // The longest GUID accepted is 40 characters; a longer one gives an empty identity rather than a
  // digest of a shortened GUID.
  EXPECT_EQ(identity(std::string(41, 'a').c_str(), nullptr, "1"), "");
  EXPECT_NE(identity(std::string(40, 'a').c_str(), nullptr, "1"), "");
  // The prefix is 13 characters long, so the whole path is 32769 here, one over the limit, and
  // exactly 32768 in the next check.
  EXPECT_EQ(identity(guid.c_str(), ("/sys/devices/" + std::string(32769 - 13, 'x')).c_str(), nullptr), "");
  EXPECT_NE(identity(guid.c_str(), ("/sys/devices/" + std::string(32768 - 13, 'x')).c_str(), nullptr), "");
  EXPECT_EQ(identity("", nullptr, "1"), digest_hex(std::string(1, '\0') + "s1")) << "an empty GUID still counts";
}

}  // namespace
