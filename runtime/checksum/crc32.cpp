// CRC-32: carry-less multiplication folding 64 bytes a round where the CPU
// has it (chosen at run time), 256 bytes a round over 512-bit registers
// where it has those too, else slicing-by-8 over tables fixed at compile
// time; short inputs and the tail of long ones take the tables.
#include "runtime/checksum/checksum.h"

#include <immintrin.h>

#include <array>
#include <atomic>
#include <cstring>

namespace {

using Tables = std::array<std::array<uint32_t, 256>, 8>;

// T0 is the classic byte table of the reflected polynomial; Tk[n] is Tk-1[n]
// advanced by one more zero byte, so eight lookups fold eight bytes at once.
constexpr Tables make_tables() {
  Tables t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; ++n) {
    for (int k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
  }
  return t;
}

constexpr Tables kTables = make_tables();
static_assert(kTables[0][1] == 0x77073096u);

inline uint32_t load_le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t crc32_tables(uint32_t crc, const uint8_t* p, size_t length) {
  const auto& t = kTables;
  while (length >= 8) {
    uint32_t lo = crc ^ load_le32(p);
    uint32_t hi = load_le32(p + 4);
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    p += 8;
    length -= 8;
  }
  while (length--) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
  return crc;
}

// Folding constants of the reflected polynomial: x^(k) mod P for the fold
// distances of 512 and 128 bits and the 64-to-32-bit step, then P and the
// Barrett quotient, each as bit-reflected 33-bit values. The pairs that
// fold across 512 and 2048 bits, low and high:
constexpr long long kFold512Lo = 0x154442bd4ll, kFold512Hi = 0x1c6e41596ll;
constexpr long long kFold2048Lo = 0x11542778all, kFold2048Hi = 0x1322d1430ll;
#define CRC_TARGET __attribute__((target("pclmul,sse2")))

CRC_TARGET inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The raw register from four 128-bit lanes over the blocks read so far and
// the remaining whole 16-byte blocks.
CRC_TARGET uint32_t crc32_fold_lanes(__m128i x0, __m128i x1, __m128i x2, __m128i x3, const uint8_t* p,
                                     size_t blocks) {
  const __m128i k1k2 = _mm_set_epi64x(kFold512Hi, kFold512Lo);
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009ell, 0x1751997d0ll);
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124ll);
  const __m128i poly = _mm_set_epi64x(0x1f7011641ll, 0x1db710641ll);
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  auto load = [](const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
  for (; blocks >= 4; blocks -= 4, p += 64) {
    x0 = fold(x0, k1k2, load(p));
    x1 = fold(x1, k1k2, load(p + 16));
    x2 = fold(x2, k1k2, load(p + 32));
    x3 = fold(x3, k1k2, load(p + 48));
  }
  // Four lanes into one, then the remaining blocks one at a time.
  x1 = fold(x0, k3k4, x1);
  x2 = fold(x1, k3k4, x2);
  __m128i x = fold(x2, k3k4, x3);
  for (; blocks > 0; blocks--, p += 16) x = fold(x, k3k4, load(p));
  // 128 bits to 64 (with 32 zero bits appended), 64 to 32, then Barrett.
  x = _mm_xor_si128(_mm_clmulepi64_si128(x, k3k4, 0x10), _mm_srli_si128(x, 8));
  x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), k5, 0x00), _mm_srli_si128(x, 4));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
  return (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(_mm_xor_si128(x, t), 4));
}

// The raw register over a whole number of 16-byte blocks, at least four.
CRC_TARGET uint32_t crc32_folded(uint32_t crc, const uint8_t* p, size_t blocks) {
  auto load = [](const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
  const __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128((int)crc));
  return crc32_fold_lanes(x0, load(p + 16), load(p + 32), load(p + 48), p + 64, blocks - 4);
}

#define CRC_WIDE_TARGET __attribute__((target("avx512f,avx512bw,vpclmulqdq,pclmul,sse2")))

CRC_WIDE_TARGET inline __m512i fold_wide(__m512i x, __m512i k, __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11),
                                   next, 0x96);
}

// The same over at least 32 blocks: four 512-bit registers (sixteen 128-bit
// lanes) fold 256 bytes a round, then fold into one register whose four lanes
// are the narrow path's four.
CRC_WIDE_TARGET uint32_t crc32_folded_wide(uint32_t crc, const uint8_t* p, size_t blocks) {
  const __m512i k2048 = _mm512_set_epi64(kFold2048Hi, kFold2048Lo, kFold2048Hi, kFold2048Lo, kFold2048Hi, kFold2048Lo,
                                         kFold2048Hi, kFold2048Lo);
  const __m512i k512 = _mm512_set_epi64(kFold512Hi, kFold512Lo, kFold512Hi, kFold512Lo, kFold512Hi, kFold512Lo,
                                        kFold512Hi, kFold512Lo);
  __m512i z0 = _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_set_epi64(0, 0, 0, 0, 0, 0, 0, (long long)crc));
  __m512i z1 = _mm512_loadu_si512(p + 64), z2 = _mm512_loadu_si512(p + 128), z3 = _mm512_loadu_si512(p + 192);
  p += 256;
  blocks -= 16;
  for (; blocks >= 16; blocks -= 16, p += 256) {
    z0 = fold_wide(z0, k2048, _mm512_loadu_si512(p));
    z1 = fold_wide(z1, k2048, _mm512_loadu_si512(p + 64));
    z2 = fold_wide(z2, k2048, _mm512_loadu_si512(p + 128));
    z3 = fold_wide(z3, k2048, _mm512_loadu_si512(p + 192));
  }
  z1 = fold_wide(z0, k512, z1);
  z2 = fold_wide(z1, k512, z2);
  z3 = fold_wide(z2, k512, z3);
  alignas(64) uint8_t lanes[64];
  _mm512_store_si512(lanes, z3);
  auto lane = [&](int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 16 * i)); };
  return crc32_fold_lanes(lane(0), lane(1), lane(2), lane(3), p, blocks);
}

bool cpu_folds() {
  static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  return yes;
}

bool cpu_folds_wide() {
  static const bool yes = cpu_folds() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("vpclmulqdq");
  return yes;
}

constexpr size_t kWideFrom = 8192;

std::atomic<bool> g_tables_only{false};
std::atomic<bool> g_narrow_only{false};

}  // namespace

extern "C" void crc32_force_tables(int on) { g_tables_only.store(on != 0, std::memory_order_relaxed); }
extern "C" void crc32_force_narrow(int on) { g_narrow_only.store(on != 0, std::memory_order_relaxed); }

extern "C" int crc32_folding_active(void) { return cpu_folds() && !g_tables_only.load(std::memory_order_relaxed); }

extern "C" int crc32_wide_folding_active(void) {
  return crc32_folding_active() && cpu_folds_wide() && !g_narrow_only.load(std::memory_order_relaxed);
}

extern "C" uint32_t crc32_update(uint32_t crc, const void* data, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (length >= 64 && crc32_folding_active()) {
    const size_t blocks = length / 16;
    // The 512-bit registers repay their start-up only over longer inputs:
    // below 8 KiB the 128-bit lanes measure faster.
    crc = length >= kWideFrom && crc32_wide_folding_active() ? crc32_folded_wide(crc, p, blocks)
                                                             : crc32_folded(crc, p, blocks);
    p += blocks * 16;
    length -= blocks * 16;
  }
  return crc32_tables(crc, p, length);
}

extern "C" uint32_t crc32_buffer(const void* data, size_t length) {
  return ~crc32_update(~0u, data, length);
}
