/*
 * Writes diagnostic rows to numbered CSV files from a background thread, so the producing thread
 * does not wait for the disk. recomp_trace_write puts a length and the row into a byte ring and
 * publishes write_index; trace_writer_loop copies rows out, publishes read_index, and writes,
 * rotates and flushes the files. The first failure is kept in status and stops further rows. The
 * ring has one producer and one consumer, so rows must come from one thread at a time.
 * recomp_trace_close drains the ring, joins the thread and frees the record.
 */
#include "replay/trace_writer.h"

#include <errno.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>

namespace {

constexpr size_t kMaxBasePath = 2047;
// Fits the longest name: 2047 characters of path, a dash, up to 10 digits, ".csv" and the
// terminator make 2063.
constexpr size_t kNameBytes = 2064;
constexpr uint64_t kMaxRing = 1073741824;
constexpr uint64_t kMaxStdioBuffer = 1048576;

}  // namespace

// cursor belongs to the producing thread, and file and bytes_in_file to the writer thread; the two
// sides meet only in the atomics and in the ring bytes these hand over.
struct TraceWriter {
  TraceWriterOptions options;
  std::string base_path;
  std::string header;
  std::unique_ptr<uint8_t[]> ring;
  std::unique_ptr<uint8_t[]> row;
  std::unique_ptr<char[]> stdio_buffer;
  uint32_t ring_size = 0;
  uint32_t ring_mask = 0;
  uint32_t cursor = 0;
  std::atomic<uint32_t> read_index{0};
  std::atomic<uint32_t> write_index{0};
  std::atomic<uint32_t> stop{0};
  std::atomic<uint32_t> status{0};
  std::thread thread;

  FILE* file = nullptr;
  uint64_t bytes_in_file = 0;

  // The exchange succeeds only from 0, so the first error is kept and later ones are ignored.
  void fail(uint32_t code) {
    uint32_t expected = 0;
    status.compare_exchange_strong(expected, code, std::memory_order_acq_rel);
  }
  // One byte stays unused, so that equal indexes can only mean empty. With a ring of 8, cursor 6
  // and read_index 2, four bytes are in use and (7 - 6 + 2) & 7 = 3 are free.
  uint32_t free_room() const {
    return (ring_size - 1 - cursor + read_index.load(std::memory_order_acquire)) & ring_mask;
  }
  uint32_t now() const {
    if (options.now_ms) return options.now_ms(options.user_data);
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
  }
  void idle() const {
    if (options.sleep_ms) {
      options.sleep_ms(options.user_data, options.poll_ms);
      return;
    }
    if (options.poll_ms == 0) return;
    timespec req{static_cast<time_t>(options.poll_ms / 1000), static_cast<long>(options.poll_ms % 1000) * 1000000};
    // nanosleep leaves the unslept time here, so a signal does not cut the pause short.
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
  }
  void copy_out(uint32_t pos, void* dst, uint32_t n) const {
    uint8_t* d = static_cast<uint8_t*>(dst);
    // Splits a copy that runs past the end: in a ring of 8, four bytes at position 6 are two at
    // the end and two from the start.
    uint32_t first = n < ring_size - pos ? n : ring_size - pos;
    std::memcpy(d, ring.get() + pos, first);
    if (n > first) std::memcpy(d + first, ring.get(), n - first);
  }
  void copy_in(uint32_t pos, const void* src, uint32_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint32_t first = n < ring_size - pos ? n : ring_size - pos;
    std::memcpy(ring.get() + pos, s, first);
    if (n > first) std::memcpy(ring.get(), s + first, n - first);
  }
};

