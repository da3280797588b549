// The MySQL database layer of gatemysql: statements that log in on their own and
// read results row by row (never storing a whole result), the conversion of rows
// into KEL values, and the KvSQL_ operations of the gateway frame. Catalogue
// statements are built from client text, so names are quoted as identifiers and
// LIKE patterns escaped by the client library; the client's own SQL runs as given.
#include "sqlmysql.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kObject[] = "gatemysql";
// The binary character set: a blob column in it holds bytes, in any other one text.
constexpr unsigned kBinaryCharset = 63;
constexpr size_t kMaxDefaultDatabase = 128;
constexpr size_t kQualifiedNameSize = 1025;
constexpr size_t kColumnsStatementSize = 1024;
// Told to the client at connect. Slot checks against the 16 entries of the table instead, so this
// number can grow to 16 before the array has to grow with it.
constexpr int kMaxCursors = 10;

// Null until KvSQL_Connect succeeds. Statements keep a plain pointer to this object and use it in
// their destructors, so it has to outlive them.
std::unique_ptr<SqlConnection> connection;
// Statements by slot number; ids stay below maxCursors.
std::array<std::unique_ptr<SqlStmt>, 16> statements;

SqlConnection& Connected() {
  if (!connection) KvError(KVSQL_ERR_REFUSED, "not connected", kObject);
  return *connection;
}

// Returns the slot itself, possibly empty, so that callers can fill or reset it. The sign is
// tested before the cast, because -1 as size_t would be a huge number.
std::unique_ptr<SqlStmt>& Slot(int32_t id) {
  if (id < 0 || size_t(id) >= statements.size())
    KvError(KVSQL_ERR_STATEMENT, "Statement ID out of range", std::to_string(id).c_str());
  return statements[size_t(id)];
}

// A slot is empty before KvSQL_Prepare, after KvSQL_Unprepare and after a server error, since
// CheckMySQL empties it; the client then has to prepare again.
SqlStmt& Prepared(int32_t id) {
  std::unique_ptr<SqlStmt>& s = Slot(id);
  if (!s) KvError(KVSQL_ERR_STATEMENT, "Statement not prepared", std::to_string(id).c_str());
  return *s;
}

// Doubling a backquote inside the name keeps it from ending the identifier, so the name stays one
// token whatever it contains.
std::string QuoteIdentifier(const std::string& name) {
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  return out + "`";
}

// A column value of the current row as text ("" for SQL NULL).
std::string TextOf(const SqlColumn& c) {
  return c.length < 0 ? std::string() : std::string(c.bytes, size_t(c.length));
}

// Lengths are bounded by the server's packet limit (1 GB), so they fit an int.
int ValueLength(long long length) { return length > INT_MAX ? INT_MAX : int(length); }

// Whole numbers beyond the int range go out as floats: 2147483647 stays an int, 2147483648 becomes
// a float.
KelData IntegerValue(long long v) {
  if (v >= INT_MIN && v <= INT_MAX) return KvMakeIntData(int(v));
  return KvMakeFloatData(double(v));
}

// Converts the row that FetchRow read last. The bytes of a column point into the client library's
// row, which lasts until the next fetch, so a row has to be converted before the statement moves
// on.
KelData RowOf(const SqlStmt& stmt, int trimMode) {
  const std::vector<SqlColumn>& columns = stmt.columns();
  KelData row = KvMakeArray(int(columns.size()));
  for (size_t i = 0; i < columns.size(); ++i) {
    const SqlColumn& c = columns[i];
    // SQL NULL: the element stays as KvMakeArray left it.
    if (c.length < 0) continue;
    KelData value = KV_NULL;
    switch (c.kind) {
      case SQL_TEXT: {
        size_t length = size_t(c.length);
        const char* text = KvSQL_TrimSpan(c.bytes, &length, trimMode);
        value = KvMakeStrData(ValueLength((long long)length), text);
        break;
      }
      case SQL_INTEGER: value = IntegerValue(c.intValue); break;
      case SQL_FLOAT: value = KvMakeFloatData(c.floatValue); break;
      case SQL_DATE: value = KvMakeStrData(ValueLength(c.length), c.bytes); break;
      case SQL_BINARY: value = KvMakeBinaryData(ValueLength(c.length), c.bytes); break;
    }
    row = KvWriteArray(row, int(i), value);
  }
  return row;
}

