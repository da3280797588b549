// Speed of the data-file form: writing and reading a 10 MB data file of strings,
// integers and binaries, in memory and through the host's file operations, against
// a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "kelbdata.h"
#include "kvdatafile.h"
#include "kvhostsvc.h"

namespace {

// About 10 MB of items: per group a string of 32 characters, three integers and a
// binary of 600 bytes.
KelData Sample() {
  KelData a = KvMakeArray(0);
  int n = 0;
  // The fixed seed gives the same data in every run, and being unsigned it wraps without undefined
  // behaviour. The first step gives 1103527590, whose remainder by 26 is 22, so the first letter
  // is 'w'.
  unsigned seed = 1;
  std::string text(32, 'x');
  unsigned char bytes[600];
  for (int group = 0; group < 10000; ++group) {
    for (char& c : text) c = char('a' + (seed = seed * 1103515245 + 12345) % 26);
    a = KvAddStrToArray(a, n++, text.c_str());
    for (int k = 0; k < 3; ++k) a = KvAddIntToArray(a, n++, int(seed = seed * 1103515245 + 12345));
    // The shift takes bits 16 to 23, because the low bits of such a generator repeat after short
    // periods.
    for (unsigned char& b : bytes) b = (unsigned char)((seed = seed * 1103515245 + 12345) >> 16);
    a = KvAddBinaryToArray(a, n++, sizeof bytes, bytes);
  }
  return a;
}

// Holds what the benchmarks share: the data value, its written form in text, and a temporary
// directory for the file.
struct Fixture {
  Fixture() : value(Sample()) {
    char* p;
    int length;
    KelWriteDataToBuf(value, &p, &length);
    // The bytes are copied before KelDestroyDataBuf is called, so text does not depend on that
    // buffer.
    text.assign(p, size_t(length));
    KelDestroyDataBuf();
    char tmpl[] = "/tmp/kvdatafilebenchXXXXXX";
    dir = mkdtemp(tmpl);
    path = dir + "/bench.kd";
  }
  // The file has to go first, since rmdir removes only an empty directory.
  ~Fixture() {
    unlink(path.c_str());
    rmdir(dir.c_str());
    KvFreeData(value);
  }
  KelData value;
  std::string text, dir, path;
};

Fixture& Data() {
  // Built on first use and kept until exit. Each benchmark asks for it before its timed loop, so
  // building it is never measured.
  static Fixture f;
  return f;
}

void BM_WriteToBuffer(benchmark::State& state) {
  Fixture& f = Data();
  for (auto _ : state) {
    char* p;
    int length;
    KelWriteDataToBuf(f.value, &p, &length);
    benchmark::DoNotOptimize(p);
  }
  KelDestroyDataBuf();
  // Every benchmark counts text.size() bytes per iteration, so the speeds compare directly with
  // memcpy's.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}

void BM_WriteDataFile(benchmark::State& state) {
  Fixture& f = Data();
  KelData path = KvMakeStrData(-1, f.path.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(KvKelbWriteDataFile(path, f.value, KV_NULL, 1));
  KvFreeData(path);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}

void BM_ReadSdkFromBuffer(benchmark::State& state) {
  Fixture& f = Data();
  // The reader gets a writable copy, which leaves the shared text as it was.
  std::string copy = f.text;
  for (auto _ : state) KvFreeData(KvReadKelDatumFromBuf(copy.data()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}

void BM_ReadHostDataFile(benchmark::State& state) {
  Fixture& f = Data();
  KelData path = KvMakeStrData(-1, f.path.c_str());
  // Written here, outside the timing, so that this benchmark also works when it is run alone.
  KvKelbWriteDataFile(path, f.value, KV_NULL, 1);
  KvFreeData(path);
  for (auto _ : state) KvFreeData(KelReadDataFile(f.path.c_str()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}

void BM_Memcpy(benchmark::State& state) {
  Fixture& f = Data();
  // Sized before the loop, so only the copy is timed and no allocation.
  std::string to(f.text.size(), '\0');
  for (auto _ : state) {
    std::memcpy(to.data(), f.text.data(), f.text.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}

}  // namespace

BENCHMARK(BM_WriteToBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSdkFromBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHostDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
