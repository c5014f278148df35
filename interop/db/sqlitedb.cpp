// SQLite connections and statements.
#include "interop/db/sqlitedb.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "interop/db/dbexchange.h"

namespace Zop_interop {

// ReadOnly opens the file without write access; Create opens it for reading and writing and
// creates it if it is missing. NOMUTEX leaves the connection without SQLite's own locking, so it
// must be used from one thread at a time.
TSqliteDatabase::TSqliteDatabase(const std::string& fileName, TMode mode, std::string what) : what_(std::move(what)) {
  const int flags = mode == TMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(fileName.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // A failed open can still return a handle, which carries the message and must be closed; a
    // null handle means the allocation failed.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw EZOPExchangeError("cannot open " + what_ + ": " + message);
  }
  sqlite3_extended_result_codes(db_, 1);
}

// sqlite3_close_v2 accepts null and defers the close until any statements still open are
// finalized.
TSqliteDatabase::~TSqliteDatabase() { sqlite3_close_v2(db_); }

void TSqliteDatabase::Close() {
  // sqlite3_close fails while statements remain open. Fail then throws before db_ is cleared, so
  // the destructor closes the handle later.
  if (db_ && sqlite3_close(db_) != SQLITE_OK) Fail("closing");
  db_ = nullptr;
}

void TSqliteDatabase::Fail(const std::string& doing) const {
  // When the progress handler interrupted the statement, SQLite's own message would only report an
  // interruption, so the message states the budget instead.
  if (stepsExhausted_)
    throw EZOPExchangeError(what_ + ": " + doing + ": the file asks for more work than its size can need");
  throw EZOPExchangeError(what_ + ": " + doing + ": " + (db_ ? sqlite3_errmsg(db_) : "closed"));
}

namespace {
constexpr int kStepsPerCall = 1000;  // virtual machine instructions between two calls of the handler
}

// Worked example: a 10 MiB file gives a bound of 11 MiB. That bound caps each text or BLOB at 11
// MiB, the fetch budget at 88 MiB, and the handler calls at 64 × 11534336 / 1000 = 738197.
void TSqliteDatabase::LimitReading(int64_t fileSize) {
  const int64_t bound = std::max<int64_t>(fileSize, 0) + kLimitedSlack;
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, static_cast<int>(std::min<int64_t>(bound, INT32_MAX)));
  // Functions that the file's schema names run only where they cannot
  // change anything.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // Defensive mode turns off features through which SQL could corrupt the database file.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  limited_ = true;
  fetchLeft_ = kLimitedFetchPerByte * bound;
  stepCallsLeft_ = kLimitedStepsPerByte * bound / kStepsPerCall;
  stepsExhausted_ = false;
  // From here on, every statement is interrupted once the handler has been called stepCallsLeft_
  // times.
  sqlite3_progress_handler(db_, kStepsPerCall, &TSqliteDatabase::CountSteps, this);
}

// A nonzero return makes sqlite3_step fail with an interrupt. stepsExhausted_ stays set until the
// next LimitReading, so every later failure reports the exhausted budget.
int TSqliteDatabase::CountSteps(void* self) {
  auto* db = static_cast<TSqliteDatabase*>(self);
  if (--db->stepCallsLeft_ >= 0) return 0;
  db->stepsExhausted_ = true;
  return 1;  // interrupts the statement
}

// Counts nothing until LimitReading has run. After that it throws as soon as the total charged
// exceeds the budget.
void TSqliteDatabase::Charge(int64_t bytes) {
  if (!limited_) return;
  fetchLeft_ -= bytes;
  if (fetchLeft_ < 0)
    throw EZOPExchangeError(what_ + ": reading: the file yields more rows and values than its size can hold");
}

void TSqliteDatabase::Exec(const std::string& sql) {
  char* message = nullptr;
  // sqlite3_exec allocates its message, so the text is copied before the message is freed; without
  // that message the connection's last error is used.
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw EZOPExchangeError(what_ + ": " + text);
  }
}

std::string TSqliteDatabase::SchemaType(const std::string& name) {
  TSqliteStatement st(*this,
                      "SELECT type FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE");
  st.Bind(1, name);
  // Only the first matching row is read; no row gives the empty string.
  return st.Step() ? st.Text(0) : std::string();
}