KelData HeadersOf(const SqlStmt& stmt) {
  if (stmt.columnCount() == 0) return KV_NULL;
  KelData names = KvMakeArray(0), codes = KvMakeArray(0);
  int i = 0;
  for (const SqlColumn& c : stmt.columns()) {
    names = KvAddStrToArray(names, i, c.name.c_str());
    codes = KvAddIntToArray(codes, i++, SqlColumnTypeCode(c.kind));
  }
  KelData headers = KvAddArrayToArray(KvMakeArray(0), 0, names);
  return KvAddArrayToArray(headers, 1, codes);
}

KelData FetchRows(SqlStmt& stmt, const KvSQLCursorProps& props, int32_t count, int getHeaders) {
  KvSQLHeld rows(KvMakeArray(0));
  // The count is tested before FetchRow, because a fetched row cannot be put back: with count 2 on
  // a result of 5 rows, this call takes rows 1 and 2 and the next one begins at row 3.
  for (int32_t i = 0; i < count && stmt.FetchRow(); ++i) rows.d = KvAddArrayToArray(rows.d, i, RowOf(stmt, props.trimStrings));
  if (!getHeaders) return rows.release();
  KelData reply = KvAddDataToArray(KvMakeArray(0), 0, HeadersOf(stmt));
  return KvAddArrayToArray(reply, 1, rows.release());
}

// Shared by KvSQL_OpenCursor and KvSQL_Execute. A bind array with elements is refused before
// anything is sent: two values for statement 3 give "0 formal parameters, 2 actual parameters in
// statement 3". An empty array, or a value that is no array, passes.
SqlStmt& BindAndRun(int32_t id, KelData bindValues) {
  SqlStmt& stmt = Prepared(id);
  if (KvIsArray(bindValues) && KvArraySize(bindValues) != 0) {
    char text[128];
    std::snprintf(text, sizeof text, "%d formal parameters, %d actual parameters in statement %d ", 0,
                  KvArraySize(bindValues), id);
    KvError(KVSQL_ERR_REFUSED, text, kObject);
  }
  const KvSQLCursorProps& p = *KvSQL_GetFetchProperties(id);
  stmt.SetFetchProperties(p.fetchSize, p.binarySizeLimit, p.timeout, p.maxRows);
  stmt.Execute();
  return stmt;
}

// Maps a name to a field type rather than to a kind, so that SqlKindOfField stays the one place
// that decides kinds.
struct TypeName {
  const char* name;
  int type;
};
constexpr TypeName kTypeNames[] = {
    {"tinyint", MYSQL_TYPE_TINY},         {"smallint", MYSQL_TYPE_SHORT},       {"integer", MYSQL_TYPE_LONG},
    {"bigint", MYSQL_TYPE_LONGLONG},      {"mediumint", MYSQL_TYPE_INT24},      {"enum", MYSQL_TYPE_ENUM},
    {"float", MYSQL_TYPE_FLOAT},          {"double", MYSQL_TYPE_DOUBLE},        {"real", MYSQL_TYPE_DOUBLE},
    {"date", MYSQL_TYPE_DATE},            {"datetime", MYSQL_TYPE_DATETIME},    {"tinyblob", MYSQL_TYPE_TINY_BLOB},
    {"mediumblob", MYSQL_TYPE_MEDIUM_BLOB}, {"longblob", MYSQL_TYPE_LONG_BLOB}, {"blob", MYSQL_TYPE_BLOB},
};

struct Datatype {
  const char* name;
  bool withLength;
};
constexpr Datatype kDatatypes[] = {
    {"tinyint", false},  {"smallint", false},   {"integer", false},  {"bigint", false},
    {"mediumint", false}, {"float", false},     {"double", false},   {"real", false},
    {"decimal(precision,scale)", false},        {"numeric(precision,scale)", false},
    {"date", false},     {"datetime", false},   {"timestamp", false}, {"time", false},
    {"year", false},     {"tinyblob", false},   {"mediumblob", false}, {"longblob", false},
    {"blob", false},     {"char(length)", true}, {"varchar(length)", true},
};
constexpr int kDatatypeLength = 255;

}  // namespace

// ---- kinds ----------------------------------------------------------------------------

