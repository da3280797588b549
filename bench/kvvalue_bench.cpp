// Speed of the KEL wire encoding: encoding and decoding, packed and unpacked, of a
// million small integers, of 100,000 short strings and of a 16 MB binary (random,
// so it goes plain, and repetitive, so it is run-length encoded), beside memcpy of
// the same byte counts. Throughput is counted in message bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kvvalue.h"

namespace {

enum Shape { INTS, STRINGS, RANDOM_BINARY, REPETITIVE_BINARY };

KelData Build(Shape shape) {
  std::mt19937 rng(42);
  switch (shape) {
    case INTS: {
      KelData a = KvMakeArray(1000000);
      for (int i = 0; i < 1000000; ++i) KvArrayDataAddr(a)[i] = KvMakeIntData(int(rng() % 2000) - 1000);
      return a;
    }
    case STRINGS: {
      KelData a = KvMakeArray(100000);
      std::string s(20, ' ');
      for (int i = 0; i < 100000; ++i) {
        for (char& c : s) c = char('a' + rng() % 26);
        KvArrayDataAddr(a)[i] = KvMakeStrData(int(s.size()), s.c_str());
      }
      return a;
    }
    default: {
      const int n = 16 << 20;
      KelData b = KvMakeBinaryData(n, nullptr);
      unsigned char* bytes = KvBinaryBytesPtr(b);
      for (int i = 0; i < n; ++i) bytes[i] = shape == RANDOM_BINARY ? (unsigned char)rng() : (unsigned char)(i >> 12);
      return b;
    }
  }
}

// Values are built once per shape and kept for the whole run.
KelData Sample(Shape shape) {
  static KelData samples[4] = {};
  if (!samples[shape]) samples[shape] = Build(shape);
  return samples[shape];
}

void Encode(benchmark::State& state) {
  KelData v = Sample(Shape(state.range(0)));
  int packed = int(state.range(1));
  int64_t bytes = 0;
  for (auto _ : state) {
    char* buffer;
    int n = KvMemWritePacked(v, 0, &buffer, packed);
    benchmark::DoNotOptimize(buffer);
    KvFree(buffer);
    bytes += n;
  }
  state.SetBytesProcessed(bytes);
}

void Decode(benchmark::State& state) {
  char* buffer;
  int n = KvMemWritePacked(Sample(Shape(state.range(0))), 0, &buffer, int(state.range(1)));
  for (auto _ : state) {
    KelData back = KvMemRead(buffer);
    benchmark::DoNotOptimize(back);
    KvFreeData(back);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * n);
  KvFree(buffer);
}

// The same number of bytes as the unpacked message of the shape.
void Memcpy(benchmark::State& state) {
  char* buffer;
  int n = KvMemWritePacked(Sample(Shape(state.range(0))), 0, &buffer, 0);
  std::vector<char> to(static_cast<size_t>(n));
  for (auto _ : state) {
    std::memcpy(to.data(), buffer, size_t(n));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * n);
  KvFree(buffer);
}

void Shapes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"shape", "packed"});
  for (int shape : {INTS, STRINGS, RANDOM_BINARY, REPETITIVE_BINARY})
    for (int packed : {0, 1}) b->Args({shape, packed});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Encode)->Apply(Shapes);
BENCHMARK(Decode)->Apply(Shapes);
BENCHMARK(Memcpy)->ArgNames({"shape"})->DenseRange(INTS, REPETITIVE_BINARY)->Unit(benchmark::kMillisecond);

}  // namespace
