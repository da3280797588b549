// gatemysql against a real MariaDB server: connecting, the catalogue compared with
// the server's own SHOW output, rows of every column kind compared with the mariadb
// client's, statement slots and cursor properties, batches, watchQuery with its
// waits and interrupt, the trace file, the test mode, malformed requests, and the
// request sequence of the SQL polling feed with the gateway started by kvnet.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <set>
#include <termios.h>
#include <sys/file.h>

#include "sqltesting.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class GateMysql : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(Server().ready()) << "no MariaDB server:\n" << Server().log(); }
  MariaDb& db = Server();
};

// Logins of the test user that the server holds.
int JoeLogins(MariaDb& db) {
  return std::atoi(db.Admin("select count(*) from information_schema.processlist where user = 'joe'").out.c_str());
}

TEST_F(GateMysql, ConnectRepliesTheDescriptionAndRefusesWhatItCannotDo) {
  Gateway g;
  Reply early = g.Call(4, List(Str("select 1")));
  EXPECT_EQ(early.code, 4178);
  Reply outOfRange = g.Call(11, List(Int(1)));
  EXPECT_EQ(outOfRange.code, 4181);
  EXPECT_EQ(outOfRange.text, "Statement ID out of range");
  for (int code : {17, 23, 35, 36}) {
    Reply r = g.Call(code, List(Str("t")));
    EXPECT_EQ(r.code, 4189) << code;
    EXPECT_EQ(r.text, "not connected") << code;
    EXPECT_EQ(r.source, "gatemysql");
  }

  Reply refused = g.Connect("sales", "wrong");
  EXPECT_EQ(refused.code, 4183);
  EXPECT_EQ(refused.text.rfind("mysql_real_connect error=1045 ", 0), 0u) << refused.text;
  // The refused login left the description as it was: no interrupt signal yet.
  ExpectValue(Int(0), g.Call(33).take());

  ExpectValue(List(Int(0), Str("yyyy-mm-dd HH:mi:ss"), Str(""), Str("sales")), g.Connect().take());
  ExpectValue(Int(10), g.Call(33).take());
  ExpectValue(Int(2), g.Call(21, List(Int(4))).take());
  Reply again = g.Connect();
  EXPECT_EQ(again.code, 4189);
  EXPECT_EQ(again.text, "already connected");
  // Still ten slots and a live connection, which Disconnect closes.
  Reply id = g.Call(4, List(Str("select 1")));
  ExpectValue(Int(1), KvCopyData(id.value));
  EXPECT_GE(JoeLogins(db), 2);
  EXPECT_EQ(g.Call(2).code, 0);
  EXPECT_EQ(JoeLogins(db), 0);
  // Slot 1 went with the connection.
  EXPECT_EQ(g.Call(11, List(Int(1))).text, "Statement not prepared");
  Reply after = g.Call(4, List(Str("select 1")));
  EXPECT_EQ(after.code, 4189);
  EXPECT_EQ(after.text, "not connected");

  ExpectValue(List(Int(0), Str("yyyy-mm-dd HH:mi:ss"), Str(""), Str("sales")), g.Connect("localhost:sales").take());
  ExpectValue(Int(1), g.Call(4, List(Str("select 1"))).take());
}