int SqlColumnTypeCode(SqlKind kind) {
  switch (kind) {
    case SQL_INTEGER:
    case SQL_FLOAT: return KVSQL_COL_NUMBER;
    case SQL_DATE: return KVSQL_COL_DATE;
    case SQL_BINARY: return KVSQL_COL_BINARY;
    case SQL_TEXT: break;
  }
  return KVSQL_COL_TEXT;
}

SqlKind SqlKindOfField(int type, unsigned charset) {
  switch (type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_ENUM: return SQL_INTEGER;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: return SQL_FLOAT;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME: return SQL_DATE;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: return charset == kBinaryCharset ? SQL_BINARY : SQL_TEXT;
    // Types without a case, such as DECIMAL, TIME and TIMESTAMP, stay as the text the server
    // sends; for DECIMAL that keeps the exact digits, which a double could not.
    default: return SQL_TEXT;
  }
}

// The binary character set is passed on because the name alone tells bytes from text here: "blob"
// gives SQL_BINARY, while "text" has no entry and falls to SQL_TEXT.
SqlKind SqlKindOfTypeName(const std::string& name) {
  const std::string base = name.substr(0, name.find('('));
  for (const TypeName& t : kTypeNames)
    if (base == t.name) return SqlKindOfField(t.type, kBinaryCharset);
  return SQL_TEXT;
}

// ---- SqlStmt ---------------------------------------------------------------------------

SqlStmt::SqlStmt(SqlConnection* connection, int32_t stmtId)
    : connection_(connection), server_(mysql_init(nullptr)), stmtId_(stmtId) {
  if (!server_) KvError(KVSQL_ERR_DATABASE, "mysql_init error=0 out of memory", kObject);
  // A login of its own lets a statement keep its result unread while others run, so several
  // cursors can be open at once. A null host means the local server, and the zeros and nulls at
  // the end leave port, socket and flags at the library's defaults.
  mysql_real_connect(server_.get(), connection->host(), connection->user().c_str(), connection->password().c_str(),
                     connection->database().c_str(), 0, nullptr, 0);
  CheckMySQL("mysql_real_connect", true);
}

// DisableInterrupt comes first, so that the connection keeps no pointer to a dying statement.
// Unprepare frees the result while the login is still open; server_ closes it afterwards, with the
// other members.
SqlStmt::~SqlStmt() {
  DisableInterrupt();
  Unprepare();
}

unsigned SqlStmt::CheckMySQL(const char* operation, bool raise) {
  const unsigned number = mysql_errno(server_.get());
  if (!raise || number == 0) return number;
  // The message is formatted into a local buffer because mysql_error returns text owned by the
  // login, which KvSQL_Unprepare closes below.
  char text[1024];
  std::snprintf(text, sizeof text, "%s error=%u %s", operation, number, mysql_error(server_.get()));
  // -1 marks a statement outside the slot table: the connection's own and the one in
  // KvSQL_Columns. It has no slot to empty, and its owner destroys it.
  if (stmtId_ == -1) KvError(KVSQL_ERR_DATABASE, text, kObject);
  // The slot's statement (this one, once stored) goes first; nothing of it is
  // touched afterwards.
  const int32_t id = stmtId_;
  KvSQL_Unprepare(id);
  KvSQL_StatementError(id, KVSQL_ERR_DATABASE, text, kObject);
}

// Nothing is sent here; the text is kept until Execute, so a syntax error shows up there.
void SqlStmt::Prepare(const std::string& text) {
  Unprepare();
  formalParameters_ = 0;
  text_ = text;
}

// A result still unread from an earlier run is dropped first: the server takes no
// new query on a login whose result is pending.
void SqlStmt::Execute() {
  Done();
  EnableInterrupt();
  mysql_real_query(server_.get(), text_.data(), text_.size());
  CheckMySQL("mysql_real_query", true);
  // Returns null both on failure and for a statement without a result, such as an INSERT, so the
  // error number has to tell the two apart.
  result_ = mysql_use_result(server_.get());
  CheckMySQL("mysql_use_result", true);
  DisableInterrupt();
  DescribeAndBindColumns();
  // No columns means no result set, and then the count is meaningful: an UPDATE that changes 3
  // rows leaves 3 here.
  if (columns_.empty()) {
    affectedRows_ = mysql_affected_rows(server_.get());
    CheckMySQL("mysql_affected_rows", true);
  }
}

