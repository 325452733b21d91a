/*
 * Moves replay data off the calling thread: public methods pack each request into a header plus
 * payload record in a byte ring, and one background thread turns the records into files. Requests
 * go through post(), which copies the record and then publishes write_pos; the thread executes it
 * against the open segment's files and only then advances read_pos, so it can read payloads in
 * place. A segment is begin(), then chunks, raw bytes, text and frames, then end(). A failure
 * stored in the status is sticky and stops further posting, while a full ring merely refuses the
 * call and can clear by itself.
 */
#include "replay/replay_writer.h"

#include <errno.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "replay/replay_writer_hash.h"
#include "runtime/checksum/checksum.h"

namespace recomp::diagnostics {

namespace {

// Records lie back to back in the ring with no padding, so a header can itself wrap around the end
// and is copied out before it is read.
constexpr uint64_t kHeaderBytes = sizeof(ReplayCommandHeader);
constexpr size_t kStdioBuffer = 65536;
constexpr size_t kCopyPiece = 8192;
// begin() refuses a path unless its length plus 22 is below 1500, so the longest accepted path has
// 1477 characters and rotate() can form each name, terminator included, without truncation.
constexpr size_t kNameBytes = 1500;
// The longest derived name: "%s.previous-%d%s" with ".config.ini".
constexpr size_t kLongestSuffix = 22;
// The comparison is strictly greater, so 99999999 means a flush comes once at least 100 ms have
// passed since the last one.
constexpr int64_t kFlushIntervalNs = 99999999;
// rotate() compares this with a file's whole first line, newline included. In the rotating format
// the initial text must therefore start with it, or the next begin() on the same path fails.
constexpr const char* kRotationMagic = "VEZIREZREPLAY 1\n";

constexpr const char* kTextFellBehind = "replay disk writer fell behind; bounded queue full";
constexpr const char* kTextInvalid = "invalid or oversized replay write";
constexpr const char* kTextFileFailed = "replay file write failed";

// Used when the caller passes capacity 0: 32 MiB for tagged, 16 MiB for the other formats.
uint64_t default_capacity(ReplayWriter::Format format) {
  return format == ReplayWriter::Format::tagged ? 33554432u : 16777216u;
}

// A signal can cut nanosleep short; the loop then sleeps for the remainder it reported.
void sleep_ns(int64_t ns) {
  timespec req{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  timespec rem{};
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

// The monotonic clock keeps the flush interval independent of changes to the wall clock.
int64_t monotonic_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Unset, empty and non-numeric values all give 0, which the callers take as no delay.
uint64_t env_microseconds(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return 0;
  return std::strtoull(v, nullptr, 10);
}

// Least significant byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02
// 01. PayloadReader::u32 is the inverse.
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put_string(std::string& out, std::string_view s) {
  put_u32(out, static_cast<uint32_t>(s.size()));
  out.append(s);
}

// Reads the begin payload; false once it runs out.
struct PayloadReader {
  const std::vector<uint8_t>& bytes;
  // Stays at or below bytes.size(), so the subtractions in the bounds checks cannot wrap.
  size_t pos = 0;
  bool u32(uint32_t& v) {
    if (bytes.size() - pos < 4) return false;
    v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[pos + i];
    pos += 4;
    return true;
  }
  bool string(std::string& s) {
    uint32_t n = 0;
    // A failed read may already have consumed the length, so the reader is of no further use after
    // false; run_begin gives up at the first one.
    if (!u32(n) || bytes.size() - pos < n) return false;
    s.assign(reinterpret_cast<const char*>(bytes.data() + pos), n);
    pos += n;
    return true;
  }
};

using Callback = std::function<void()>;

}  // namespace

// Shared by the calling side and the writer thread. Only the atomics and the ring bytes cross
// between them; needed, segment_open, cursor and closed are plain fields of the calling side, so
// the public calls must not run concurrently with each other.
struct ReplayWriterState {
  ReplayWriter::Format format{};
  uint64_t capacity = 0;
  std::unique_ptr<uint8_t[]> ring;
  // Equal positions mean an empty ring. The consumer moves read_pos and post() moves write_pos.
  std::atomic<uint64_t> read_pos{0};
  std::atomic<uint64_t> write_pos{0};
  // 0 is good, 2 a bad request, 3 a file failure. The value 1, ring full, is not stored here but
  // worked out in ReplayWriter::status().
  std::atomic<uint32_t> status{0};
  // Bytes the last refused request was short of room for; the next successful post clears it.
  uint64_t needed = 0;
  uint8_t segment_open = 0;
  std::atomic<uint8_t> stop_requested{0};
  uint64_t cursor = 0;
  std::thread thread;
  uint8_t closed = 0;

  // Swaps only from 0, so the first failure is the one reported, whichever thread hits a later
  // one.
  void fail(uint32_t code) {
    uint32_t expected = 0;
    status.compare_exchange_strong(expected, code, std::memory_order_acq_rel);
  }
  uint64_t wrap(uint64_t pos) const { return pos % capacity; }
  uint64_t free_room() const {
    // One byte stays unused so that a full ring differs from an empty one. With capacity 100,
    // read_pos 10 and cursor 30 the result is 79; with both at 10 it is 99. The acquire load pairs
    // with the consumer's release store, so bytes are overwritten only after it has finished with
    // them.
    return (read_pos.load(std::memory_order_acquire) + capacity - cursor - 1) % capacity;
  }
  void copy_in(uint64_t pos, const void* src, uint64_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(src);
    // Splits at the end of the ring: with capacity 100, pos 90 and n 25, 10 bytes go to 90 and 15
    // to the start. The caller must have checked that n fits.
    uint64_t first = n < capacity - pos ? n : capacity - pos;
    std::memcpy(ring.get() + pos, s, first);
    if (n > first) std::memcpy(ring.get(), s + first, n - first);
  }
  void copy_out(uint64_t pos, void* dst, uint64_t n) const {
    uint8_t* d = static_cast<uint8_t*>(dst);
    uint64_t first = n < capacity - pos ? n : capacity - pos;
    std::memcpy(d, ring.get() + pos, first);
    if (n > first) std::memcpy(d + first, ring.get(), n - first);
  }
  // Calls fn(pointer, size) for the one or two spans of n ring bytes at pos.
  template <typename Fn>
  bool spans(uint64_t pos, uint64_t n, Fn&& fn) const {
    // With n 0, fn is not called and the result is true. A false from fn on the first span skips
    // the second.
    uint64_t first = n < capacity - pos ? n : capacity - pos;
    if (first > 0 && !fn(ring.get() + pos, first)) return false;
    if (n > first && !fn(ring.get(), n - first)) return false;
    return true;
  }
};

namespace {

struct Piece {
  const void* data;
  uint64_t size;
};

// The posting steps shared by every kind once the kind's own checks passed.
int post(ReplayWriterState& s, ReplayCommandHeader& h, const Piece* pieces, size_t count) {
  // After a stop request or a stored failure nothing more is accepted, and the call returns 0
  // without changing the status.
  if (s.stop_requested.load(std::memory_order_acquire) || s.status.load(std::memory_order_acquire) != 0)
    return 0;
  uint64_t size = 0;
  for (size_t i = 0; i < count; ++i) size += pieces[i].size;
  // A request beyond this limit is a permanent error with status 2, unlike the shortage of room
  // below, which passes as the writer thread catches up.
  if (size > s.capacity - ReplayWriter::kMinCapacity) {
    s.fail(2);
    return 0;
  }
  for (size_t i = 0; i < count; ++i) {
    // A null pointer is accepted for an empty piece only.
    if (pieces[i].size > 0 && !pieces[i].data) {
      s.fail(2);
      return 0;
    }
  }
  // Nothing has been copied yet, so the caller can repeat the same request later. Recording the
  // need makes status() report 1 until that much room is free.
  if (s.free_room() < kHeaderBytes + size) {
    s.needed = kHeaderBytes + size;
    return 0;
  }
  h.payload_size = size;
  s.copy_in(s.cursor, &h, kHeaderBytes);
  uint64_t pos = s.wrap(s.cursor + kHeaderBytes);
  for (size_t i = 0; i < count; ++i) {
    if (pieces[i].size == 0) continue;
    s.copy_in(pos, pieces[i].data, pieces[i].size);
    pos = s.wrap(pos + pieces[i].size);
  }
  s.cursor = s.wrap(s.cursor + kHeaderBytes + size);
  s.needed = 0;
  // The single release store publishes header and payload together; the writer thread, loading
  // with acquire, cannot see a half-copied record.
  s.write_pos.store(s.cursor, std::memory_order_release);
  return 1;
}

}  // namespace

namespace {

// The writer thread's own state: the open segment's files and hash slots.
struct WriterFiles {
  ReplayWriterState& s;
  FILE* data = nullptr;
  FILE* index = nullptr;
  // Handed to setvbuf in run_begin and reused for each segment. They must outlive the open
  // streams, which is why the thread closes its files before this object goes away.
  std::unique_ptr<char[]> data_buffer{new char[kStdioBuffer]};
  std::unique_ptr<char[]> index_buffer{new char[kStdioBuffer]};
  // Bytes written to the data file so far, by chunks and raw appends alike; it is the offset
  // printed in the index's S lines.
  uint64_t data_offset = 0;
  // The last hash of each frame part, kept between frames so that a reused part can repeat it.
  // Cleared at each begin, so a part reused before it was ever hashed prints as zero.
  uint64_t slots[kReplayMaxFrameParts] = {};
  uint64_t test_delay_us = 0;

  bool close_files() {
    bool ok = true;
    // Buffered bytes may fail to reach the disk only at fclose, so its result counts. Both
    // pointers are cleared even on failure, which makes a second call harmless.
    if (data && std::fclose(data) != 0) ok = false;
    data = nullptr;
    if (index && std::fclose(index) != 0) ok = false;
    index = nullptr;
    return ok;
  }

  bool flush_files() {
    bool ok = true;
    if (data && std::fflush(data) != 0) ok = false;
    // Data goes first, and the index is left unflushed if that failed, so this step does not push
    // out index lines ahead of the bytes they describe.
    if (ok && index && std::fflush(index) != 0) ok = false;
    return ok;
  }

  bool write_ring(FILE* f, uint64_t pos, uint64_t n) {
    return s.spans(pos, n, [f](const uint8_t* p, uint64_t k) { return std::fwrite(p, 1, k, f) == k; });
  }

  bool rotate(const std::string& path) {
    static const char* const kSuffixes[] = {"", ".sav", ".config.ini", ".mods.toml", ".mods.txt"};
    char from[kNameBytes];
    char to[kNameBytes];
    // Oldest first, so each rename finds its target name vacated: for path "run", run.previous-2
    // is deleted, run.previous-1 becomes run.previous-2 and run becomes run.previous-1, each with
    // its side files.
    for (int n = 2; n >= 0; --n) {
      if (n > 0)
        std::snprintf(from, sizeof from, "%s.previous-%d", path.c_str(), n);
      else
        std::snprintf(from, sizeof from, "%s", path.c_str());
      FILE* f = std::fopen(from, "rb");
      if (!f) {
        // A generation whose main file is absent is skipped along with its side files; other open
        // errors end the rotation.
        if (errno == ENOENT) continue;
        return false;
      }
      char line[64];
      bool good = std::fgets(line, sizeof line, f) && std::strcmp(line, kRotationMagic) == 0;
      std::fclose(f);
      // A file that does not start with the magic line is left untouched, and the begin fails
      // rather than overwrite it.
      if (!good) return false;
      for (const char* suffix : kSuffixes) {
        int rc;
        if (n == 2) {
          std::snprintf(from, sizeof from, "%s.previous-%d%s", path.c_str(), 2, suffix);
          rc = std::remove(from);
        } else if (n == 1) {
          std::snprintf(from, sizeof from, "%s.previous-%d%s", path.c_str(), 1, suffix);
          std::snprintf(to, sizeof to, "%s.previous-%d%s", path.c_str(), 2, suffix);
          rc = std::rename(from, to);
        } else {
          std::snprintf(from, sizeof from, "%s%s", path.c_str(), suffix);
          std::snprintf(to, sizeof to, "%s.previous-%d%s", path.c_str(), 1, suffix);
          rc = std::rename(from, to);
        }
        // Side files are optional, so a missing one is not an error.
        if (rc != 0 && errno != ENOENT) return false;
      }
    }
    return true;
  }

  static bool copy_file(const std::string& source, const std::string& destination) {
    FILE* in = std::fopen(source.c_str(), "rb");
    // A missing source counts as success, and the destination is then neither created nor changed.
    if (!in) return errno == ENOENT;
    FILE* out = std::fopen(destination.c_str(), "wb");
    if (!out) {
      std::fclose(in);
      return false;
    }
    char piece[kCopyPiece];
    bool ok = true;
    for (;;) {
      size_t got = std::fread(piece, 1, sizeof piece, in);
      if (got > 0 && std::fwrite(piece, 1, got, out) != got) {
        ok = false;
        break;
      }
      // A short read means end of file or an error, and only ferror tells them apart.
      if (got < sizeof piece) {
        if (std::ferror(in)) ok = false;
        break;
      }
    }
    if (std::fclose(in) != 0) ok = false;
    if (std::fclose(out) != 0) ok = false;
    return ok;
  }

  static bool write_file(const std::string& content, const std::string& destination) {
    FILE* out = std::fopen(destination.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(content.data(), 1, content.size(), out) == content.size();
    if (std::fclose(out) != 0) ok = false;
    return ok;
  }

  bool begin(uint64_t pos, uint64_t size) {
    // The payload may wrap around the ring's end, so it is copied into one contiguous block before
    // parsing.
    std::vector<uint8_t> bytes(size);
    s.copy_out(pos, bytes.data(), size);
    bool ok = run_begin(bytes);
    data_offset = 0;
    return ok;
  }

  bool run_begin(const std::vector<uint8_t>& bytes) {
    PayloadReader r{bytes};
    std::string path, initial;
    // The reading order must match what ReplayWriter::begin packs: path, initial text, the two
    // counts, the copy pairs, then the write pairs.
    bool parsed = r.string(path) && r.string(initial);
    // Closes a segment that was not ended, and does so before rotation renames its files.
    if (!close_files()) return false;
    if (!parsed) return false;
    std::memset(slots, 0, sizeof slots);
    // Rotation has to come before the opens below, because mode "wb" would empty the file that is
    // to be kept.
    if (s.format == ReplayWriter::Format::rotating && !rotate(path)) return false;
    std::string data_path = path + (s.format == ReplayWriter::Format::tagged ? ".state" : ".sav");
    index = std::fopen(path.c_str(), "wb");
    if (!index) return false;
    data = std::fopen(data_path.c_str(), "wb");
    if (!data) return false;
    // setvbuf is valid only before the first other operation on the stream, so both calls precede
    // the initial text.
    if (std::setvbuf(index, index_buffer.get(), _IOFBF, kStdioBuffer) != 0) return false;
    if (std::setvbuf(data, data_buffer.get(), _IOFBF, kStdioBuffer) != 0) return false;
    if (!initial.empty() && std::fputs(initial.c_str(), index) < 0) return false;
    uint32_t copies = 0, writes = 0;
    if (!r.u32(copies) || !r.u32(writes)) return false;
    for (uint32_t i = 0; i < copies; ++i) {
      std::string source, destination;
      if (!r.string(source) || !r.string(destination)) return false;
      // An empty source disables the entry. Both strings have been read by then, so the reader
      // stands at the next pair.
      if (source.empty()) continue;
      if (!copy_file(source, destination)) return false;
    }
    for (uint32_t i = 0; i < writes; ++i) {
      std::string content, destination;
      if (!r.string(content) || !r.string(destination)) return false;
      if (!write_file(content, destination)) return false;
    }
    return true;
  }

  bool chunk(const ReplayCommandHeader& h, uint64_t pos) {
    if (!data) return false;
    // The data is written before its index line. Chunks of 100 and then 50 bytes give lines
    // starting "S 0 100" and "S 100 50"; the tagged format adds a 64-bit hash and the tag, the
    // others a 32-bit FNV-1a hash.
    if (!write_ring(data, pos, h.payload_size)) return false;
    if (!index) return false;
    int rc;
    if (s.format == ReplayWriter::Format::tagged) {
      ReplayHash64 hash;
      replay_hash64_init(hash);
      s.spans(pos, h.payload_size, [&](const uint8_t* p, uint64_t k) {
        replay_hash64_update(hash, p, k);
        return true;
      });
      rc = std::fprintf(index, "S %llu %llu %016llx %c\n", static_cast<unsigned long long>(data_offset),
                        static_cast<unsigned long long>(h.payload_size),
                        static_cast<unsigned long long>(replay_hash64_final(hash)), h.tag);
    } else {
      uint32_t hash = FNV1A32_BASIS;
      s.spans(pos, h.payload_size, [&](const uint8_t* p, uint64_t k) {
        hash = fnv1a32_update(hash, p, k);
        return true;
      });
      rc = std::fprintf(index, "S %llu %llu %08x\n", static_cast<unsigned long long>(data_offset),
                        static_cast<unsigned long long>(h.payload_size), hash);
    }
    if (rc < 0) return false;
    data_offset += h.payload_size;
    return true;
  }

  bool frame(const ReplayCommandHeader& h, uint64_t pos) {
    if (test_delay_us > 0) sleep_ns(static_cast<int64_t>(test_delay_us) * 1000);
    if (!index) return false;
    if (std::fprintf(index, "H %llu", static_cast<unsigned long long>(h.frame)) < 0) return false;
    // Only the fnv32 format prints 8-digit frame hashes. chunk() tests for tagged instead, so the
    // rotating format has 32-bit chunk hashes but 64-bit frame hashes.
    const bool fnv = s.format == ReplayWriter::Format::fnv32;
    uint32_t parts = h.part_count > kReplayMaxFrameParts ? kReplayMaxFrameParts : h.part_count;
    for (uint32_t i = 0; i < parts; ++i) {
      // A reused part has no bytes in the payload, so pos stays put and the old slot is printed
      // again. With three parts and mask binary 010, the payload holds part 0 directly followed by
      // part 2.
      if (!(h.reuse_mask & (1u << i))) {
        uint64_t n = h.part_sizes[i];
        if (fnv) {
          uint32_t hash = FNV1A32_BASIS;
          s.spans(pos, n, [&](const uint8_t* p, uint64_t k) {
            hash = fnv1a32_update(hash, p, k);
            return true;
          });
          slots[i] = hash;
        } else {
          ReplayHash64 hash;
          replay_hash64_init(hash);
          s.spans(pos, n, [&](const uint8_t* p, uint64_t k) {
            replay_hash64_update(hash, p, k);
            return true;
          });
          slots[i] = replay_hash64_final(hash);
        }
        pos = s.wrap(pos + n);
      }
      int rc = fnv ? std::fprintf(index, " %08x", static_cast<uint32_t>(slots[i]))
                   : std::fprintf(index, " %016llx", static_cast<unsigned long long>(slots[i]));
      if (rc < 0) return false;
    }
    return std::fputc('\n', index) != EOF;
  }

  bool execute(const ReplayCommandHeader& h, uint64_t pos) {
    switch (static_cast<ReplayCommandKind>(h.kind)) {
      case ReplayCommandKind::begin:
        return begin(pos, h.payload_size);
      case ReplayCommandKind::chunk:
        return chunk(h, pos);
      case ReplayCommandKind::text:
        return index && write_ring(index, pos, h.payload_size);
      case ReplayCommandKind::frame:
        return frame(h, pos);
      case ReplayCommandKind::remove: {
        std::string path(h.payload_size, '\0');
        s.copy_out(pos, path.data(), h.payload_size);
        // A file that is already gone counts as removed.
        return std::remove(path.c_str()) == 0 || errno == ENOENT;
      }
      case ReplayCommandKind::end:
        return close_files();
      case ReplayCommandKind::raw:
        if (!data || !write_ring(data, pos, h.payload_size)) return false;
        // Raw bytes get no index line but still move the offset, so the S lines after them point
        // to the right place.
        data_offset += h.payload_size;
        return true;
      case ReplayCommandKind::flush: {
        Callback* cb = nullptr;
        s.copy_out(pos, &cb, sizeof cb);
        // The payload is just a pointer to a heap callback. Taking ownership before anything can
        // fail frees it on each path out of this case.
        std::unique_ptr<Callback> owned(cb);
        // The callback runs on the writer thread, and only once both files have been flushed. A
        // failed flush or a throwing callback ends the writer with status 3.
        if (!flush_files() || !owned || !*owned) return false;
        try {
          (*owned)();
        } catch (...) {
          return false;
        }
        return true;
      }
    }
    return false;
  }
};

// Consumes every record between read_pos and write_pos without effect; a
// queued flush callback is destroyed uncalled.
void discard_queued(ReplayWriterState& s) {
  // A relaxed load is enough because there is one consumer at a time: the writer thread as it
  // finishes, or close() after joining it.
  uint64_t pos = s.read_pos.load(std::memory_order_relaxed);
  while (pos != s.write_pos.load(std::memory_order_acquire)) {
    ReplayCommandHeader h;
    s.copy_out(pos, &h, kHeaderBytes);
    uint64_t payload = s.wrap(pos + kHeaderBytes);
    if (h.kind == static_cast<uint32_t>(ReplayCommandKind::flush) && h.payload_size >= sizeof(Callback*)) {
      Callback* cb = nullptr;
      // The queue owns the callback until its record is executed, so dropping the record has to
      // delete it.
      s.copy_out(payload, &cb, sizeof cb);
      delete cb;
    }
    pos = s.wrap(pos + kHeaderBytes + h.payload_size);
    s.read_pos.store(pos, std::memory_order_release);
  }
}

void replay_writer_thread_main(ReplayWriterState* state) {
  ReplayWriterState& s = *state;
  WriterFiles files{s};
  int64_t last_flush = monotonic_ns();
  files.test_delay_us = env_microseconds("RECOMP_DIAGNOSTICS_TEST_WRITER_DELAY_US");
  uint64_t start_delay = env_microseconds("RECOMP_DIAGNOSTICS_TEST_WRITER_START_DELAY_US");
  if (start_delay > 0) sleep_ns(static_cast<int64_t>(start_delay) * 1000);
  uint64_t pos = 0;
  bool dirty = false;
  for (;;) {
    if (pos == s.write_pos.load(std::memory_order_acquire)) {
      if (s.stop_requested.load(std::memory_order_acquire)) {
        // A record may have been posted between the first position check and the stop request.
        // Checking write_pos again after seeing the stop makes the thread finish such records
        // before it leaves.
        if (pos == s.write_pos.load(std::memory_order_acquire)) break;
        continue;
      }
      // The thread polls rather than being woken, so a record posted to an idle writer can wait
      // about 2 ms.
      sleep_ns(2000000);
    } else {
      ReplayCommandHeader h;
      s.copy_out(pos, &h, kHeaderBytes);
      bool ok = h.kind != 0 && h.kind <= 8;
      if (ok) {
        try {
          ok = files.execute(h, s.wrap(pos + kHeaderBytes));
        } catch (...) {
          ok = false;
        }
      }
      pos = s.wrap(pos + kHeaderBytes + h.payload_size);
      // Released only after execution, since execute() reads the payload from the ring. It moves
      // on even after a failure; otherwise discard_queued would meet the failed record again and
      // delete a flush callback that execute() has already freed.
      s.read_pos.store(pos, std::memory_order_release);
      if (!ok) {
        s.fail(3);
        break;
      }
      dirty = files.index != nullptr;
    }
    // Also reached while the queue is idle, so the last lines of a burst do not linger in the
    // stdio buffers.
    if (dirty && monotonic_ns() - last_flush > kFlushIntervalNs) {
      if (!files.flush_files()) {
        s.fail(3);
        break;
      }
      last_flush = monotonic_ns();
      dirty = false;
    }
  }
  // After a failure, records may still be queued; consuming them frees their callbacks and lets
  // the positions meet.
  discard_queued(s);
  if (!files.close_files()) s.fail(3);
}

}  // namespace

ReplayWriter::ReplayWriter(std::unique_ptr<ReplayWriterState> state) : state_(std::move(state)) {}

std::unique_ptr<ReplayWriter> ReplayWriter::create_with_capacity(Format format, unsigned long capacity) {
  if (capacity != 0 && (capacity < kMinCapacity || capacity > kMaxCapacity)) return nullptr;
  auto state = std::make_unique<ReplayWriterState>();
  state->format = format;
  state->capacity = capacity == 0 ? default_capacity(format) : capacity;
  state->ring.reset(new uint8_t[state->capacity]());
  try {
    // The thread keeps a raw pointer to the state. Handing the unique_ptr to the ReplayWriter does
    // not move the state itself, so the pointer stays valid until close() has joined the thread.
    state->thread = std::thread(replay_writer_thread_main, state.get());
  } catch (const std::system_error&) {
    return nullptr;
  }
  return std::unique_ptr<ReplayWriter>(new ReplayWriter(std::move(state)));
}

std::unique_ptr<ReplayWriter> ReplayWriter::create(Format format) { return create_with_capacity(format, 0); }

// Joins the thread before the state it uses is freed.
ReplayWriter::~ReplayWriter() { close(); }

int ReplayWriter::begin(std::string_view path, std::string_view initial_text, const CopyList& copies,
                        const WriteList& writes) {
  ReplayWriterState& s = *state_;
  // Exact payload size: 8 bytes for the two counts and 4 for each string's length. A 10-byte path,
  // no text and one copy pair of 5 and 6 bytes make 26 + 19 = 45.
  uint64_t size = 8 + 4 + path.size() + 4 + initial_text.size();
  for (const auto& [a, b] : copies) size += 8 + a.size() + b.size();
  for (const auto& [a, b] : writes) size += 8 + a.size() + b.size();
  // Every derived name (rotation generations, side files) must fit its buffer.
  if (size > s.capacity - kMinCapacity || copies.size() > UINT32_MAX || writes.size() > UINT32_MAX ||
      path.size() + kLongestSuffix >= kNameBytes) {
    s.fail(2);
    return 0;
  }
  std::string payload;
  payload.reserve(size);
  put_string(payload, path);
  put_string(payload, initial_text);
  put_u32(payload, static_cast<uint32_t>(copies.size()));
  put_u32(payload, static_cast<uint32_t>(writes.size()));
  for (const auto& [source, destination] : copies) {
    put_string(payload, source);
    put_string(payload, destination);
  }
  for (const auto& [content, destination] : writes) {
    put_string(payload, content);
    put_string(payload, destination);
  }
  ReplayCommandHeader h{};
  h.kind = static_cast<uint32_t>(ReplayCommandKind::begin);
  Piece piece{payload.data(), payload.size()};
  if (!post(s, h, &piece, 1)) return 0;
  // Set only once the record is queued, so a begin refused for lack of room can be repeated. It
  // follows the order of the calls, not the writer thread's progress.
  s.segment_open = 1;
  return 1;
}

namespace {

bool need_segment(ReplayWriterState& s) {
  if (s.segment_open) return true;
  // Writing outside a segment is a caller error, and the stored status 2 ends the whole recording,
  // not just this call.
  s.fail(2);
  return false;
}

}  // namespace

// The bytes are copied into the ring, so the caller may reuse its buffer on return. The tag
// reaches the index only in the tagged format.
int ReplayWriter::write_chunk(const void* data, size_t size, char tag) {
  ReplayWriterState& s = *state_;
  if (!need_segment(s)) return 0;
  ReplayCommandHeader h{};
  h.kind = static_cast<uint32_t>(ReplayCommandKind::chunk);
  h.tag = tag;
  Piece piece{data, size};
  return post(s, h, &piece, 1);
}

int ReplayWriter::append_raw(const void* data, size_t size) {
  ReplayWriterState& s = *state_;
  if (!need_segment(s)) return 0;
  ReplayCommandHeader h{};
  h.kind = static_cast<uint32_t>(ReplayCommandKind::raw);
  Piece piece{data, size};
  return post(s, h, &piece, 1);
}

int ReplayWriter::write_text(std::string_view text) {
  ReplayWriterState& s = *state_;
  if (!need_segment(s)) return 0;
  ReplayCommandHeader h{};
  h.kind = static_cast<uint32_t>(ReplayCommandKind::text);
  Piece piece{text.data(), text.size()};
  return post(s, h, &piece, 1);
}

int ReplayWriter::write_frame(uint64_t frame, const FramePart* parts, size_t count) {
  ReplayWriterState& s = *state_;
  if (!need_segment(s)) return 0;
  if (count > kReplayMaxFrameParts || (count > 0 && !parts)) {
    s.fail(2);
    return 0;
  }
  ReplayCommandHeader h{};
  h.kind = static_cast<uint32_t>(ReplayCommandKind::frame);
  h.frame = frame;
  h.part_count = static_cast<uint32_t>(count);
  Piece pieces[kReplayMaxFrameParts];
  size_t used = 0;
  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    if (parts[i].reuse) {
      // A reused part is sent as a mask bit alone and its data pointer is not looked at; the
      // writer thread repeats the hash it holds for that position.
      h.reuse_mask |= 1u << i;
      continue;
    }
    h.part_sizes[i] = parts[i].size;
    total += parts[i].size;
    if (total > s.capacity - kMinCapacity) {
      s.fail(2);
      return 0;
    }
    pieces[used++] = Piece{parts[i].data, parts[i].size};
  }
  return post(s, h, pieces, used);
}

// Needs no open segment. It runs in queue order, after all requests posted before it.
int ReplayWriter::remove_file(std::string_view path) {
  ReplayCommandHeader h{};
  h.kind = static_cast<uint32_t>(ReplayCommandKind::remove);
  Piece piece{path.data(), path.size()};
  return post(*state_, h, &piece, 1);
}

int ReplayWriter::end() {
  ReplayWriterState& s = *state_;
  if (!need_segment(s)) return 0;
  ReplayCommandHeader h{};
  h.kind = static_cast<uint32_t>(ReplayCommandKind::end);
  if (!post(s, h, nullptr, 0)) return 0;
  // Stays set when the post is refused, so end() can be called again once there is room.
  s.segment_open = 0;
  return 1;
}

int ReplayWriter::flush_then(std::function<void()> callback, size_t reserve) {
  ReplayWriterState& s = *state_;
  if (!callback || reserve != 0 || s.capacity < kHeaderBytes + 1 + sizeof(Callback*)) {
    // Free room is at most capacity minus 1, so this makes status() report 1 until a later post
    // succeeds.
    s.needed = s.capacity;
    return 0;
  }
  if (s.stop_requested.load(std::memory_order_acquire) || s.status.load(std::memory_order_acquire) != 0)
    return 0;
  if (s.free_room() < kHeaderBytes + sizeof(Callback*)) {
    s.needed = kHeaderBytes + sizeof(Callback*);
    return 0;
  }
  // Ownership travels through the ring as a bare pointer: execute() or discard_queued() frees it,
  // or the branch below if the record was not queued.
  Callback* owned = new Callback(std::move(callback));
  ReplayCommandHeader h{};
  h.kind = static_cast<uint32_t>(ReplayCommandKind::flush);
  Piece piece{&owned, sizeof owned};
  if (!post(s, h, &piece, 1)) {
    delete owned;
    return 0;
  }
  return 1;
}

uint32_t ReplayWriter::status() const {
  uint32_t st = state_->status.load(std::memory_order_acquire);
  if (st != 0) return st;
  // Worked out afresh at each call: with 5000 bytes needed and 3000 free it gives 1, and once the
  // writer thread has freed enough it returns to 0 without a new request.
  return free_bytes() < state_->needed ? 1 : 0;
}

const char* ReplayWriter::status_text() const {
  switch (status()) {
    case 1:
      return kTextFellBehind;
    case 2:
      return kTextInvalid;
    case 3:
      return kTextFileFailed;
  }
  return nullptr;
}

uint64_t ReplayWriter::free_bytes() const { return state_->free_room(); }

void ReplayWriter::wait_until_drained() const {
  const ReplayWriterState& s = *state_;
  // Drained means executed, not on disk: written bytes may still sit in the stdio buffers. A
  // stored failure ends the wait too.
  while (s.read_pos.load(std::memory_order_acquire) != s.write_pos.load(std::memory_order_acquire) &&
         s.status.load(std::memory_order_acquire) == 0)
    sleep_ns(1000000);
}

const char* ReplayWriter::close() {
  ReplayWriterState& s = *state_;
  if (!s.closed) {
    // Unless a failure stops it, the thread works off the queue before it ends, so this can block
    // for as long as that takes. Later calls skip to the result.
    s.stop_requested.store(1, std::memory_order_release);
    if (s.thread.joinable()) s.thread.join();
    // A post that passed its status check just before the writer failed can land after the
    // thread's own discard; this picks it up.
    discard_queued(s);
    s.closed = 1;
  }
  // Reads the stored status rather than status(), so a ring that was merely full is not reported
  // as an error here.
  switch (s.status.load(std::memory_order_acquire)) {
    case 2:
      return kTextInvalid;
    case 3:
      return kTextFileFailed;
  }
  return nullptr;
}

}  // namespace recomp::diagnostics