TEST_F(GateMysql, CatalogueMatchesTheServer) {
  ASSERT_EQ(db.Admin("create table t (id int, name varchar(10), primary key (id, name)); create table u (a int); "
                     "create table `we``ird'one` (x int, y text); create database `o'brien`; "
                     "create table `o'brien`.p (z int)",
                     "sales")
                .status,
            0);
  Gateway g;
  g.Connect();

  std::vector<std::vector<std::string>> databases = db.Rows("SHOW DATABASES");
  std::vector<std::string> expected;
  for (auto it = databases.rbegin(); it != databases.rend(); ++it) expected.push_back((*it)[0]);
  Reply names = g.Call(17);
  EXPECT_EQ(TextsOf(names.value), expected);

  // Every table of every database, the last listed first, with its qualified name.
  std::vector<std::vector<std::string>> pairs;
  for (const std::string& d : expected)
    for (auto& row : db.Rows("SHOW TABLES FROM `" + d + "`")) pairs.push_back({row[0], d + "." + row[0]});
  std::reverse(pairs.begin(), pairs.end());
  Reply all = g.Call(23, List(Str("%"), Str("")));
  EXPECT_EQ(PrintedRows(all.value), pairs);

  Reply quoted = g.Call(23, List(Str("o'%"), Str("")));
  EXPECT_EQ(PrintedRows(quoted.value), (std::vector<std::vector<std::string>>{{"p", "o'brien.p"}}));
  Reply sales = g.Call(23, List(Str("sales"), Str("")));
  EXPECT_EQ(PrintedRows(sales.value),
            (std::vector<std::vector<std::string>>{{"we`ird'one", "sales.we`ird'one"}, {"u", "sales.u"}, {"t", "sales.t"}}));

  Reply columns = g.Call(35, List(Str("we`ird'one")));
  std::vector<std::string> shown;
  for (auto& row : db.Rows("SHOW COLUMNS FROM `we``ird'one`")) shown.push_back(row[0]);
  EXPECT_EQ(TextsOf(KvArrayElement(columns.value, 0)), shown);
  ExpectValue(List(Texts({"x", "y"}), List(Int(2), Int(1))), columns.take());
  ExpectValue(List(Texts({"z"}), List(Int(2))), g.Call(35, List(Str("o'brien.p"))).take());
  ExpectValue(List(Texts({"name", "id"}), List(Int(1), Int(1))), g.Call(36, List(Str("t"))).take());
  ExpectValue(KV_NULL, g.Call(36, List(Str("u"))).take());

  for (int code : {35, 36}) {
    Reply r = g.Call(code, List(Str("t; DROP TABLE u")));
    EXPECT_EQ(r.code, 4183) << code;
  }
  EXPECT_EQ(db.Rows("SHOW TABLES LIKE 'u'").size(), 1u);
  Reply datatypes = g.Call(37);
  ASSERT_EQ(KvArraySize(datatypes.value), 21);
  ExpectValue(List(Str("varchar(length)"), Int(255)), KvCopyData(KvArrayElement(datatypes.value, 20)));
}

