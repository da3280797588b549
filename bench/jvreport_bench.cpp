// The remote client's change reports in one run: 100,000 changed cells flushed in
// fifty-cell reports through the host's remote channel and its log, and the full
// reload of a 100,000-cell view, each beside writing the same cell descriptions once
// with the SDK's data-file writer (built, written and put in a file). Prints the times
// and their ratios (target: at most 2 each).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "cellput.h"
#include "kelnatives.h"
#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "kvjava.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "objtable.h"
#include "sheetstore.h"
#include "remotetask.h"

namespace {

constexpr int kCols = 100, kRows = 1000;

// The same descriptions in one array, written once.
void writeOnce(SSX* ctx, const std::string& path) {
  KelData all = KvMakeArray(0);
  int n = 0;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) all = KvWriteArray(all, n++, JavaCellInfo(ctx, col, row, 0, 0));
  char* text = nullptr;
  int length = 0;
  KelWriteDataToBuf(all, &text, &length);
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fwrite(text, 1, size_t(length), f);
    std::fclose(f);
  }
  KelDestroyDataBuf();
  KvFreeData(all);
}

int flushAll(SSX* ctx) {
  int notices = 0;
  while (SSJVFlush(ctx, 0) == 0) ++notices;
  return notices;
}

}  // namespace

const char kUsage[] =
    "usage: jvreport_bench\n"
    "  The remote client's change reports in one run: 100,000 changed cells flushed in\n"
    "  fifty-cell reports through the host's remote channel and its log, and the full\n"
    "  reload of a 100,000-cell view, each beside writing the same cell descriptions\n"
    "  once with the SDK's data-file writer (built, written and put in a file).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  char dir[] = "/tmp/jvreportXXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string log = std::string(dir) + "/remote.log", once = std::string(dir) + "/once.txt";
  KvJavaSetLog(log);
  RemoteSheetTask task(1, 1, 2);
  SSX* ctx = task.ctx;
  VfyContext(task.sheet);
  SSJVKelSetDispRange(ctx, "A1..CV1000", 0, 0);
  flushAll(ctx);
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) {
      char text[32];
      std::snprintf(text, sizeof text, "%d", row * kCols + col);
      ctx->curWin->openCell = Coord{row, int16_t(col), 0};
      LoadCell(ctx, text);
    }
  KvJavaClearNotices();
  std::remove(log.c_str());
  // Every cell was noted as it was loaded: the first flush round sends them.
  int reports = 0;
  const double flush = bestOf(1, [&] { reports = flushAll(ctx); });
  KvJavaClearNotices();
  const double written = bestOf(3, [&] { writeOnce(ctx, once); });
  std::remove(log.c_str());
  int reloadReports = 0;
  const double reload = bestOf(3, [&] {
    // The client reloads and asks for its display range again, as it does after a
    // reload; every cell of the document was noted for it.
    ssJavaResetClient(ctx, 1);
    SSJVKelSetDispRange(ctx, "A1..CV1000", 0, 0);
    reloadReports = 1 + flushAll(ctx);
    KvJavaClearNotices();
    std::remove(log.c_str());
  });
  std::printf("jvreport_bench: %d cells\n", kRows * kCols);
  std::printf("  flush in %d reports   %.3f s\n", reports, flush);
  std::printf("  full reload, %d reports %.3f s\n", reloadReports, reload);
  std::printf("  written once          %.3f s\n", written);
  std::printf("  ratio flush/written %.2f, reload/written %.2f (target at most 2)\n", flush / written,
              reload / written);
  KvJavaSetLog("");
  std::remove(once.c_str());
  rmdir(dir);
  return 0;
}
