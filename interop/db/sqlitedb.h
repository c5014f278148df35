// A thin owner of an SQLite connection and its prepared statements, turning
// every failure into EZOPExchangeError with SQLite's own message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Zop_interop {

class TSqliteStatement;

class TSqliteDatabase {
 public:
  enum class TMode { ReadOnly, Create };
  // `what` names the file in messages ("GeoPackage \"x.gpkg\"").
  TSqliteDatabase(const std::string& fileName, TMode mode, std::string what);
  ~TSqliteDatabase();
  TSqliteDatabase(const TSqliteDatabase&) = delete;
  TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

  // Runs one or more statements without results.
  void Exec(const std::string& sql);
  bool TableExists(const std::string& name);
  // The value of a pragma that yields one integer (application_id, ...).
  int64_t PragmaInteger(const char* name);
  // The names of the columns of a table, in order.
  std::vector<std::string> ColumnNames(const std::string& table);
  void Close();  // reports a failure to finish the file

  [[noreturn]] void Fail(const std::string& doing) const;
  sqlite3* Handle() const { return db_; }
  const std::string& What() const { return what_; }

 private:
  sqlite3* db_ = nullptr;
  std::string what_;
};

class TSqliteStatement {
 public:
  TSqliteStatement(TSqliteDatabase& db, const std::string& sql);
  ~TSqliteStatement();
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;

  // Parameters are numbered from 1.
  void BindNull(int i);
  void Bind(int i, int64_t v);
  void Bind(int i, double v);
  void Bind(int i, std::string_view text);
  void BindBlob(int i, const void* data, size_t size);
  // Runs an insert or update to its end and resets the statement.
  void Run();
  // Steps a query: true while a row is there.
  bool Step();

  // Columns are numbered from 0.
  bool IsNull(int c) const;
  bool IsNumber(int c) const;
  int64_t Integer(int c) const;
  double Real(int c) const;
  std::string Text(int c) const;
  // The bytes of a BLOB (or text) column; valid until the next step.
  const uint8_t* Blob(int c, size_t& size) const;

 private:
  TSqliteDatabase& db_;
  sqlite3_stmt* st_ = nullptr;
};

// An identifier in double quotes, quotes inside doubled.
std::string QuotedIdentifier(std::string_view name);

}  // namespace Zop_interop