TEST_F(GateMysql, RowsComeBackAsTheServerHoldsThem) {
  ASSERT_EQ(db.Admin("create table r (i int, d double, b blob, dt date, v varchar(20), tx text, dc decimal(6,2)); "
                     "insert into r values (1, 1.5, 'blob', '2024-01-05', 'one', 'text one', 12.50), "
                     "(2, -2.25, NULL, '1999-12-31', NULL, NULL, NULL), (3, 0.125, 'b3', NULL, 'three', 't3', 0.01), "
                     "(4, 4, 'b4', '2000-02-29', 'four', 't4', -1), (5, 5.5, 'b5', '2001-01-01', 'five', 't5', 5); create table bin (b blob)",
                     "sales")
                .status,
            0);
  Gateway g;
  g.Connect();
  const std::string query = "select * from r order by i";
  Reply id = g.Call(4, List(Str(query.c_str())));
  ASSERT_EQ(id.code, 0) << id.text;
  Reply all = g.Call(11, List(id.value, KV_NULL, KV_NULL, Int(1)));
  ASSERT_EQ(all.code, 0) << all.text;
  ExpectValue(List(Texts({"i", "d", "b", "dt", "v", "tx", "dc"}), List(Int(2), Int(2), Int(3), Int(4), Int(1), Int(1), Int(1))),
              KvCopyData(KvArrayElement(all.value, 0)));
  KelData rows = KvArrayElement(all.value, 1);
  EXPECT_EQ(PrintedRows(rows), db.Rows(query));
  EXPECT_TRUE(KvIsInt(KvArrayElement(KvArrayElement(rows, 0), 0)));
  EXPECT_TRUE(KvIsBinary(KvArrayElement(KvArrayElement(rows, 0), 2)));
  EXPECT_TRUE(KvIsString(KvArrayElement(KvArrayElement(rows, 0), 5)));
  EXPECT_TRUE(KvIsString(KvArrayElement(KvArrayElement(rows, 0), 6)));

  // Every byte value survives in a blob.
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += char(c);
  std::string hex;
  for (unsigned char c : bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", c);
    hex += two;
  }
  ExpectValue(Int(1), g.Call(10, List(Str(("insert into bin values (unhex('" + hex + "'))").c_str()))).take());
  Reply all256 = g.Call(10, List(Str("select b from bin")));
  KelData cell = KvArrayElement(KvArrayElement(all256.value, 0), 0);
  ASSERT_TRUE(KvIsBinary(cell)) << all256.text;
  EXPECT_EQ(Printed(cell), bytes);

  // Trimming of texts by mode; dates are never trimmed.
  const char* modes[] = {"abc", "abc  ", "  abc", "  abc  "};
  for (int mode = 0; mode < 4; ++mode) {
    KelData props = List(KV_NULL, Int(mode));
    Reply r = g.Call(10, List(Str("select '  abc  ', cast('2024-01-05' as date)"), KV_NULL, Int(0), props));
    ExpectValue(List(List(Str(modes[mode]), Str("2024-01-05"))), KvCopyData(r.value));
  }

  // maxRows 2 of five rows; an insert replies its count.
  KelData two = List(KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, Int(2));
  Reply limited = g.Call(10, List(Str(query.c_str()), KV_NULL, Int(0), two));
  EXPECT_EQ(KvArraySize(limited.value), 2);
  ExpectValue(Int(2), g.Call(10, List(Str("insert into r (i) values (6), (7)"))).take());

  // A cursor: two rows, nothing without a count, then the rest; no row is lost.
  Reply cursor = g.Call(4, List(Str(query.c_str())));
  const int c = KvIntFromDataPtr(cursor.value);
  EXPECT_EQ(g.Call(7, List(Int(c))).code, 0);
  Reply first = g.Call(8, List(Int(c), Int(2)));
  EXPECT_EQ(KvArraySize(first.value), 2);
  ExpectValue(KV_NULL, g.Call(8, List(Int(c))).take());
  Reply rest = g.Call(8, List(Int(c), Int(100)));
  ASSERT_EQ(KvArraySize(rest.value), 5);
  EXPECT_EQ(Printed(KvArrayElement(KvArrayElement(rest.value, 0), 0)), "3");
  // Run again before its result was read: the old result is dropped first.
  EXPECT_EQ(g.Call(7, List(Int(c))).code, 0);
  Reply rerun = g.Call(8, List(Int(c), Int(1)));
  EXPECT_EQ(KvArraySize(rerun.value), 1);
  EXPECT_EQ(g.Call(7, List(Int(c))).code, 0);
  EXPECT_EQ(g.Call(9, List(Int(c))).code, 0);
  EXPECT_EQ(g.Call(8, List(Int(c), Int(1))).text, "Cursor not opened");

  // A database error frees the statement's slot.
  Reply bad = g.Call(4, List(Str("select * from nowhere")));
  const int b = KvIntFromDataPtr(bad.value);
  Reply failed = g.Call(11, List(Int(b)));
  EXPECT_EQ(failed.code, 4183);
  EXPECT_EQ(failed.text.rfind("mysql_real_query error=1146 ", 0), 0u) << failed.text;
  EXPECT_EQ(g.Call(11, List(Int(b))).text, "Statement not prepared");
}

