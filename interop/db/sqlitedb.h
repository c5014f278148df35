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

  // Bounds what reading a file made elsewhere may cost, in proportion to
  // the file's size: every single text or BLOB to that size, the rows
  // stepped through (kLimitedRowCost bytes each) and the bytes of texts and
  // BLOBs fetched to kLimitedFetchPerByte times it, and the work of SQLite's
  // virtual machine to kLimitedStepsPerByte instructions a byte. Beyond a
  // bound, the statement fails with a message saying so. (A stored file of
  // n bytes holds fewer than n / 4 rows and at most n bytes of values.)
  void LimitReading(int64_t fileSize);
  static constexpr int64_t kLimitedSlack = int64_t{1} << 20;  // added to the file's size
  static constexpr int64_t kLimitedRowCost = 16;
  static constexpr int64_t kLimitedFetchPerByte = 8;
  static constexpr int64_t kLimitedStepsPerByte = 64;

  // Runs one or more statements without results.
  void Exec(const std::string& sql);
  // What the schema holds under the table name `name` (compared without
  // regard to case, as SQLite does): "table", "view", or "" for nothing.
  std::string SchemaType(const std::string& name);
  // The value of a pragma that yields one integer (application_id, ...).
  int64_t PragmaInteger(const char* name);
  // The names of the columns of a table, in order.
  std::vector<std::string> ColumnNames(const std::string& table);
  // The names of its columns that are computed whenever they are read
  // (GENERATED ... VIRTUAL) rather than stored.
  std::vector<std::string> ComputedColumns(const std::string& table);
  void Close();  // reports a failure to finish the file

  [[noreturn]] void Fail(const std::string& doing) const;
  sqlite3* Handle() const { return db_; }
  const std::string& What() const { return what_; }

 private:
  friend class TSqliteStatement;
  // Takes `bytes` of the fetch budget of a limited reading.
  void Charge(int64_t bytes);
  static int CountSteps(void* self);

  sqlite3* db_ = nullptr;
  std::string what_;
  bool limited_ = false;
  int64_t fetchLeft_ = 0;
  int64_t stepCallsLeft_ = 0;
  bool stepsExhausted_ = false;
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
