/* Joypad ports, the multitap, serial reads through $4016/$4017 and the
 * auto-joypad registers $4218-$421F. */
#include "runtime/console/input.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/snes.h"

/* State streams copy this struct as raw bytes, so moving or resizing a field would shift every
   later one in existing saves; the offsets below pin where each group starts. */
_Static_assert(sizeof(InputState) == INPUT_STATE_SIZE, "input block is 58 bytes");
_Static_assert(offsetof(InputState, seatLatched) == 28, "input block layout");
_Static_assert(offsetof(InputState, portReads) == 44, "input block layout");
_Static_assert(offsetof(InputState, autoRead) == 48, "input block layout");
_Static_assert(offsetof(InputState, autoReadValid) == 56, "input block layout");

static InputState g_in;

/* Each tap turns one seat into four: 2 without taps, 1 + 4 = 5 with one, 8 with both. */
int input_seat_count(void) {
  int taps = g_in.multitap[0] + g_in.multitap[1];
  return taps == 2 ? 8 : taps == 1 ? 5 : 2;
}

/* Rebuilds all the flags, so a change in tap setup also discards what input_connected_set chose
   per seat. */
static void connect_seats(void) {
  memset(g_in.seatConnected, 0, sizeof g_in.seatConnected);
  for (int i = 0; i < input_seat_count(); ++i) g_in.seatConnected[i] = 1;
}

/* Tap settings survive a reset. Both ioBit values return to 0, so a tapped port starts on its
   second pair of seats. */
void input_reset(void) {
  uint8_t taps[2] = {g_in.multitap[0], g_in.multitap[1]};
  memset(&g_in, 0, sizeof g_in);
  g_in.multitap[0] = taps[0];
  g_in.multitap[1] = taps[1];
  connect_seats();
}

void input_seat_set(int seat, uint16_t word) {
  if (seat >= 0 && seat < 8) g_in.seatButtons[seat] = word & 0xFFF;
}
uint16_t input_seat_get(int seat) { return (seat >= 0 && seat < 8) ? g_in.seatButtons[seat] : 0; }
void input_connected_set(int seat, bool flag) {
  if (seat >= 0 && seat < 8) g_in.seatConnected[seat] = flag;
}
bool input_connected_get(int seat) { return seat >= 0 && seat < 8 && g_in.seatConnected[seat]; }

void input_multitap_set(int port, bool flag) {
  if (port < 0 || port > 1) return;
  if (g_in.multitap[port] != (uint8_t)flag) {
    g_in.multitap[port] = flag;
    connect_seats();
  }
}
bool input_multitap_get(int port) { return port >= 0 && port <= 1 && g_in.multitap[port]; }

/* The seat on data line d of port p, or -1. */
static int seat_of(int p, int d) {
  /* Seats are numbered port 0 first. With taps on both ports, port 1, ioBit 0 and d = 1 give 1 + 2
     + 4 = seat 7. With a tap on port 1 alone, its seats are 1-4. */
  if (g_in.multitap[p]) {
    int base = p == 0 ? 0 : (g_in.multitap[0] ? 4 : 1);
    return d + (g_in.ioBit[p] ? 0 : 2) + base;
  }
  if (d == 1) return -1;
  return p == 0 ? 0 : (g_in.multitap[0] ? 4 : 1);
}

/* A tapped port keeps one bit counter per ioBit level, so switching pairs midway resumes each
   where it stopped. */
static int group_of(int p) { return p * 2 + ((g_in.multitap[p] && !g_in.ioBit[p]) ? 1 : 0); }

static bool any_multitap(void) { return g_in.multitap[0] || g_in.multitap[1]; }

static void latch(Snes* s) {
  /* Without taps the machine's padButtons are the source and overwrite seats 0 and 1; with a tap,
     the seat words are used as set. */
  if (s && !any_multitap()) {
    g_in.seatButtons[0] = s->padButtons[0] & 0xFFF;
    g_in.seatButtons[1] = s->padButtons[1] & 0xFFF;
  }
  memcpy(g_in.seatLatched, g_in.seatButtons, sizeof g_in.seatLatched);
  memset(g_in.portReads, 0, sizeof g_in.portReads);
  if (s) {
    s->latchedButtons[0] = g_in.seatLatched[0];
    s->latchedButtons[1] = g_in.seatLatched[1];
    s->serialCount[0] = s->serialCount[1] = 0;
  }
}

void input_strobe_write(Snes* s, uint8_t v) {
  /* Tests the old strobe before storing the new one, so writing 1 then 0 latches twice and the
     falling edge keeps the newest buttons. */
  if ((v & 1) || s->joypadStrobe) latch(s);
  s->joypadStrobe = v & 1;
}

static uint8_t data_bit(Snes* s, int p, int d, int i) {
  int seat = seat_of(p, d);
  if (seat < 0) return 0;
  if (s->joypadStrobe) {
    if (g_in.multitap[p]) return (uint8_t)d;
    uint16_t live = any_multitap() ? g_in.seatButtons[seat] : s->padButtons[seat];
    return live & 1;
  }
  /* Bits 12-15 of the latched word are zero. After them a tap reports one connected bit, and later
     reads give 1. */
  if (i < 16) return g_in.seatLatched[seat] >> i & 1;
  if (i == 16 && g_in.multitap[p]) return g_in.seatConnected[seat] ? 1 : 0;
  return 1;
}

