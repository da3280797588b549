// The MySQL database layer of the SQL gateway gatemysql: a connection object that
// keeps the login data and runs the catalogue's SHOW statements on a statement of
// its own, and statement objects that each hold a server login, send one SQL text
// and read its result row by row. The KvSQL_ operations over them are in
// sqlmysql.cpp.
#pragma once

#include <forward_list>
#include <memory>
#include <string>
#include <vector>

#include <mysql.h>

#include "kvvalue.h"
#include "sqlgate.h"

// Singly linked lists built by putting each new node in front: they hold rows in
// the reverse of the order the server gave them.
template <class T>
using List = std::forward_list<T>;

struct SqlTable {
  std::string database;
  std::string table;
};

// Column kinds.
enum SqlKind : int { SQL_TEXT = 0, SQL_INTEGER = 1, SQL_FLOAT = 2, SQL_DATE = 3, SQL_BINARY = 4 };

struct SqlColumnInfo {
  std::string name;
  SqlKind kind;
};

struct SqlColumn {
  std::string name;
  SqlKind kind = SQL_TEXT;
  unsigned long displayWidth = 0;
  long long intValue = 0;
  double floatValue = 0;
  const char* bytes = nullptr;
  long long length = -1;  // -1: SQL NULL
};

class SqlConnection;

class SqlStmt {
public:
  SqlStmt(SqlConnection* connection, int32_t stmtId);
  ~SqlStmt();
  SqlStmt(const SqlStmt&) = delete;
  SqlStmt& operator=(const SqlStmt&) = delete;

  void Prepare(const std::string& text);
  void Execute();
  // 1 when a row was read, 0 at the end.
  int FetchRow();
  void Done();
  void Unprepare();
  void DescribeAndBindColumns();
  void SetFetchProperties(int32_t fetchSize, int32_t binarySizeLimit, int32_t timeout, int32_t maxRows);
  // The client library's error number; with raise set a non-zero number is raised.
  unsigned CheckMySQL(const char* operation, bool raise);
  void EnableInterrupt();
  void DisableInterrupt();
  void Cancel() {}
  void freeColumns();

  MYSQL* handle() { return server_.get(); }
  int32_t stmtId() const { return stmtId_; }
  int columnCount() const { return int(columns_.size()); }
  const std::vector<SqlColumn>& columns() const { return columns_; }
  unsigned long long affectedRows() const { return affectedRows_; }

private:
  struct Closer {
    void operator()(MYSQL* m) const { mysql_close(m); }
  };
  SqlConnection* connection_;
  std::unique_ptr<MYSQL, Closer> server_;
  MYSQL_RES* result_ = nullptr;
  std::string text_;
  int32_t stmtId_;
  int32_t formalParameters_ = 0;
  unsigned long long affectedRows_ = 0;
  int32_t fetchSize_ = 50, binarySizeLimit_ = 64000, maxRows_ = 16000, timeout_ = 0;
  std::vector<SqlColumn> columns_;
};

class SqlConnection {
public:
  SqlConnection(const char* connectionString, const char* user, const char* password);
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  // "database.table", or the table alone without a database; cut to size - 1 bytes.
  static std::string qualifiedTableName(size_t size, const std::string& database, const std::string& table);
  List<SqlColumnInfo> getColumns(const std::string& table, bool keysOnly);
  List<SqlColumnInfo> getKeyColumns(const std::string& table) { return getColumns(table, true); }
  List<SqlTable> getDatabaseList(const std::string& pattern);
  List<SqlTable> getTableList(const std::string& databasePattern, const std::string& tablePattern);
  void CancelActiveStmt();

  // A name quoted as an identifier, a "database.table" name part by part.
  std::string QuotedName(const std::string& name) const;
  // A LIKE pattern as a quoted SQL literal.
  std::string QuotedPattern(const std::string& pattern);

  const char* host() const { return hasHost_ ? host_.c_str() : nullptr; }
  const std::string& database() const { return database_; }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  SqlStmt* active = nullptr;

private:
  bool hasHost_ = false;
  std::string host_, database_, user_, password_;
  std::unique_ptr<SqlStmt> own_;
};

// The column type code of results headers for a kind.
int SqlColumnTypeCode(SqlKind kind);
// The kind of a MySQL field type; TEXT columns (a blob type with a character set
// other than binary) are texts.
SqlKind SqlKindOfField(int type, unsigned charset);
// The kind of a type name of SHOW COLUMNS (cut at its first "(").
SqlKind SqlKindOfTypeName(const std::string& name);
