/*
 * Measures the throughput of one-shot CRC-32, SHA-256 and SHA-1 over buffers from 4 KiB up to 4
 * MiB. Each benchmark fills its buffer before the timed loop, so generating the data is not
 * counted, and derives bytes per second from iterations times buffer size.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/checksum/checksum.h"

namespace {

std::vector<uint8_t> bench_data(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t x = 1;
  // The top byte is kept because the low bits of such a generator modulo 2^32 repeat quickly; the
  // fixed seed gives the same bytes in each run.
  for (auto& b : v) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
  return v;
}

void BM_Crc32(benchmark::State& state) {
  auto data = bench_data(size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(crc32_buffer(data.data(), data.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(4 << 10)->Arg(16 << 10)->Arg(64 << 10)->Arg(1238575)->Arg(4 << 20);

void BM_Sha256(benchmark::State& state) {
  auto data = bench_data(size_t(state.range(0)));
  uint8_t out[32];
  for (auto _ : state) {
    sha256_digest(data.data(), data.size(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha256)->Arg(4 << 10)->Arg(4 << 20);

void BM_Sha1(benchmark::State& state) {
  auto data = bench_data(size_t(state.range(0)));
  uint8_t out[20];
  for (auto _ : state) {
    sha1_buffer(data.data(), data.size(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha1)->Arg(4 << 20);

}  // namespace