uint8_t input_read_serial(Snes* s, int port) {
  if (!s || port < 0 || port > 1) return 1;
  uint8_t* counter = &g_in.portReads[group_of(port)];
  int i = *counter;
  uint8_t d0 = data_bit(s, port, 0, i);
  uint8_t d1 = data_bit(s, port, 1, i);
  if (!s->joypadStrobe) {
    /* Saturates instead of wrapping, since a counter back at 0 would shift the buttons out again. */
    if (*counter < 255) (*counter)++;
    if (!g_in.multitap[port] && s->serialCount[port] < 16) s->serialCount[port]++;
  }
  return (uint8_t)(d0 | d1 << 1);
}

uint8_t input_read_serial_d0(Snes* s, int port) { return input_read_serial(s, port) & 1; }

/* Serial order has B in bit 0, the auto-read registers have it on top: 0x0001 becomes 0x8000 and
   R, 0x0800, becomes 0x0010. */
uint16_t input_bit_reverse_wrap(uint16_t w) {
  uint16_t r = 0;
  for (int i = 0; i < 16; ++i)
    if (w >> i & 1) r |= (uint16_t)(0x8000 >> i);
  return r;
}

void input_latch_auto(Snes* s) {
  latch(s);
  for (int p = 0; p < 2; ++p) {
    int s0 = seat_of(p, 0), s1 = seat_of(p, 1);
    g_in.autoRead[p] = s0 >= 0 ? input_bit_reverse_wrap(g_in.seatLatched[s0]) : 0;
    g_in.autoRead[p + 2] = s1 >= 0 ? input_bit_reverse_wrap(g_in.seatLatched[s1]) : 0;
    /* The automatic read has consumed 16 bits, so a following serial read continues after them. On
       a tapped port only the currently selected pair is advanced. */
    g_in.portReads[group_of(p)] = 16;
  }
  if (s) s->serialCount[0] = s->serialCount[1] = 16;
  g_in.autoReadValid = 1;
}

uint8_t input_read_auto(Snes* s, uint16_t address) {
  int k = (address - 0x4218) / 2;
  int high = address & 1;
  uint16_t w;
  if (any_multitap()) {
    if (!g_in.autoReadValid) return 0;
    w = g_in.autoRead[k];
  } else {
    /* Without taps the word comes from the live pad at the time of the read, not from autoRead.
       $421B gives k = 1 and the high byte. */
    w = (k < 2 && s) ? input_bit_reverse_wrap(s->padButtons[k] & 0xFFF) : 0;
  }
  return (uint8_t)(high ? w >> 8 : w);
}

void input_wrio_write(Snes* s, uint8_t v) {
  (void)s;
  g_in.ioBit[0] = v >> 6 & 1;
  g_in.ioBit[1] = v >> 7 & 1;
}

uint8_t input_rdio_read(void) { return (uint8_t)(g_in.ioBit[1] << 7 | g_in.ioBit[0] << 6); }

void input_state(StateStream* s) { state_transfer(s, &g_in, INPUT_STATE_SIZE); }

InputState* input_state_block(uint32_t* size) {
  if (size) *size = INPUT_STATE_SIZE;
  return &g_in;
}

void input_set_pad(int seat, uint16_t word) {
  word &= 0xFFF;
  /* Opposite directions cancel each other, so a game sees neither. */
  if ((word & 0x30) == 0x30) word &= (uint16_t)~0x30; /* Up with Down */
  if ((word & 0xC0) == 0xC0) word &= (uint16_t)~0xC0; /* Left with Right */
  input_seat_set(seat, word);
  /* latch() copies padButtons over seats 0 and 1 when no tap is present, so the machine's word
     must change too. */
  if ((seat == 0 || seat == 1) && g_snes) g_snes->padButtons[seat] = word;
}

uint16_t input_get_pad(int seat) { return input_seat_get(seat); }
int input_pad_count(void) { return input_seat_count(); }

void input_apply_multitap_setting(void) {
  const char* v = getenv("SNES_MULTITAP");
  if (!v || !*v) return;
  int p1, p2;
  if (!strcmp(v, "off") || !strcmp(v, "none") || !strcmp(v, "0")) p1 = 0, p2 = 0;
  else if (!strcmp(v, "port1") || !strcmp(v, "1")) p1 = 1, p2 = 0;
  else if (!strcmp(v, "port2") || !strcmp(v, "2")) p1 = 0, p2 = 1;
  else if (!strcmp(v, "both") || !strcmp(v, "8")) p1 = 1, p2 = 1;
  else {
    printf("SNES_MULTITAP=%s not understood (expected port1, port2, both, or off) \xE2\x80\x94 "
           "ignoring\n", v);
    return;
  }
  input_multitap_set(0, p1);
  input_multitap_set(1, p2);
  fprintf(stderr, "quillon: multitap port1=%d port2=%d (%d seats)\n", p1, p2, input_seat_count());
}