// Clearing first makes resize build fresh columns, so lengths start at -1 and nothing of an
// earlier run shows before the first FetchRow.
void SqlStmt::DescribeAndBindColumns() {
  freeColumns();
  const unsigned n = result_ ? mysql_field_count(server_.get()) : 0;
  columns_.resize(n);
  for (unsigned i = 0; i < n; ++i) {
    MYSQL_FIELD* f = mysql_fetch_field(result_);
    CheckMySQL("mysql_fetch_field", true);
    if (!f) {
      columns_.resize(i);
      break;
    }
    columns_[i].name.assign(f->name, f->name_length);
    columns_[i].kind = SqlKindOfField(f->type, f->charsetnr);
    columns_[i].displayWidth = f->length;
  }
}

// A fetch that ends because of a server error counts as the end of the rows.
int SqlStmt::FetchRow() {
  if (!result_) return 0;
  MYSQL_ROW row = mysql_fetch_row(result_);
  if (!row) return 0;
  unsigned long* lengths = mysql_fetch_lengths(result_);
  CheckMySQL("mysql_fetch_lengths", true);
  for (size_t i = 0; i < columns_.size(); ++i) {
    SqlColumn& c = columns_[i];
    if (!row[i]) {
      // The other members keep what an earlier row left in them, so readers must look at length
      // first.
      c.length = -1;
      continue;
    }
    c.bytes = row[i];
    c.length = (long long)lengths[i];
    if (c.kind == SQL_INTEGER) c.intValue = std::strtoll(row[i], nullptr, 10);
    else if (c.kind == SQL_FLOAT) c.floatValue = std::strtod(row[i], nullptr);
  }
  return 1;
}

void SqlStmt::Done() {
  if (result_) {
    // Reads off the rest of the result before freeing it: a cursor dropped after 50 of 1000 rows
    // still takes in the other 950, and the call lasts that long.
    while (mysql_fetch_row(result_)) {
    }
    mysql_free_result(result_);
    result_ = nullptr;
  }
  freeColumns();
}

// Keeps the login, so the connection's own statement can go from one SHOW to the next without
// logging in again.
void SqlStmt::Unprepare() {
  Done();
  text_.clear();
}

void SqlStmt::freeColumns() { columns_.clear(); }

void SqlStmt::SetFetchProperties(int32_t fetchSize, int32_t binarySizeLimit, int32_t timeout, int32_t maxRows) {
  fetchSize_ = fetchSize;
  binarySizeLimit_ = binarySizeLimit;
  timeout_ = timeout;
  maxRows_ = maxRows;
}

void SqlStmt::EnableInterrupt() { connection_->active = this; }

void SqlStmt::DisableInterrupt() {
  if (connection_ && connection_->active == this) connection_->active = nullptr;
}

// ---- SqlConnection ------------------------------------------------------------------

SqlConnection::SqlConnection(const char* connectionString, const char* user, const char* password)
    : user_(user ? user : ""), password_(password ? password : "") {
  const std::string text = connectionString ? connectionString : "";
  // Splits at the first colon: "dbhost:sales" gives host "dbhost" and database "sales", while
  // "sales" alone is a database and leaves host() null.
  const size_t colon = text.find(':');
  hasHost_ = colon != std::string::npos;
  host_ = hasHost_ ? text.substr(0, colon) : std::string();
  database_ = hasHost_ ? text.substr(colon + 1) : text;
  // Comes last, because the statement logs in from its constructor and reads host, database, user
  // and password through this pointer.
  own_ = std::make_unique<SqlStmt>(this, -1);
}

SqlConnection::~SqlConnection() { own_.reset(); }

std::string SqlConnection::qualifiedTableName(size_t size, const std::string& database, const std::string& table) {
  std::string name = database.empty() ? table : database + "." + table;
  // The size counts a terminating zero, so with 1025 a name of 1024 bytes stays whole and one of
  // 1025 loses its last byte. Size 0 means no cut.
  if (size > 0 && name.size() > size - 1) name.resize(size - 1);
  return name;
}

std::string SqlConnection::QuotedName(const std::string& name) const {
  // The first dot parts the name: "sales.a.b" is table "a.b" in database "sales".
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return QuoteIdentifier(name);
  return QuoteIdentifier(name.substr(0, dot)) + "." + QuoteIdentifier(name.substr(dot + 1));
}

