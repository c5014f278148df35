// The packed R*Tree is one SQLite's rtree module accepts: its own check
// finds nothing, and window queries through it give what a scan gives.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <random>

#include "interop/db/rtreebulk.h"
#include "interop/db/sqlitedb.h"
#include "tests/common/tempdir.h"

using namespace Zop_interop;

namespace {

std::string One(TSqliteDatabase& db, const std::string& sql) {
  TSqliteStatement st(db, sql);
  return st.Step() ? st.Text(0) : std::string();
}

TEST(RTreeBulk, PackedTreesPassSqlitesCheckAndAnswerLikeAScan) {
  zop_test::TempDir dir;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(-180, 180), y(-90, 90), size(0, 2);
  // Sizes around the node capacity (167 cells in a 4096-byte page): a
  // root leaf, two levels, three levels.
  for (const size_t n : {size_t{1}, size_t{167}, size_t{168}, size_t{5000}, size_t{40000}}) {
    SCOPED_TRACE(n);
    const std::string file = dir.File("t" + std::to_string(n) + ".sqlite");
    TSqliteDatabase db(file, TSqliteDatabase::TMode::Create, "test");
    db.Exec("CREATE TABLE boxes (id INTEGER PRIMARY KEY, minx, maxx, miny, maxy);"
            "CREATE VIRTUAL TABLE idx USING rtree(id, minx, maxx, miny, maxy); BEGIN");
    std::vector<TRTreeEntry> entries;
    {
      TSqliteStatement put(db, "INSERT INTO boxes VALUES (?1, ?2, ?3, ?4, ?5)");
      for (size_t i = 0; i < n; ++i) {
        const float x0 = x(rng), y0 = y(rng), w = size(rng), h = i % 3 == 0 ? 0 : size(rng);  // points too
        entries.push_back({static_cast<int64_t>(i * 3 + 1), x0, x0 + w, y0, y0 + h});
        put.Bind(1, entries.back().Id);
        put.Bind(2, double{x0});
        put.Bind(3, double{x0 + w});
        put.Bind(4, double{y0});
        put.Bind(5, double{y0 + h});
        put.Run();
      }
    }
    BulkLoadRTree(db, "idx", entries);
    db.Exec("COMMIT");
    EXPECT_EQ(One(db, "SELECT rtreecheck('idx')"), "ok");
    EXPECT_EQ(One(db, "SELECT count(*) FROM idx"), std::to_string(n));
    for (int q = 0; q < 20; ++q) {
      const float qx = x(rng), qy = y(rng), qw = size(rng) * 20, qh = size(rng) * 10;
      const std::string where = "minx <= " + std::to_string(qx + qw) + " AND maxx >= " + std::to_string(qx) +
                                " AND miny <= " + std::to_string(qy + qh) + " AND maxy >= " + std::to_string(qy);
      EXPECT_EQ(One(db, "SELECT group_concat(id) FROM (SELECT id FROM idx WHERE " + where + " ORDER BY id)"),
                One(db, "SELECT group_concat(id) FROM (SELECT id FROM boxes WHERE " + where + " ORDER BY id)"))
          << where;
    }
    // The tree stays a working R*Tree: rows added and deleted afterwards.
    db.Exec("INSERT INTO idx VALUES (2, 0, 1, 0, 1); DELETE FROM idx WHERE id = 1");
    EXPECT_EQ(One(db, "SELECT rtreecheck('idx')"), "ok");
    EXPECT_EQ(One(db, "SELECT count(*) FROM idx"), std::to_string(n));
  }
}

}  // namespace
