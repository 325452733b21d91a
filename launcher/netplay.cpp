#include "launcher/netplay.h"

extern "C" int netplay_session_active(void) { return 0; }
extern "C" void netplay_note_stall(const char*, uint32_t) {}
