/* A bounded background writer for diagnostic CSV traces: rows go into a
 * lock-free byte ring and one writer thread drains them into numbered files
 * "<base>-001.csv", ..., each starting with the header, keeping only the
 * newest few. A row that does not fit ends the trace; the producer never
 * waits. */
#ifndef QUILLON_REPLAY_TRACE_WRITER_H
#define QUILLON_REPLAY_TRACE_WRITER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TraceWriterOptions {
  uint64_t struct_size;        /* must be sizeof(TraceWriterOptions), 88 */
  uint64_t ring_bytes;         /* a power of two, 8 to 1 GiB */
  uint64_t max_row_bytes;      /* 1 to ring_bytes - 5 */
  uint64_t stdio_buffer_bytes; /* 1 to 1 MiB */
  uint64_t max_file_bytes;     /* the next row starts a new file once reached */
  uint32_t files_kept;
  uint32_t poll_ms;  /* idle sleep of the writer thread */
  uint32_t flush_ms; /* least time between two flushes */
  void* user_data;
  uint32_t (*now_ms)(void* user_data);
  void (*sleep_ms)(void* user_data, uint32_t ms);
  void (*on_thread_start)(void* user_data);
} TraceWriterOptions;

#ifdef __cplusplus
static_assert(sizeof(TraceWriterOptions) == 88, "the options record is versioned by its size");
#endif

typedef struct TraceWriter TraceWriter;

TraceWriterOptions* recomp_trace_options_init(TraceWriterOptions* options, uint64_t max_file_bytes,
                                              uint32_t files_kept);
TraceWriter* recomp_trace_open(const char* base_path, const char* header, const TraceWriterOptions* options);
/* 1 when the row was queued, 0 when refused (the trace then ends). */
int recomp_trace_write(TraceWriter* writer, const void* row, size_t length);
const char* recomp_trace_error(const TraceWriter* writer);
/* Writes what is queued, frees the writer; the status text or null. */
const char* recomp_trace_close(TraceWriter* writer);
uint64_t recomp_trace_free_bytes(const TraceWriter* writer);

#ifdef __cplusplus
}
#endif

#endif
