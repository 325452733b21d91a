/* The runtime bridge's console services: the CPU overclock, the APU-port
 * observers, the S-DSP output capture and the frame copy with its BMP
 * dumps. */
#ifndef QUILLON_CONSOLE_SERVICES_H
#define QUILLON_CONSOLE_SERVICES_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/link/port/services.h" /* the overclock's calls that exec makes */

#ifdef __cplusplus
extern "C" {
#endif

/* ---- overclock ----
 * At P % (100-400) the guest's clock advances by 100/P of the work done, so
 * a field holds P/100 times as many instructions. It acts only on the frame
 * thread and only above 100 %. Setting and reading the percent and the
 * per-field accounting (at any percent) come with the port:
 * runtime/link/port/services.h. */
/* A CPU instant after the rebase point, compressed. */
uint64_t overclock_map(uint64_t time);
/* Charged clocks (DMA, waits) scaled up so that the compression gives them
 * back their own length. */
uint64_t overclock_scale_cycles(uint64_t cycles);
/* Lowers the CPU clock to its compressed instant and rebases there. */
void overclock_compress_clock(void);
void overclock_rebase(void);

/* ---- APU-port observers (at most 8 of each) ---- */
/* Non-zero stops the chain; may change the byte. */
typedef int (*PortReadObserver)(uint16_t address, uint8_t* value);
/* Non-zero: the write was handled. */
typedef int (*PortWriteObserver)(uint16_t address, uint8_t value);
bool port_read_observer_add(PortReadObserver fn);
void port_read_observer_remove(PortReadObserver fn);
bool port_write_observer_add(PortWriteObserver fn);
void port_write_observer_remove(PortWriteObserver fn);
uint8_t port_read_observe(uint16_t address, uint8_t value);
/* True when handled (and always during a speculative run: the write is
 * dropped). */
bool port_write_observe(uint16_t address, uint8_t value);

/* ---- S-DSP output capture (QUILLON_DSPOUT) ---- */
void dsp_capture_arm(void);
void dsp_capture(void);

/* ---- frame copy and BMP dumps ---- */
/* Copies rows of 32-bit pixels (source rows packed) into the destination
 * and writes the dumps QUILLON_FRAME_BMP* ask for. */
void frame_copy_and_dump(uint32_t* destination, int32_t destination_pitch, const uint32_t* source,
                         int32_t width, int32_t height);
/* The 54-byte header of a 32-bit top-down uncompressed BMP. */
void bmp_header(uint8_t out[54], int32_t width, int32_t height);
/* The same header with the rows stored top to bottom or bottom to top. */
void bmp_header_rows(uint8_t out[54], int32_t width, int32_t height, bool top_down);
/* A BMP of packed 32-bit pixels (BGRX bytes as in memory). 0 when written
 * whole, else the errno that stopped it; a file cut short is removed. */
int bmp_write(const char* path, const uint32_t* pixels, int32_t width, int32_t height);

#ifdef __cplusplus
}
#endif

#endif