namespace {

bool trace_writer_open_file(TraceWriter& w, uint32_t n) {
  char name[kNameBytes];
  // Deletes the file that falls out of the window: with files_kept 3, opening 005 removes 002. One
  // that is already gone is no error.
  if (n > w.options.files_kept) {
    std::snprintf(name, sizeof name, "%s-%03u.csv", w.base_path.c_str(), n - w.options.files_kept);
    if (std::remove(name) != 0 && errno != ENOENT) return false;
  }
  std::snprintf(name, sizeof name, "%s-%03u.csv", w.base_path.c_str(), n);
  FILE* f = std::fopen(name, "wb");
  if (!f) return false;
  // setvbuf has to precede any other use of the stream. The buffer is shared by successive files,
  // which works because the old one is closed first.
  if (std::setvbuf(f, w.stdio_buffer.get(), _IOFBF, w.options.stdio_buffer_bytes) != 0 ||
      std::fwrite(w.header.data(), 1, w.header.size(), f) != w.header.size()) {
    std::fclose(f);
    return false;
  }
  w.file = f;
  w.bytes_in_file = w.header.size();
  return true;
}

void trace_writer_loop(TraceWriter& w) {
  size_t slash = w.base_path.find_last_of("/\\");
  // Makes just the last directory level and ignores the result; if the directory is unusable,
  // opening the file fails instead.
  if (slash != std::string::npos && slash > 0) mkdir(w.base_path.substr(0, slash).c_str(), 0755);
  w.bytes_in_file = 0;
  if (!trace_writer_open_file(w, 1)) {
    w.fail(3);
    return;
  }
  uint32_t last_flush = w.now();
  if (w.options.on_thread_start) w.options.on_thread_start(w.options.user_data);
  uint32_t file_number = 1;
  uint32_t read = 0;
  bool dirty = true;
  for (;;) {
    if (read == w.write_index.load(std::memory_order_acquire)) {
      if (w.stop.load(std::memory_order_acquire) || w.status.load(std::memory_order_acquire) != 0) {
        // The producer may have published a row between the first look at write_index and the look
        // at stop. Reading the index again makes sure such a row is written before the loop ends.
        if (read == w.write_index.load(std::memory_order_acquire)) break;
        continue;
      }
      w.idle();
    } else {
      uint8_t len_bytes[4];
      w.copy_out(read, len_bytes, 4);
      uint32_t length = static_cast<uint32_t>(len_bytes[0]) | static_cast<uint32_t>(len_bytes[1]) << 8 |
                        static_cast<uint32_t>(len_bytes[2]) << 16 | static_cast<uint32_t>(len_bytes[3]) << 24;
      // Checked before the copy, because row holds no more than max_row_bytes.
      if (length == 0 || length > w.options.max_row_bytes) {
        w.fail(2);
        break;
      }
      w.copy_out((read + 4) & w.ring_mask, w.row.get(), length);
      read = (read + 4 + length) & w.ring_mask;
      // Published once the row has been copied out, as the producer may overwrite those bytes from
      // then on.
      w.read_index.exchange(read, std::memory_order_acq_rel);
      // Tested before the write, so a row is not split: the one that crosses the limit stays whole
      // and the next opens a new file.
      if (w.bytes_in_file >= w.options.max_file_bytes) {
        int rc = std::fclose(w.file);
        w.file = nullptr;
        if (rc != 0) {
          w.fail(3);
          return;
        }
        ++file_number;
        if (!trace_writer_open_file(w, file_number)) {
          w.fail(3);
          break;
        }
      }
      if (std::fwrite(w.row.get(), 1, length, w.file) != length) {
        w.fail(3);
        break;
      }
      w.bytes_in_file += length;
      dirty = true;
    }
    uint32_t now = w.now();
    // Unsigned subtraction survives the clock's 32-bit wrap: 5 - 4294967290 gives 11.
    if (dirty && static_cast<uint32_t>(now - last_flush) >= w.options.flush_ms) {
      if (std::fflush(w.file) != 0) {
        w.fail(3);
        break;
      }
      last_flush = now;
      dirty = false;
    }
  }
}

void trace_writer_thread_main(TraceWriter* w) {
  // An exception leaving a thread's function would end the program, so it becomes a status
  // instead.
  try {
    trace_writer_loop(*w);
  } catch (...) {
    w->fail(3);
  }
  // Closing flushes what is still buffered, so a late disk error shows up here. It must happen
  // before the record, which owns the stream's buffer, is deleted.
  if (w->file && std::fclose(w->file) != 0) w->fail(3);
  w->file = nullptr;
}

const char* status_text(uint32_t status) {
  switch (status) {
    case 1:
      return "disk writer fell behind; bounded queue full";
    case 2:
      return "diagnostic row exceeds its bounded buffer";
    case 3:
      return "cannot write diagnostic file";
  }
  return nullptr;
}

bool power_of_two(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace

extern "C" {

TraceWriterOptions* recomp_trace_options_init(TraceWriterOptions* o, uint64_t max_file_bytes, uint32_t files_kept) {
  if (!o) return o;
  std::memset(o, 0, sizeof *o);
  o->struct_size = sizeof(TraceWriterOptions);
  o->ring_bytes = 4194304;
  o->max_row_bytes = 8192;
  o->stdio_buffer_bytes = 65536;
  o->max_file_bytes = max_file_bytes;
  o->files_kept = files_kept;
  o->poll_ms = 2;
  o->flush_ms = 1000;
  return o;
}

TraceWriter* recomp_trace_open(const char* base_path, const char* header, const TraceWriterOptions* o) {
  if (!base_path || !header || !o) return nullptr;
  if (o->struct_size != sizeof(TraceWriterOptions)) return nullptr;
  if (std::strlen(base_path) > kMaxBasePath) return nullptr;
  if (o->max_file_bytes == 0 || o->files_kept == 0) return nullptr;
  if (o->ring_bytes < 8 || o->ring_bytes > kMaxRing || !power_of_two(o->ring_bytes)) return nullptr;
  // Four length bytes and the one unused byte come off the ring, so the largest allowed row fits
  // an empty ring: 8 bytes allow a row of 3.
  if (o->max_row_bytes == 0 || o->max_row_bytes > o->ring_bytes - 5) return nullptr;
  if (o->stdio_buffer_bytes == 0 || o->stdio_buffer_bytes > kMaxStdioBuffer) return nullptr;
  std::unique_ptr<TraceWriter> w;
  try {
    w.reset(new TraceWriter);
    w->options = *o;
    w->base_path = base_path;
    w->header = header;
    w->ring.reset(new uint8_t[o->ring_bytes]);
    w->row.reset(new uint8_t[o->max_row_bytes]);
    w->stdio_buffer.reset(new char[o->stdio_buffer_bytes]);
    w->ring_size = static_cast<uint32_t>(o->ring_bytes);
    w->ring_mask = w->ring_size - 1;
    // Started last, since the thread uses the fields set above at once.
    w->thread = std::thread(trace_writer_thread_main, w.get());
  } catch (...) {
    return nullptr;
  }
  return w.release();
}

int recomp_trace_write(TraceWriter* w, const void* row, size_t length) {
  if (!w || w->status.load(std::memory_order_acquire) != 0 || w->stop.load(std::memory_order_acquire))
    return 0;
  if (!row || length == 0 || length > w->options.max_row_bytes) {
    w->fail(2);
    return 0;
  }
  uint32_t n = static_cast<uint32_t>(length);
  // A full ring is an error, not a wait: this row is refused, and so are later ones.
  if (w->free_room() < n + 4) {
    w->fail(1);
    return 0;
  }
  // Lowest byte first, as the loop reads it: 300 is stored as 44, 1, 0, 0.
  const uint8_t len_bytes[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                                static_cast<uint8_t>(n >> 24)};
  w->copy_in(w->cursor, len_bytes, 4);
  w->copy_in((w->cursor + 4) & w->ring_mask, row, n);
  w->cursor = (w->cursor + n + 4) & w->ring_mask;
  // Published after both copies, so the writer thread cannot see a half-written row.
  w->write_index.exchange(w->cursor, std::memory_order_acq_rel);
  return 1;
}

const char* recomp_trace_error(const TraceWriter* w) {
  return w ? status_text(w->status.load(std::memory_order_acquire)) : nullptr;
}

const char* recomp_trace_close(TraceWriter* w) {
  if (!w) return nullptr;
  w->stop.exchange(1, std::memory_order_acq_rel);
  if (w->thread.joinable()) w->thread.join();
  // Read after the join, because the final drain can still fail. The text is a literal and
  // outlives the record.
  const char* text = status_text(w->status.load(std::memory_order_acquire));
  delete w;
  return text;
}

// Reads the plain cursor, so it belongs on the producing thread. A row needs four bytes more than
// its length.
uint64_t recomp_trace_free_bytes(const TraceWriter* w) { return w ? w->free_room() : 0; }

}  // extern "C"