std::string SqlConnection::QuotedPattern(const std::string& pattern) {
  // Room for the worst case, two bytes for one and a terminating zero: "it's" gets a buffer of 9
  // bytes, fills 5 and is cut to them. The wildcards % and _ are not escaped and keep their
  // meaning.
  std::string escaped(pattern.size() * 2 + 1, '\0');
  const unsigned long n = mysql_real_escape_string(own_->handle(), escaped.data(), pattern.data(), pattern.size());
  escaped.resize(n);
  return "'" + escaped + "'";
}

List<SqlTable> SqlConnection::getDatabaseList(const std::string& pattern) {
  own_->Prepare(pattern.empty() ? "SHOW DATABASES" : "SHOW DATABASES LIKE " + QuotedPattern(pattern));
  own_->Execute();
  List<SqlTable> list;
  while (own_->FetchRow()) list.push_front({TextOf(own_->columns()[0]), std::string()});
  own_->Unprepare();
  return list;
}

List<SqlTable> SqlConnection::getTableList(const std::string& databasePattern, const std::string& tablePattern) {
  // The databases are collected completely first, since SHOW TABLES runs on the same statement and
  // drops its pending result. Building both lists from the front puts the databases back in server
  // order but reverses the tables within one: a with a1, a2 and b with b1, b2 give a2, a1, b2, b1.
  const List<SqlTable> databases = getDatabaseList(databasePattern);
  List<SqlTable> list;
  for (const SqlTable& d : databases) {
    std::string text = "SHOW TABLES";
    if (!d.database.empty()) text += " FROM " + QuoteIdentifier(d.database);
    if (!tablePattern.empty()) text += " LIKE " + QuotedPattern(tablePattern);
    own_->Prepare(text);
    own_->Execute();
    while (own_->FetchRow()) list.push_front({d.database, TextOf(own_->columns()[0])});
  }
  own_->Unprepare();
  return list;
}

// The result stays with the connection's statement until its next Prepare.
List<SqlColumnInfo> SqlConnection::getColumns(const std::string& table, bool keysOnly) {
  own_->Prepare("SHOW COLUMNS FROM " + QuotedName(table));
  own_->Execute();
  List<SqlColumnInfo> list;
  while (own_->FetchRow()) {
    const std::vector<SqlColumn>& c = own_->columns();
    // The fourth column of SHOW COLUMNS is the key mark, and PRI stands for the primary key. A row
    // too short to have it is passed over.
    if (keysOnly && (c.size() < 4 || TextOf(c[3]) != "PRI")) continue;
    list.push_front({TextOf(c[0]), SqlKindOfTypeName(c.size() > 1 ? TextOf(c[1]) : std::string())});
  }
  return list;
}

void SqlConnection::CancelActiveStmt() {
  if (SqlStmt* s = active) {
    active = nullptr;
    s->Cancel();
  }
}

// ---- the KvSQL_ operations -----------------------------------------------------------

void KvSQL_Connect(const char* user, const char* password, const char* connectionString,
                   KvSQLConnection* description) {
  if (connection) KvError(KVSQL_ERR_REFUSED, "already connected", kObject);
  connection = std::make_unique<SqlConnection>(connectionString, user, password);
  description->SQLIdentifierQuoteCharacter.clear();
  description->hasTransactions = 0;
  description->maxCursors = kMaxCursors;
  description->defaultDatabase = connection->database().substr(0, kMaxDefaultDatabase);
}

// Statements left in the table go first: none may outlive the connection.
void KvSQL_Disconnect() {
  for (std::unique_ptr<SqlStmt>& s : statements) s.reset();
  connection.reset();
}

void KvSQL_Prepare(int32_t stmtId, const std::string& text) {
  std::unique_ptr<SqlStmt>& slot = Slot(stmtId);
  // The slot has to be empty while the constructor runs: if the login fails it stays so, and later
  // calls report an unprepared statement instead of running the old text.
  slot.reset();
  if (!connection) KvSQL_StatementError(stmtId, KVSQL_ERR_REFUSED, "not connected", kObject);
  slot = std::make_unique<SqlStmt>(connection.get(), stmtId);
  slot->Prepare(text);
}

void KvSQL_Unprepare(int32_t stmtId) { Slot(stmtId).reset(); }

void KvSQL_OpenCursor(int32_t stmtId, KelData bindValues) { BindAndRun(stmtId, bindValues); }

KelData KvSQL_FetchCursor(int32_t stmtId, int32_t count, int getHeaders) {
  return FetchRows(Prepared(stmtId), *KvSQL_GetFetchProperties(stmtId), count, getHeaders);
}

