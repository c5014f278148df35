// The bounds of a limited reading: whatever SQL a file brings along, its
// reading ends in time and memory in proportion to the file's size.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "interop/db/dbexchange.h"
#include "interop/db/sqlitedb.h"
#include "tests/common/tempdir.h"

using namespace Zop_interop;

namespace {

// Steps through the query to its end; the message of its failure, or "".
std::string Failure(TSqliteDatabase& db, const std::string& sql) {
  // Column 0 of every row is fetched as a blob, so each row's value is produced and not only
  // stepped past. Any EZOPExchangeError from preparing, stepping or fetching becomes its message;
  // other exceptions pass through and fail the test.
  try {
    TSqliteStatement st(db, sql);
    while (st.Step()) {
      size_t size = 0;
      st.Blob(0, size);
    }
    return "";
  } catch (const EZOPExchangeError& e) {
    return e.what();
  }
}

TEST(SqliteLimits, ReadingEndsInProportionToTheFileSize) {
  zop_test::TempDir dir;
  const std::string file = dir.File("small.sqlite");
  {
    TSqliteDatabase db(file, TSqliteDatabase::TMode::Create, "small");
    db.Exec("CREATE TABLE t(v); INSERT INTO t VALUES (x'00'), ('two')");
    db.Close();
  }
  const int64_t size = static_cast<int64_t>(std::filesystem::file_size(file));
  // The ceiling is the file size plus the slack. A zeroblob of bound/2 bytes fits and must pass
  // once, while one of bound + 1 bytes must be refused as too big.
  const int64_t bound = size + TSqliteDatabase::kLimitedSlack;
  // A recursive CTE with no stop condition: every query built on it would run forever unless the
  // limits cut it off.
  const std::string endless = "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) ";
  struct TCase {
    std::string sql, failure;
  };
  const TCase cases[] = {
      {"SELECT v FROM t", ""},
      {"SELECT zeroblob(" + std::to_string(bound / 2) + ")", ""},
      {endless + "SELECT count(*) FROM r", "small: reading: the file asks for more work than its size can need"},
      {endless + "SELECT i FROM r", "small: reading: the file yields more rows and values than its size can hold"},
      {endless + "SELECT zeroblob(" + std::to_string(bound / 2) + ") FROM r",
       "small: reading: the file yields more rows and values than its size can hold"},
      {"SELECT zeroblob(" + std::to_string(bound + 1) + ")", "small: reading: string or blob too big"},
  };
  for (const TCase& c : cases) {
    // Each case opens a fresh read-only handle and limits it to the file's byte size, so no case
    // depends on what an earlier case used up.
    TSqliteDatabase db(file, TSqliteDatabase::TMode::ReadOnly, "small");
    db.LimitReading(size);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Failure(db, c.sql), c.failure) << c.sql;
    // The time ceiling checks that the endless queries are stopped in bounded time, not only that
    // they fail in the end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.sql;
  }
}

}  // namespace
