/* The two controller ports with an optional four-player multitap on either,
 * so up to eight seats. Button word: 12 bits in the serial order B, Y,
 * Select, Start, Up, Down, Left, Right, A, X, L, R (bit 0 = B). */
#ifndef QUILLON_CONSOLE_INPUT_H
#define QUILLON_CONSOLE_INPUT_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Snes Snes;

/* The 58-byte block that save states store as it is. */
typedef struct InputState {
  uint16_t seatButtons[8];
  uint8_t seatConnected[8];
  uint8_t multitap[2];
  uint8_t ioBit[2];
  uint16_t seatLatched[8];
  uint8_t portReads[4];
  uint16_t autoRead[4];
  uint8_t autoReadValid;
  uint8_t spare;
} InputState;

#define INPUT_STATE_SIZE 58

void input_reset(void);
void input_seat_set(int seat, uint16_t word);
uint16_t input_seat_get(int seat);
void input_connected_set(int seat, bool flag);
bool input_connected_get(int seat);
void input_multitap_set(int port, bool flag);
bool input_multitap_get(int port);
int input_seat_count(void);
void input_strobe_write(Snes* snes, uint8_t value);
uint8_t input_read_serial(Snes* snes, int port);
void input_latch_auto(Snes* snes);
uint8_t input_read_auto(Snes* snes, uint16_t address);
void input_wrio_write(Snes* snes, uint8_t value);
uint8_t input_rdio_read(void);
void input_state(StateStream* s);
InputState* input_state_block(uint32_t* size);

/* Host side. */
void input_set_pad(int seat, uint16_t word);
uint16_t input_get_pad(int seat);
int input_pad_count(void);

uint8_t input_read_serial_d0(Snes* snes, int port);
uint16_t input_bit_reverse_wrap(uint16_t word);

/* SNES_MULTITAP: applied on the first frame of the run. */
void input_apply_multitap_setting(void);

#ifdef __cplusplus
}
#endif

#endif
