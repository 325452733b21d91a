// Test-side encoders for IPS, IPS32 and BPS patches, so fixtures say what a
// patch does instead of carrying opaque bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"

using Bytes = std::vector<uint8_t>;

inline Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline void append(Bytes& out, const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }

struct IpsRecord {
  uint32_t offset;
  Bytes data;         // empty: a run
  uint16_t run = 0;
  uint8_t fill = 0;
};

// "PATCH" (or "IPS32") and the records; then the marker unless left out,
// and the tail bytes.
inline Bytes ips(const std::vector<IpsRecord>& records, bool ips32 = false, const Bytes& tail = {},
                 bool marker = true) {
  Bytes out = bytes_of(ips32 ? "IPS32" : "PATCH");
  const int field = ips32 ? 4 : 3;
  for (const IpsRecord& r : records) {
    for (int i = field - 1; i >= 0; --i) out.push_back((uint8_t)(r.offset >> (8 * i)));
    const uint16_t n = (uint16_t)r.data.size();
    out.push_back((uint8_t)(n >> 8));
    out.push_back((uint8_t)n);
    if (n) {
      append(out, r.data);
    } else {
      out.push_back((uint8_t)(r.run >> 8));
      out.push_back((uint8_t)r.run);
      out.push_back(r.fill);
    }
  }
  if (marker) append(out, bytes_of(ips32 ? "EEOF" : "EOF"));
  append(out, tail);
  return out;
}

inline void bps_number(Bytes& out, uint64_t v) {
  for (;;) {
    const uint8_t x = v & 0x7F;
    v >>= 7;
    if (v == 0) {
      out.push_back(0x80 | x);
      return;
    }
    out.push_back(x);
    v--;
  }
}

enum BpsKind { SOURCE_READ = 0, TARGET_READ = 1, SOURCE_COPY = 2, TARGET_COPY = 3 };
struct BpsAction {
  BpsKind kind;
  uint64_t length;
  int64_t relative = 0;  // copies: the cursor's move
  Bytes data = {};       // target read
};

inline void put_le32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(v >> (8 * i)));
}

// A BPS patch that makes, from source, the target its actions describe
// (returned in *target). target_crc_xor alters the stored target CRC (the
// patch CRC is computed over the altered bytes).
inline Bytes bps(const Bytes& source, const std::vector<BpsAction>& actions, Bytes* target = nullptr,
                 const std::string& metadata = "", uint32_t target_crc_xor = 0, int64_t target_size = -1) {
  Bytes made;
  int64_t src_cur = 0, tgt_cur = 0;
  Bytes body;
  for (const BpsAction& a : actions) {
    bps_number(body, ((a.length - 1) << 2) | a.kind);
    if (a.kind == SOURCE_COPY || a.kind == TARGET_COPY) {
      const uint64_t mag = (uint64_t)(a.relative < 0 ? -a.relative : a.relative);
      bps_number(body, (mag << 1) | (a.relative < 0 ? 1 : 0));
    }
    for (uint64_t i = 0; i < a.length; ++i) {
      const size_t o = made.size();
      switch (a.kind) {
        case SOURCE_READ: made.push_back(o < source.size() ? source[o] : 0); break;
        case TARGET_READ: made.push_back(a.data[i]); break;
        case SOURCE_COPY: {
          const int64_t at = src_cur + a.relative + (int64_t)i;
          made.push_back(at >= 0 && at < (int64_t)source.size() ? source[at] : 0);
          break;
        }
        case TARGET_COPY: {
          const int64_t at = tgt_cur + a.relative + (int64_t)i;
          made.push_back(at >= 0 && at < (int64_t)made.size() ? made[at] : 0);
          break;
        }
      }
    }
    if (a.kind == TARGET_READ) append(body, a.data);
    if (a.kind == SOURCE_COPY) src_cur += a.relative + (int64_t)a.length;
    if (a.kind == TARGET_COPY) tgt_cur += a.relative + (int64_t)a.length;
  }
  Bytes out = bytes_of("BPS1");
  bps_number(out, source.size());
  bps_number(out, target_size >= 0 ? (uint64_t)target_size : made.size());
  bps_number(out, metadata.size());
  append(out, bytes_of(metadata));
  append(out, body);
  put_le32(out, crc32_buffer(source.data(), source.size()));
  put_le32(out, crc32_buffer(made.data(), made.size()) ^ target_crc_xor);
  put_le32(out, crc32_buffer(out.data(), out.size()));
  if (target) *target = made;
  return out;
}

// Recomputes the patch CRC after a change to the bytes before it.
inline void bps_reseal(Bytes& patch) {
  const uint32_t crc = crc32_buffer(patch.data(), patch.size() - 4);
  for (int i = 0; i < 4; ++i) patch[patch.size() - 4 + i] = (uint8_t)(crc >> (8 * i));
}
