// Builds ZIP archives for the tests, with zlib as the maker of deflate
// streams, and every field open to change so that lying archives can be
// made too.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace zip_test {

// zlib strategies for the three block kinds (level 0 gives stored blocks).
enum class Deflate { stored_blocks, fixed, dynamic };

// Makes a raw deflate stream in one call: the window bits of -15 tell zlib to leave out its own
// header and trailer, which is the form ZIP method 8 holds. A zlib failure aborts, so callers need
// no error path.
inline std::vector<uint8_t> deflate_raw(const std::vector<uint8_t>& data, Deflate kind) {
  z_stream s{};
  // Level 0 makes zlib emit stored blocks, so the strategy matters at level 6 alone.
  const int level = kind == Deflate::stored_blocks ? 0 : 6;
  const int strategy = kind == Deflate::fixed ? Z_FIXED : Z_DEFAULT_STRATEGY;
  if (deflateInit2(&s, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) std::abort();
  // One Z_FINISH call has to take the whole input; with too small a buffer it would return Z_OK
  // and abort below. deflateBound needs the state that deflateInit2 set up.
  std::vector<uint8_t> out(deflateBound(&s, data.size()) + 16);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = (uInt)data.size();
  s.next_out = out.data();
  s.avail_out = (uInt)out.size();
  if (deflate(&s, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

struct Entry {
  std::string name;
  std::vector<uint8_t> data;  // the contents
  uint16_t method = 0;        // 0 stored, 8 deflated
  Deflate kind = Deflate::dynamic;
  uint16_t flags = 0;
  uint32_t attributes = 0;
  // Fields as written; filled from the contents by build() unless set.
  bool keep_fields = false;
  // With keep_fields set these go into both headers as they stand, so a test can claim a size or
  // checksum that the payload does not have.
  uint32_t crc = 0, compressed = 0, uncompressed = 0;
  // The bytes written after the local header. With keep_fields the caller must fill this, since
  // build() then ignores data.
  std::vector<uint8_t> payload;
};

// Appends the low 16 bits of v, low byte first, as ZIP wants: 0x031E becomes 1E 03. Higher bits
// are dropped.
inline void put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back((uint8_t)v);
  o.push_back((uint8_t)(v >> 8));
}
inline void put32(std::vector<uint8_t>& o, uint32_t v) {
  put16(o, v & 0xFFFF);
  put16(o, v >> 16);
}

// The offsets let a test patch a finished archive: central[0] + 28 is the first record's name
// length, end + 10 the total entry count.
struct Archive {
  std::vector<uint8_t> bytes;
  std::vector<size_t> central;  // offset of each central record
  size_t end = 0;               // offset of the end record
};

// Takes the entries by value, so the fields filled in here do not reach the caller's copies. For
// one entry "a.txt" with one stored byte, the local part is 30 + 5 + 1 = 36 bytes and the
// directory 46 + 5 = 51, so end is 87.
inline Archive build(std::vector<Entry> entries, size_t comment = 0) {
  Archive a;
  std::vector<uint32_t> local;
  for (Entry& e : entries) {
    if (!e.keep_fields) {
      e.payload = e.method == 8 ? deflate_raw(e.data, e.kind) : e.data;
      e.crc = (uint32_t)crc32(0, e.data.data(), (uInt)e.data.size());
      e.compressed = (uint32_t)e.payload.size();
      e.uncompressed = (uint32_t)e.data.size();
    }
    // Noted before the header is written, because the central record must point at its signature.
    local.push_back((uint32_t)a.bytes.size());
    put32(a.bytes, 0x04034B50);
    put16(a.bytes, 20);
    put16(a.bytes, e.flags);
    put16(a.bytes, e.method);
    put32(a.bytes, 0);  // time, date
    put32(a.bytes, e.crc);
    put32(a.bytes, e.compressed);
    put32(a.bytes, e.uncompressed);
    put16(a.bytes, (uint32_t)e.name.size());
    put16(a.bytes, 0);
    a.bytes.insert(a.bytes.end(), e.name.begin(), e.name.end());
    a.bytes.insert(a.bytes.end(), e.payload.begin(), e.payload.end());
  }
  const size_t dir = a.bytes.size();
  for (size_t i = 0; i < entries.size(); i++) {
    const Entry& e = entries[i];
    a.central.push_back(a.bytes.size());
    put32(a.bytes, 0x02014B50);
    put16(a.bytes, 0x031E);
    put16(a.bytes, 20);
    put16(a.bytes, e.flags);
    put16(a.bytes, e.method);
    put32(a.bytes, 0);
    put32(a.bytes, e.crc);
    put32(a.bytes, e.compressed);
    put32(a.bytes, e.uncompressed);
    put16(a.bytes, (uint32_t)e.name.size());
    put16(a.bytes, 0);  // extra
    put16(a.bytes, 0);  // comment
    put16(a.bytes, 0);  // disk
    put16(a.bytes, 0);  // internal attributes
    put32(a.bytes, e.attributes);
    put32(a.bytes, local[i]);
    a.bytes.insert(a.bytes.end(), e.name.begin(), e.name.end());
  }
  a.end = a.bytes.size();
  put32(a.bytes, 0x06054B50);
  put16(a.bytes, 0);
  put16(a.bytes, 0);
  put16(a.bytes, (uint32_t)entries.size());
  put16(a.bytes, (uint32_t)entries.size());
  put32(a.bytes, (uint32_t)(a.end - dir));
  put32(a.bytes, (uint32_t)dir);
  // The field is capped but the bytes are not: a comment of 65536 is recorded as 65535 with one
  // byte more behind it.
  put16(a.bytes, (uint32_t)(comment > 0xFFFF ? 0xFFFF : comment));
  a.bytes.resize(a.bytes.size() + comment, 'c');
  return a;
}

// The archive with its end record holding every ZIP64 marker, the values in
// a ZIP64 end record and its locator before it.
inline std::vector<uint8_t> with_zip64_end(const Archive& a) {
  // The new records go after the directory, so the offsets of the local headers and of the
  // directory stay right.
  std::vector<uint8_t> bytes(a.bytes.begin(), a.bytes.begin() + (long)a.end);
  auto u32 = [&](size_t at) {
    return (uint32_t)a.bytes[at] | (uint32_t)a.bytes[at + 1] << 8 | (uint32_t)a.bytes[at + 2] << 16 |
           (uint32_t)a.bytes[at + 3] << 24;
  };
  // The word at end + 8 holds two 16-bit counts; its upper half is the total at end + 10.
  const uint32_t count = u32(a.end + 8) >> 16, dir_size = u32(a.end + 12), dir = u32(a.end + 16);
  const size_t record = bytes.size();
  put32(bytes, 0x06064B50);
  // Each 64-bit value is a low word followed by a zero high word. The leading 44 is the record's
  // size without its first 12 bytes: 56 - 12.
  for (uint32_t v : {44u, 0u, 0x002D031Eu, 0u, 0u, count, 0u, count, 0u, dir_size, 0u, dir, 0u}) put32(bytes, v);
  for (uint32_t v : {0x07064B50u, 0u, (uint32_t)record, 0u, 1u}) put32(bytes, v);
  put32(bytes, 0x06054B50);
  for (uint32_t v : {0xFFFFu, 0xFFFFu, 0xFFFFu, 0xFFFFu}) put16(bytes, v);
  put32(bytes, 0xFFFFFFFFu);
  put32(bytes, 0xFFFFFFFFu);
  put16(bytes, 0);
  return bytes;
}

// Overwrites in place, so no later offset moves. Both at and at + 1 must lie inside b; nothing
// checks it.
inline void set16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = (uint8_t)v;
  b[at + 1] = (uint8_t)(v >> 8);
}
inline void set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  set16(b, at, v & 0xFFFF);
  set16(b, at + 2, v >> 16);
}

// Repeated words that compress well, the same for the same n and seed. The last word is cut so
// that the size is exactly n.
inline std::vector<uint8_t> text_data(size_t n, uint32_t seed = 1) {
  static const char* words[] = {"the ", "mod ", "package ", "archive ", "entry ", "field ", "of ", "and\n"};
  std::vector<uint8_t> out;
  while (out.size() < n) {
    seed = seed * 1103515245u + 12345u;
    const char* w = words[(seed >> 16) % 8];
    while (*w && out.size() < n) out.push_back((uint8_t)*w++);
  }
  return out;
}

// Takes the top byte of each generator step, whose low bits repeat soonest, for data that hardly
// compresses.
inline std::vector<uint8_t> random_data(size_t n, uint32_t seed = 7) {
  std::vector<uint8_t> out(n);
  for (uint8_t& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = (uint8_t)(seed >> 24);
  }
  return out;
}

}  // namespace zip_test