void KvSQL_CloseCursor() {}

KelData KvSQL_Execute(int32_t stmtId, KelData bindValues, int getHeaders) {
  SqlStmt& stmt = BindAndRun(stmtId, bindValues);
  // Columns decide, not rows: a SELECT that finds nothing returns an empty array, a DELETE that
  // removes nothing returns 0.0.
  if (stmt.columnCount() == 0) return KvMakeFloatData(double(stmt.affectedRows()));
  const KvSQLCursorProps& props = *KvSQL_GetFetchProperties(stmtId);
  // Rows past maxRows stay unread until the next run or KvSQL_Unprepare drops them.
  return FetchRows(stmt, props, props.maxRows, getHeaders);
}

void KvSQL_Transaction(int) { KvError(KVSQL_ERR_REFUSED, "Transactions not implemented", kObject); }

void KvSQL_Interrupt() {}

KelData KvSQL_Procedure() { return KV_NULL; }
KelData KvSQL_Owners() { return KV_NULL; }
KelData KvSQL_ConnectionStrings() { return KV_NULL; }

KelData KvSQL_Dispatch(int code, KelData, int*) {
  if (code < 1) return KV_NULL;
  char text[64];
  std::snprintf(text, sizeof text, "Function code %d not supported", code);
  KvError(KVSQL_ERR_REFUSED, text, kObject);
}

KelData KvSQL_Databases() {
  const List<SqlTable> list = Connected().getDatabaseList("");
  if (list.empty()) return KV_NULL;
  KelData names = KvMakeArray(0);
  int i = 0;
  for (const SqlTable& t : list) names = KvAddStrToArray(names, i++, t.database.c_str());
  return names;
}

KelData KvSQL_Tables(const char* database, const char*) {
  // The database name serves as a LIKE pattern, so "sales%" covers several databases, and null or
  // "" covers those the server lists.
  const List<SqlTable> list = Connected().getTableList(database ? database : "", "");
  if (list.empty()) return KV_NULL;
  KvSQLHeld pairs(KvMakeArray(0));
  int i = 0;
  for (const SqlTable& t : list) {
    KelData pair = KvAddStrToArray(KvMakeArray(0), 0, t.table.c_str());
    pair = KvAddStrToArray(pair, 1, SqlConnection::qualifiedTableName(kQualifiedNameSize, t.database, t.table).c_str());
    pairs.d = KvAddArrayToArray(pairs.d, i++, pair);
  }
  return pairs.release();
}

// The headers of "select * from" the table, read on a login of its own.
KelData KvSQL_Columns(const char* table) {
  SqlConnection& c = Connected();
  std::string text = "select * from " + c.QuotedName(table ? table : "");
  if (text.size() > kColumnsStatementSize - 1) text.resize(kColumnsStatementSize - 1);
  auto stmt = std::make_unique<SqlStmt>(&c, -1);
  stmt->Prepare(text);
  stmt->Execute();
  // The columns are known after Execute, so no row is converted. The destructor then reads off the
  // result and closes the login.
  return HeadersOf(*stmt);
}

KelData KvSQL_KeyColumns(const char* table) {
  const List<SqlColumnInfo> list = Connected().getKeyColumns(table ? table : "");
  // A table without a primary key gives null; otherwise the reply has the shape that HeadersOf
  // builds.
  if (list.empty()) return KV_NULL;
  KelData names = KvMakeArray(0), codes = KvMakeArray(0);
  int i = 0;
  for (const SqlColumnInfo& c : list) {
    names = KvAddStrToArray(names, i, c.name.c_str());
    codes = KvAddIntToArray(codes, i++, SqlColumnTypeCode(c.kind));
  }
  KelData reply = KvAddArrayToArray(KvMakeArray(0), 0, names);
  return KvAddArrayToArray(reply, 1, codes);
}

KelData KvSQL_Datatypes() {
  KelData list = KvMakeArray(0);
  int i = 0;
  for (const Datatype& t : kDatatypes) {
    // An entry has one element or two: "date" stands alone, "varchar(length)" is followed by 255.
    KelData entry = KvAddStrToArray(KvMakeArray(0), 0, t.name);
    if (t.withLength) entry = KvAddIntToArray(entry, 1, kDatatypeLength);
    list = KvAddArrayToArray(list, i++, entry);
  }
  return list;
}
