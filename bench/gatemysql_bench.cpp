// Times fetching 100,000 rows of five columns through gatemysql (Prepare, OpenCursor,
// FetchCursor of 1,000 rows until the end, from the program's start to its exit)
// beside the mariadb client printing the same rows in batch mode to /dev/null, on
// a MariaDB server that the program starts; best of three each, and the ratio.
#include <chrono>
#include <cstdio>

#include "benchargs.h"
#include "sqltesting.h"

namespace {

using Clock = std::chrono::steady_clock;

// Names the five columns of the table that main creates; the two have to change together.
constexpr char kQuery[] = "select i, d, v, dt, k from big";
constexpr int kRows = 100000;
// Divides kRows evenly, so the end shows only in an extra fetch: 100 full blocks, then a 101st
// with no rows.
constexpr int kBlock = 1000;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double ThroughGateway() {
  const auto start = Clock::now();
  int rows = 0;
  {
    // The inner scope destroys g before the clock is read, so that its shutdown counts in the
    // time.
    Gateway g;
    g.Connect();
    Reply id = g.Call(4, List(Str(kQuery)));
    // The statement number from the Prepare reply is what the open and every fetch pass on.
    const int stmt = KvIntFromDataPtr(id.value);
    g.Call(7, List(Int(stmt)));
    for (;;) {
      Reply block = g.Call(8, List(Int(stmt), Int(kBlock)));
      const int n = KvArraySize(block.value);
      rows += n;
      if (n < kBlock) break;
    }
    g.Call(-1);
  }
  const double seconds = Seconds(start);
  // A fetch that ends early would look fast, so a wrong row count stops the program instead of
  // giving a time.
  if (rows != kRows) {
    std::fprintf(stderr, "gatemysql fetched %d rows\n", rows);
    std::exit(1);
  }
  return seconds;
}

double ThroughClient(MariaDb& db) {
  const auto start = Clock::now();
  // The client accepts --no-defaults only as the first option; it keeps option files on the
  // machine from changing the run.
  Captured r = Capture({"/usr/bin/mariadb", "--no-defaults", "-S", db.socket(), "-u", "joe", "-psecret", "-B", "-e",
                        kQuery, "sales"});
  const double seconds = Seconds(start);
  if (r.status != 0) {
    std::fprintf(stderr, "mariadb failed\n");
    std::exit(1);
  }
  return seconds;
}

}  // namespace

const char kUsage[] =
    "usage: gatemysql_bench\n"
    "  Times fetching 100,000 rows of five columns through gatemysql (Prepare,\n"
    "  OpenCursor, FetchCursor of 1,000 rows until the end, from the program's start to\n"
    "  its exit) beside the mariadb client printing the same rows in batch mode to\n"
    "  /dev/null, on a MariaDB server that the program starts; best of three each, and\n"
    "  the ratio.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  MariaDb& db = Server();
  if (!db.ready()) {
    std::fprintf(stderr, "no MariaDB server:\n%s\n", db.log().c_str());
    return 1;
  }
  // The sequence table's upper end must equal kRows, or ThroughGateway exits. Column k needs
  // bigint: its last value, 100000 * 1000003, is 100000300000, beyond 32 bits.
  if (db.Admin("create table big (i int, d double, v varchar(40), dt date, k bigint); "
               "insert into big select seq, seq / 7, concat('row number ', seq), "
               "date_add('2000-01-01', interval seq % 9000 day), seq * 1000003 from seq_1_to_100000",
               "sales")
          .status != 0) {
    std::fprintf(stderr, "could not fill the table\n");
    return 1;
  }
  // Larger than any real time, so the first round replaces both.
  double mine = 1e9, theirs = 1e9;
  // The two take turns, so that a slow spell of the machine is likelier to touch both than one
  // alone.
  for (int i = 0; i < 3; ++i) {
    mine = std::min(mine, ThroughGateway());
    theirs = std::min(theirs, ThroughClient(db));
  }
  std::printf("gatemysql %d rows in blocks of %d: %.3f s\n", kRows, kBlock, mine);
  std::printf("mariadb -B:                         %.3f s\n", theirs);
  std::printf("ratio gatemysql / mariadb: %.2f\n", mine / theirs);
  return 0;
}