TEST_F(GateMysql, SlotsAndCursorPropertiesAreHandedOutAndReturned) {
  ASSERT_EQ(db.Admin("create table f (n int); insert into f values (1), (2), (3), (4), (5)", "sales").status, 0);
  Gateway g;
  // Connect's properties become every slot's defaults: at most two rows.
  g.Connect("sales", "secret", List(KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, Int(2)));
  for (int i = 1; i <= 9; ++i) ExpectValue(Int(i), g.Call(4, List(Str("select * from f"))).take());
  Reply tenth = g.Call(4, List(Str("select * from f")));
  EXPECT_EQ(tenth.code, 4178);
  EXPECT_EQ(tenth.text, "");
  EXPECT_EQ(g.Call(5, List(Int(4))).code, 0);
  // A slot's own properties, then the defaults again once it is released.
  ExpectValue(Int(4), g.Call(4, List(Str("select * from f"))).take());
  KelData three = List(KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, Int(3));
  EXPECT_EQ(KvArraySize(g.Call(11, List(Int(4), KV_NULL, three)).value), 3);
  ExpectValue(KV_NULL, g.Call(7, List(Int(4))).take());
  EXPECT_EQ(g.Call(5, List(Int(4))).code, 0);  // an open cursor is closed first
  ExpectValue(Int(4), g.Call(4, List(Str("select * from f"))).take());
  EXPECT_EQ(KvArraySize(g.Call(11, List(Int(4))).value), 2);
  // [100] sets the fetch size only; maxRows stays the defaults'.
  EXPECT_EQ(KvArraySize(g.Call(11, List(Int(4), KV_NULL, List(Int(100)))).value), 2);

  Reply bound = g.Call(11, List(Int(3), List(Int(1))));
  EXPECT_EQ(bound.code, 4189);
  EXPECT_EQ(bound.text, "0 formal parameters, 1 actual parameters in statement 3 ");
  EXPECT_EQ(bound.source, "gatemysql");

  TempDir logs;
  const std::string log = logs / "trace";
  EXPECT_EQ(g.Call(3, List(Str(log.c_str()))).code, 0);
  g.Call(5, List(Int(5)));
  KelData fragments = List(Str("select * from f where n ="), KvMakeArray(0), Str("and n ="), KvMakeArray(0));
  ExpectValue(Int(5), g.Call(4, List(fragments, List(Int(100)))).take());
  const std::string trace = Slurp(log);
  EXPECT_NE(trace.find("sqlString=\nselect * from f where n = ? and n = ? \n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Cursor properties for stmtId=5:\nfetchSize=100, trimStrings=0, transposeData=0, "
                       "numsAsNums=0,\n binarySizeLimit=65000, timeout=0, maxRows=2, datesAsDates=0\n"),
            std::string::npos)
      << trace;
}

TEST_F(GateMysql, BatchesStopAtAnErrorAndAtQuit) {
  Gateway g;
  ExpectValue(List(List(Int(0), Int(5)), List(Int(1), List(Int(4189), Str("Function code 99 not supported"), Str("gatemysql")))),
              g.Call(19, List(List(Int(6), List(Int(5))), List(Int(99), KV_NULL), List(Int(6), List(Int(7))))).take());
  ExpectValue(List(List(Int(0), Int(5)), List(Int(0), KV_NULL)),
              g.Call(19, List(List(Int(6), List(Int(5))), List(Int(-1), KV_NULL), List(Int(6), List(Int(7))))).take());
  ExpectValue(List(List(Int(1), List(Int(4189), Str("Cannot execute batch command within a batch command"), Str("")))),
              g.Call(19, List(List(Int(19), List(List(Int(6), List(Int(1))))))).take());
  // The service went on after the quit inside the batch.
  ExpectValue(Str("still"), g.Call(6, List(Str("still"))).take());
}