int64_t TSqliteDatabase::PragmaInteger(const char* name) {
  TSqliteStatement st(*this, std::string("PRAGMA ") + name);
  return st.Step() ? st.Integer(0) : 0;
}

std::vector<std::string> TSqliteDatabase::ColumnNames(const std::string& table) {
  TSqliteStatement st(*this, "PRAGMA table_info(" + QuotedIdentifier(table) + ")");
  std::vector<std::string> names;
  while (st.Step()) names.push_back(st.Text(1));
  return names;
}

std::vector<std::string> TSqliteDatabase::ComputedColumns(const std::string& table) {
  TSqliteStatement st(*this, "PRAGMA table_xinfo(" + QuotedIdentifier(table) + ")");
  std::vector<std::string> names;
  while (st.Step())
    if (st.Integer(6) == 2) names.push_back(st.Text(1));
  return names;
}

TSqliteStatement::TSqliteStatement(TSqliteDatabase& db, const std::string& sql) : db_(db) {
  // On failure the message quotes at most the first 60 characters of the SQL.
  if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), static_cast<int>(sql.size()), &st_, nullptr) != SQLITE_OK)
    db.Fail("preparing \"" + sql.substr(0, 60) + "\"");
}

TSqliteStatement::~TSqliteStatement() { sqlite3_finalize(st_); }

void TSqliteStatement::BindNull(int i) { sqlite3_bind_null(st_, i); }
void TSqliteStatement::Bind(int i, int64_t v) { sqlite3_bind_int64(st_, i, v); }
void TSqliteStatement::Bind(int i, double v) { sqlite3_bind_double(st_, i, v); }
void TSqliteStatement::Bind(int i, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may point into a temporary.
  sqlite3_bind_text64(st_, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
void TSqliteStatement::BindBlob(int i, const void* data, size_t size) {
  // A zero-length BLOB, not NULL, for empty content.
  if (size == 0) sqlite3_bind_zeroblob(st_, i, 0);
  else sqlite3_bind_blob64(st_, i, data, size, SQLITE_TRANSIENT);
}

// The reset comes straight after the step, even on failure, so the statement can run again;
// bindings survive a reset, which lets callers rebind only the parameters that change.
void TSqliteStatement::Run() {
  const int rc = sqlite3_step(st_);
  sqlite3_reset(st_);
  if (rc != SQLITE_DONE) db_.Fail("writing");
}

// Each row costs kLimitedRowCost bytes of a limited reading's budget, whether or not any column is
// fetched.
bool TSqliteStatement::Step() {
  const int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) {
    db_.Charge(TSqliteDatabase::kLimitedRowCost);
    return true;
  }
  if (rc == SQLITE_DONE) return false;
  // Fail never returns, so no value is needed after it.
  db_.Fail("reading");
}

bool TSqliteStatement::IsNull(int c) const { return sqlite3_column_type(st_, c) == SQLITE_NULL; }
bool TSqliteStatement::IsNumber(int c) const {
  const int t = sqlite3_column_type(st_, c);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}
int64_t TSqliteStatement::Integer(int c) const { return sqlite3_column_int64(st_, c); }
double TSqliteStatement::Real(int c) const { return sqlite3_column_double(st_, c); }
// Charges before copying, so an over-budget value throws before the copy is made. The byte count
// is taken after sqlite3_column_text, which gives the length of the UTF-8 text. A NULL column
// yields "".
std::string TSqliteStatement::Text(int c) const {
  const auto* p = sqlite3_column_text(st_, c);
  db_.Charge(sqlite3_column_bytes(st_, c));
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st_, c)))
           : std::string();
}
const uint8_t* TSqliteStatement::Blob(int c, size_t& size) const {
  const void* p = sqlite3_column_blob(st_, c);
  // The pointer belongs to the statement; the bytes are charged to the budget as they are fetched.
  size = static_cast<size_t>(sqlite3_column_bytes(st_, c));
  db_.Charge(static_cast<int64_t>(size));
  return static_cast<const uint8_t*>(p);
}

// Worked example: a"b becomes "a""b".
std::string QuotedIdentifier(std::string_view name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace Zop_interop