TEST_F(GateMysql, WatchQueryWaitsForAChange) {
  ASSERT_EQ(db.Admin("create table w (n int); insert into w values (1)", "sales").status, 0);
  Gateway g;
  for (auto [args, text] : std::vector<std::pair<KelData, const char*>>{
           {Int(5), "Argument to function watchQuery must be an array."},
           {KvMakeArray(0), "Missing SQL statement in arguments to watchQuery."},
           {List(Int(5)), "First argument to watchQuery should be the results SQL."},
           {List(Str("select n from w"), KV_NULL, Str("soon")), "Interval argument to watchQuery should be a number."},
       }) {
    KelData copy = KvCopyData(args);
    for (KelData sent : {args, copy}) {  // refused again when sent again
      Reply r = g.Call(22, sent);
      EXPECT_EQ(r.code, 4193);
      EXPECT_EQ(r.text, text);
    }
  }
  g.Connect();
  KelData args = List(List(Str("select n from w")), List(Str("select count(*) from w")), Int(1));
  auto start = Clock::now();
  Reply first = g.Call(22, KvCopyData(args));
  EXPECT_LT(SecondsSince(start), 1.0);
  ExpectValue(List(List(Texts({"n"}), List(Int(2))), List(List(Int(1)))), KvCopyData(first.value));

  start = Clock::now();
  g.Send(22, KvCopyData(args));
  // Unchanged results keep the watch waiting past its one-second interval.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  db.Admin("insert into w values (2)", "sales");
  Reply second = g.Receive();
  EXPECT_GE(SecondsSince(start), 1.2);
  ExpectValue(List(List(Texts({"n"}), List(Int(2))), List(List(Int(1)), List(Int(2)))), KvCopyData(second.value));

  // The interrupt signal during the wait ends it.
  g.Send(22, KvCopyData(args));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(g.child.pid(), SIGUSR1);
  Reply interrupted = g.Receive();
  EXPECT_EQ(interrupted.code, 4190);
  KvFreeData(args);

  // "$always" in any case: fresh results after every interval. (The interval is
  // counted in whole seconds from the last run, so how long one call waits is not
  // told here.)
  KelData always = List(Str("select count(*) from w"), Str("$always"), Int(1));
  ExpectValue(List(List(Texts({"count(*)"}), List(Int(2))), List(List(Int(2)))), g.Call(22, KvCopyData(always)).take());
  for (int rows = 3; rows <= 4; ++rows) {
    db.Admin("insert into w values (" + std::to_string(rows) + ")", "sales");
    Reply again = g.Call(22, KvCopyData(always));
    ExpectValue(List(List(Texts({"count(*)"}), List(Int(2))), List(List(Int(rows)))), again.take());
  }
  KvFreeData(always);
}

// Trace files named by number all go to /tmp: the tests that look for a new one
// there run one at a time on this machine.
struct TraceFileLock {
  int fd = open("/tmp/gatemysql-trace-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  TraceFileLock() { flock(fd, LOCK_EX); }
  ~TraceFileLock() { close(fd); }
};

// The trace files under /tmp.
std::set<std::string> TraceFiles() {
  std::set<std::string> names;
  DIR* d = opendir("/tmp");
  while (dirent* e = d ? readdir(d) : nullptr)
    if (std::strncmp(e->d_name, "kvQ", 3) == 0) names.insert(std::string("/tmp/") + e->d_name);
  if (d) closedir(d);
  return names;
}

TEST_F(GateMysql, LoggingTracesEveryRequestWithoutThePassword) {
  Gateway g;
  TraceFileLock lock;
  const std::set<std::string> before = TraceFiles();
  EXPECT_EQ(g.Call(3, List(Int(1))).code, 0);
  std::set<std::string> made;
  for (const std::string& f : TraceFiles())
    if (!before.count(f)) made.insert(f);
  ASSERT_EQ(made.size(), 1u);
  const std::string path = *made.begin();
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  g.Connect();
  g.Call(19, List(List(Int(1), List(Str("joe"), Str("secret"), Str("sales")))));
  g.Call(6, List(Str("traced")));
  EXPECT_EQ(g.Call(3, List(Int(0))).code, 0);
  g.Call(6, List(Str("after")));
  const std::string trace = Slurp(path);
  unlink(path.c_str());
  EXPECT_NE(trace.find(">>KvDispatch funcId=1 funcData=\narray of 5\n\tstring: joe\n\tstring: ******\n"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("password=******"), std::string::npos);
  EXPECT_NE(trace.find("\t\tarray of 3\n\t\t\tstring: joe\n\t\t\tstring: ******\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("string: traced"), std::string::npos);
  EXPECT_EQ(trace.find("after"), std::string::npos);
  EXPECT_EQ(trace.find("secret"), std::string::npos);

  TempDir dir;
  const std::string named = dir / "named.log";
  EXPECT_EQ(g.Call(3, List(Str(named.c_str()))).code, 0);
  ASSERT_EQ(stat(named.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  Reply unwritable = g.Call(3, List(Str("/nonexistent/dir/log")));
  EXPECT_EQ(unwritable.code, 4188);
  EXPECT_EQ(unwritable.text, std::strerror(ENOENT));
  EXPECT_EQ(unwritable.source, "/nonexistent/dir/log");
}

// A trace file named by the client is never written through a symbolic link, nor
// when it belongs to another user: the request fails and the file is left alone.
TEST_F(GateMysql, ANamedTraceFollowsNoLinkAndTakesNoOtherUsersFile) {
  Gateway g;
  TempDir dir;
  const std::string target = dir / "target", link = dir / "trace.lnk", other = dir / "other.log";
  std::ofstream(target) << "kept\n";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  std::ofstream(other) << "theirs\n";
  const bool root = getuid() == 0;
  if (root) {
    ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
  }
  struct Case {
    std::string path;
    int err;
  };
  std::vector<Case> cases{{link, ELOOP}};
  if (root) cases.push_back({other, EPERM});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Reply r = g.Call(3, List(Str(c.path.c_str())));
    EXPECT_EQ(r.code, 4188);
    EXPECT_EQ(r.text, std::strerror(c.err));
    EXPECT_EQ(r.source, c.path);
    g.Call(6, List(Str("traced")));
  }
  EXPECT_EQ(Slurp(target), "kept\n");
  EXPECT_EQ(Slurp(other), "theirs\n");
}

TEST_F(GateMysql, TestModeRunsItsMenuFromStandardInput) {
  ASSERT_EQ(db.Admin("create table m (id int primary key, name varchar(10))", "sales").status, 0);
  TempDir dir;
  const std::string input = dir / "input";
  std::ofstream(input) << "1\n3\n\n4\nm\n5\nselect 40 + 2\n7\n";
  const std::string program = std::string(KV_BIN_DIR) + "/gatemysql";
  auto run = [&](std::vector<std::string> args, const std::string& stdinPath) {
    args.insert(args.begin(), program);
    return Capture(args, stdinPath);
  };
  Captured r = run({"-test", "sales", "joe", "secret"}, input);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Testing. Command Line:\narray of 5\n"), std::string::npos);
  EXPECT_NE(r.out.find("\tstring: ******\n"), std::string::npos);
  EXPECT_EQ(r.out.find("secret"), std::string::npos);
  EXPECT_NE(r.out.find("\tstring: sales\n\tstring: performance_schema\n"), std::string::npos);  // 1
  EXPECT_NE(r.out.find("\t\tstring: m\n\t\tstring: sales.m\n"), std::string::npos);               // 3
  EXPECT_NE(r.out.find("array of 2\n\tarray of 2\n\t\tstring: id\n\t\tstring: name\n"), std::string::npos);  // 4
  EXPECT_NE(r.out.find("results:\narray of 1\n\tarray of 1\n\t\tnumber: 42\n"), std::string::npos);  // 5
  EXPECT_NE(r.out.find("results:\narray of 21\n"), std::string::npos);  // 7
  EXPECT_NE(r.out.find(">>KvSQL_Disconnect\n"), std::string::npos);

  // Without connection arguments it asks for them.
  std::ofstream(input) << "sales\njoe\nsecret\n1\n";
  Captured asked = run({"-test"}, input);
  EXPECT_EQ(asked.status, 0);
  EXPECT_NE(asked.out.find("connection strings:\nNULL\nconnection string: username: password: "), std::string::npos)
      << asked.out;
  EXPECT_NE(asked.out.find("\tstring: sales\n"), std::string::npos);
  EXPECT_EQ(asked.out.find("secret"), std::string::npos);
}

// Reads from the descriptor until the text has come (or ten seconds have passed).
bool ReadUntil(int fd, const std::string& text, std::string& seen) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (seen.find(text) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (Clock::now() > end || poll(&p, 1, 200) < 0) return false;
    char buffer[4096];
    ssize_t n = p.revents ? read(fd, buffer, sizeof buffer) : 0;
    if (n < 0) return false;
    seen.append(buffer, size_t(n));
  }
  return true;
}

TEST_F(GateMysql, TestModeDoesNotEchoThePasswordOnATerminal) {
  const std::string program = std::string(KV_BIN_DIR) + "/gatemysql";
  int terminal = -1;
  std::fflush(nullptr);
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execl(program.c_str(), program.c_str(), "-test", nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  Child child(pid);
  std::string seen;
  ASSERT_TRUE(ReadUntil(terminal, "connection string: ", seen)) << seen;
  ASSERT_EQ(write(terminal, "sales\n", 6), 6);
  ASSERT_TRUE(ReadUntil(terminal, "username: ", seen)) << seen;
  ASSERT_EQ(write(terminal, "joe\n", 4), 4);
  ASSERT_TRUE(ReadUntil(terminal, "password: ", seen)) << seen;
  // The terminal echoes what comes while echo is on: wait until the prompt has
  // turned it off.
  for (int i = 0; i < 500; ++i) {
    termios mode{};
    if (tcgetattr(terminal, &mode) == 0 && !(mode.c_lflag & ECHO)) break;
    usleep(10000);
  }
  ASSERT_EQ(write(terminal, "secret\n", 7), 7);
  ASSERT_TRUE(ReadUntil(terminal, "7=Datatypes:", seen)) << seen;
  ASSERT_EQ(write(terminal, "\n", 1), 1);
  ReadUntil(terminal, "<<KvSQL_Disconnect", seen);
  EXPECT_NE(seen.find("sales"), std::string::npos);
  EXPECT_NE(seen.find("defaultDatabase=<sales>"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("secret"), std::string::npos) << seen;
  EXPECT_EQ(child.Wait(10), 0);
  close(terminal);
}

TEST_F(GateMysql, MalformedRequestsAreRefusedAndTheServiceGoesOn) {
  Gateway g;
  g.Connect();
  const std::string huge(5000, 'x');
  std::vector<std::pair<int, KelData>> requests = {
      {1, Str("not an array")},
      {3, List(List(Int(1)))},
      {3, List(Str(huge.c_str()))},
      {4, List(KvMakeBinaryData(3, "abc"))},
      {5, Str("x")},
      {7, List(Str("one"))},
      {8, List(Int(99), Int(1))},
      {10, List(Str(("select '" + huge + huge + "' from nowhere").c_str()))},
      {11, List(Int(-1))},
      {16, List(Int(2))},
      {19, Int(5)},
      {19, List(Int(5))},
      {22, List(Str(""))},
      {23, List(List(Int(1)), Str(""))},
      {35, List(KvMakeArray(0))},
      {12, KV_NULL},
  };
  for (auto& [code, data] : requests) {
    Reply r = g.Call(code, data);
    bool refused = r.code != 0 || (code == 19 && KvIsArray(r.value) &&
                                   KvIntFromArray(KvArrayElement(r.value, 0), 0) == 1);
    EXPECT_TRUE(refused) << "request " << code;
    ExpectValue(Int(7), g.Call(6, List(Int(7))).take());
  }
  ExpectValue(KV_NULL, g.Call(-5).take());
  EXPECT_EQ(g.Call(12).text, "Function code 12 not supported");
  ExpectValue(Int(1), g.Call(4, List(Str("select 1"))).take());
}

// The requests of the SQL polling feed, in its order, to a gatemysql that the
// service daemon started on the feed's own connection (PROC_SLAVE "*gatemysql"),
// the watch query interrupted through the daemon's signal request.
TEST_F(GateMysql, ServesTheFeedsSequenceWhenStartedByTheDaemon) {
  ASSERT_EQ(db.Admin("create table q (n int); insert into q values (1), (2)", "sales").status, 0);
  TempDir dir;
  // "*" programs are looked up beside the daemon's own program.
  ASSERT_EQ(symlink((std::string(KV_BIN_DIR) + "/kvnet").c_str(), (dir / "kvnet").c_str()), 0);
  ASSERT_EQ(symlink((std::string(KV_BIN_DIR) + "/gatemysql").c_str(), (dir / "gatemysql").c_str()), 0);
  const std::string pipePath = dir / "kvnet.sock";
  setenv("KVNETPIPE", pipePath.c_str(), 1);
  const std::string daemonProgram = dir / "kvnet";
  Child daemon = Fork([&] {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(daemonProgram.c_str(), daemonProgram.c_str(), pipePath.c_str(), nullptr);
    _exit(127);
  });
  int probe = ConnectUnixWhenReady(pipePath);
  ASSERT_GE(probe, 0);
  close(probe);

  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  KelData start = List(Int(int(getuid())), Texts({"*gatemysql"}), Str(ThisUser().c_str()));
  const int fd = KvNetProcSlave(nullptr, start, &code, &text, &source);
  KvFreeData(start);
  ASSERT_GE(fd, 0) << (text ? text : "");
  Gateway g(fd);

  TraceFileLock lock;
  const std::set<std::string> before = TraceFiles();
  EXPECT_EQ(g.Call(3, List(Int(1))).code, 0);
  ExpectValue(Int(2), g.Call(21, List(Int(4))).take());
  ExpectValue(List(Int(0), Str("yyyy-mm-dd HH:mi:ss"), Str(""), Str("sales")),
              g.Call(1, List(Str("joe"), Str("secret"), Str("sales"), Str(""))).take());
  Reply pid = g.Call(-7, List(Str("prices")));
  ASSERT_EQ(KvArraySize(pid.value), 2);
  EXPECT_EQ(KvIntFromArray(pid.value, 0), -7);
  const int gatewayPid = KvIntFromArray(pid.value, 1);

  KelData watch = List(Texts({"select n from q"}), Texts({"select count(*) from q"}), Int(1));
  ExpectValue(List(List(Texts({"n"}), List(Int(2))), List(List(Int(1)), List(Int(2)))), g.Call(22, KvCopyData(watch)).take());
  g.Send(22, watch);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // Daemon request 9 with the portable number of SIGUSR1.
  int daemonFd = ConnectUnix(pipePath);
  ASSERT_GE(daemonFd, 0);
  Gateway daemonLink(daemonFd);
  Reply signalled = daemonLink.Call(9, List(Int(gatewayPid), Int(10030), Int(int(getuid())), Str(ThisUser().c_str())));
  EXPECT_EQ(signalled.code, 0) << signalled.text;
  Reply interrupted = g.Receive();
  EXPECT_EQ(interrupted.code, 4190);
  EXPECT_EQ(g.Call(2, List(KV_NULL)).code, 0);
  EXPECT_EQ(JoeLogins(db), 0);

  std::string trace;
  for (const std::string& f : TraceFiles()) {
    if (before.count(f)) continue;
    struct stat st;
    if (stat(f.c_str(), &st) == 0 && st.st_uid == getuid()) {
      trace += Slurp(f);
      unlink(f.c_str());
    }
  }
  EXPECT_NE(trace.find(">>KvDispatch funcId=22 funcData=\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Received signal."), std::string::npos);
  EXPECT_EQ(trace.find("secret"), std::string::npos);
  unlink(pipePath.c_str());
}

}  // namespace
