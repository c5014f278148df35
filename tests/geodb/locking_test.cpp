// An open database is locked against other processes and other components:
// one writer or any number of readers, a bounded wait for the others, and
// a lock that dies with its process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "db_fixture.h"
#include "geodb/consistency.h"
#include "geodb/geodb.h"

namespace {

using namespace Zop_geodb;
using geodb_test::DbTest;
using Clock = std::chrono::steady_clock;

// Runs body in a child process, which ends with status 0 when body returns
// true, 1 when it returns false and 2 when it throws.
pid_t Spawn(const std::function<bool()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 2;
    try {
      status = body() ? 0 : 1;
    } catch (...) {
    }
    ::_exit(status);
  }
  return pid;
}

// The exit status of a child, or 128 + the signal that ended it.
int Reap(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A child's word to its parent that it holds the database now.
class Ready {
 public:
  Ready() { EXPECT_EQ(::pipe(fds_), 0); }
  ~Ready() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  void Tell() { (void)!::write(fds_[1], "x", 1); }
  bool Await() {
    char c;
    return ::read(fds_[0], &c, 1) == 1;
  }

 private:
  int fds_[2] = {-1, -1};
};

template <class... Numbers>
std::string ItemName(const char* format, Numbers... numbers) {
  char name[32];
  std::snprintf(name, sizeof name, format, numbers...);
  return name;
}

void OpenAs(TGeoDB& db, const std::string& name, const std::string& base, bool readOnly, double waitSeconds) {
  db.SetName(name);
  db.SetReadOnly(readOnly);
  db.SetLockWaitSeconds(waitSeconds);
  db.SetDBName(base);
}

// The message of an opening that waited in vain, or "" when it opened.
std::string InUseMessage(const std::string& base, bool readOnly, double waitSeconds) {
  TGeoDB db;
  try {
    OpenAs(db, "Second", base, readOnly, waitSeconds);
  } catch (const EZOPGeoDBInUse& e) {
    EXPECT_FALSE(db.IsOpen());
    return e.what();
  }
  return "";
}

using LockingTest = DbTest;

// The report's case: four processes adding at once, each add its own
// opening (as the tool's are), on a database that none of them had to find
// created: every item is stored once, under its own ItemId.
TEST_F(LockingTest, ConcurrentWritersStoreEveryItemUnderItsOwnItemId) {
  constexpr int kProcesses = 4, kItems = 50;
  std::vector<pid_t> writers;
  for (int p = 0; p < kProcesses; ++p) {
    writers.push_back(Spawn([&, p] {
      for (int i = 0; i < kItems; ++i) {
        TGeoDB db;
        OpenAs(db, "Writer", base_, false, 60);
        const std::string name = ItemName("P%d-%d", p, i);
        // Every fifth item a lake, so that the data file grows too.
        const int32_t entry =
            i % 5 == 0 ? db.AddLake(name, geodb_test::Points({{46, 7}, {46.5F, 7.5F}, {46, 8}}), 0, 0, 0, 0, 0, 0, 0, 0, 0)
                       : geodb_test::AddTownAt(db, name, 46.0F + static_cast<float>(p), 7.0F + static_cast<float>(i) / 10);
        if (entry < 1) return false;
      }
      return true;
    }));
  }
  for (pid_t pid : writers) EXPECT_EQ(Reap(pid), 0);

  TGeoDB db;
  OpenAs(db, "GeoDB1", base_, true, 0);
  EXPECT_TRUE(db.OpenRepairs().empty()) << db.OpenRepairs().front();
  ASSERT_EQ(db.NumEntries(), kProcesses * kItems);
  std::set<int32_t> ids;
  std::set<std::string> names;
  for (int32_t e = 1; e <= db.NumEntries(); ++e) {
    const TgdbData rec = db.GetSumdata(e);
    ids.insert(rec.ItemId);
    names.insert(rec.Name.Str());
    if (rec.ItemKind == gitLake) {
      TgdbPolygon points;
      ASSERT_TRUE(db.RetrievePolygon(e, points));
      EXPECT_EQ(points.size(), 3U) << rec.Name.Str();
    }
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kProcesses * kItems));
  EXPECT_EQ(*ids.rbegin(), kProcesses * kItems);
  EXPECT_EQ(names.size(), static_cast<size_t>(kProcesses * kItems));
  EXPECT_EQ(db.SystemData().HighestID, kProcesses * kItems);
  EXPECT_EQ(CheckGeoDBConsistency(base_), std::vector<std::string>{});
}

// Readers opening over and over while a writer adds never meet a half
// written item: the index files agree with the records at every opening
// (no repair), and the count only grows.
TEST_F(LockingTest, ReadersDuringWritesSeeWholeStates) {
  constexpr int kItems = 80;
  {
    TGeoDB db;
    OpenAs(db, "GeoDB1", base_, false, 0);
  }
  const pid_t writer = Spawn([&] {
    for (int i = 0; i < kItems; ++i) {
      TGeoDB db;
      OpenAs(db, "Writer", base_, false, 60);
      if (geodb_test::AddTownAt(db, ItemName("T%d", i), 46, 7.0F + static_cast<float>(i) / 100) < 1) return false;
    }
    return true;
  });
  int readings = 0, status = 0;
  int32_t seen = 0;
  for (bool last = false; !last;) {
    last = ::waitpid(writer, &status, WNOHANG) == writer;  // one more reading after the writer ended
    // Readers that follow each other without a pause would keep a writer out.
    ::usleep(1000);
    TGeoDB db;
    OpenAs(db, "Reader", base_, true, 60);
    ++readings;
    ASSERT_TRUE(db.OpenRepairs().empty()) << "reading " << readings << ": " << db.OpenRepairs().front();
    ASSERT_GE(db.NumEntries(), seen);
    seen = db.NumEntries();
    for (int32_t e = 1; e <= db.NumEntries(); ++e) ASSERT_EQ(db.SearchForItemID(db.GetSumdata(e).ItemId), e);
    // The files on disk too, while this reader's shared lock keeps the writer out.
    ASSERT_EQ(CheckGeoDBConsistency(base_), std::vector<std::string>{}) << "reading " << readings;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(seen, kItems);
  EXPECT_GT(readings, 1);
}

// A writer killed while it holds the database frees it: the system drops
// the lock with the process. Until then, others wait and fail.
TEST_F(LockingTest, KilledWriterFreesTheDatabase) {
  Ready ready;
  const pid_t writer = Spawn([&]() -> bool {
    TGeoDB db;
    OpenAs(db, "Writer", base_, false, 0);
    db.SetLazyWrite(true);
    geodb_test::AddTownAt(db, "Bern", 46.948F, 7.4474F);
    ready.Tell();
    for (;;) ::pause();
  });
  ASSERT_TRUE(ready.Await());
  EXPECT_NE(InUseMessage(base_, false, 0.2), "");
  EXPECT_NE(InUseMessage(base_, true, 0), "");
  ASSERT_EQ(::kill(writer, SIGKILL), 0);
  EXPECT_EQ(Reap(writer), 128 + SIGKILL);

  TGeoDB db;
  OpenAs(db, "GeoDB1", base_, false, 0);
  EXPECT_EQ(db.NumEntries(), 1);  // its record was written; the opening rebuilt the indexes it had not saved
  EXPECT_EQ(db.GetSumdata(1).Name.Str(), "Bern");
}

// An opening that finds the database held waits up to LockWaitSeconds; when
// the holder closes within that time, the opening goes ahead.
TEST_F(LockingTest, WaitEndsWhenTheHolderCloses) {
  Ready ready;
  const pid_t holder = Spawn([&] {
    TGeoDB db;
    OpenAs(db, "Holder", base_, false, 0);
    ready.Tell();
    ::usleep(300000);
    return true;
  });
  ASSERT_TRUE(ready.Await());
  const auto start = Clock::now();
  TGeoDB db;
  EXPECT_EQ(db.LockWaitSeconds(), 10);  // the default
  OpenAs(db, "GeoDB1", base_, false, 20);
  const double waited = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_TRUE(db.IsOpen());
  EXPECT_GT(waited, 0.2);
  EXPECT_LT(waited, 5);
  EXPECT_EQ(Reap(holder), 0);
}

// The wait is bounded and the failure names the database, the component
// and what holds the database.
TEST_F(LockingTest, WaitInVainFailsNamingTheDatabase) {
  TGeoDB holder;
  OpenAs(holder, "GeoDB1", base_, false, 0);
  const auto start = Clock::now();
  EXPECT_EQ(InUseMessage(base_ + ".zopgi3", false, 0.4),
            "Component \"Second\": SetDBName: the database \"" + base_ +
                "\" is in use elsewhere (waited 0.4 s for it to be closed).");
  const double waited = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GE(waited, 0.4);
  EXPECT_LT(waited, 3);
  EXPECT_EQ(InUseMessage(base_, true, 0),
            "Component \"Second\": SetDBName: the database \"" + base_ +
                "\" is open for writing elsewhere (waited 0 s for it to be closed).");
  EXPECT_EQ(InUseMessage(base_, true, -1), InUseMessage(base_, true, 0));  // below 0: one try
}

// Two components of one process are kept apart as two processes are: only
// readers share. The one that waited in vain opens once the first closes.
TEST_F(LockingTest, TwoComponentsOfOneProcess) {
  {
    TGeoDB db;
    OpenAs(db, "GeoDB1", base_, false, 0);
    geodb_test::AddTownAt(db, "Bern", 46.948F, 7.4474F);
  }
  struct Case {
    bool firstReadOnly, secondReadOnly, shared;
  };
  for (const Case c : {Case{false, false, false}, Case{false, true, false}, Case{true, false, false},
                       Case{true, true, true}}) {
    SCOPED_TRACE(std::string(c.firstReadOnly ? "reader" : "writer") + " then " +
                 (c.secondReadOnly ? "reader" : "writer"));
    TGeoDB first, second;
    OpenAs(first, "First", base_, c.firstReadOnly, 0);
    if (c.shared) {
      OpenAs(second, "Second", base_, c.secondReadOnly, 0);
      EXPECT_EQ(second.NumEntries(), 1);
    } else {
      EXPECT_THROW(OpenAs(second, "Second", base_, c.secondReadOnly, 0.05), EZOPGeoDBInUse);
      EXPECT_FALSE(second.IsOpen());
      first.SetDBName("");
      OpenAs(second, "Second", base_, c.secondReadOnly, 0);
      EXPECT_EQ(second.NumEntries(), 1);
    }
  }
  // A component that changes its own mode, or opens its database anew, is
  // not in its own way.
  TGeoDB db;
  OpenAs(db, "GeoDB1", base_, true, 0);
  db.SetReadOnly(false);
  db.SetDBName(base_);
  EXPECT_TRUE(db.IsOpen());
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// GarbageCollection replaces the record file; the lock goes with it, so
// the database stays held. The same for the completion of an interrupted
// run at opening.
TEST_F(LockingTest, ReplacedRecordFileStaysLocked) {
  TGeoDB db;
  OpenAs(db, "GeoDB1", base_, false, 0);
  db.AddLake("Thunersee", geodb_test::Points({{46.76F, 7.62F}, {46.69F, 7.72F}, {46.66F, 7.82F}}), 0, 0, 0, 0, 0, 0,
             0, 0, 0);
  geodb_test::AddTownAt(db, "Bern", 46.948F, 7.4474F);
  db.DeleteData(1);
  const ino_t before = InodeOf(File(".zopgds"));
  db.GarbageCollection();
  ASSERT_NE(InodeOf(File(".zopgds")), before);  // replaced, not rewritten
  EXPECT_NE(InUseMessage(base_, true, 0), "");
  db.SetDBName("");
  EXPECT_EQ(InUseMessage(base_, true, 0), "");

  // A run interrupted after its commit: the record file waits as ".new".
  std::filesystem::copy_file(File(".zopgds"), File(".zopgds.new"));
  OpenAs(db, "GeoDB1", base_, false, 0);
  ASSERT_FALSE(std::filesystem::exists(File(".zopgds.new")));
  EXPECT_NE(InUseMessage(base_, true, 0), "");
  EXPECT_NE(InUseMessage(base_, false, 0), "");
}

// Read-only, with only the committed record file of an interrupted run
// left: the reader locks that file, and a writer that would complete the
// run waits for the reader.
TEST_F(LockingTest, ReaderOfTheCommittedRecordFileHoldsOffTheWriter) {
  {
    TGeoDB db;
    OpenAs(db, "GeoDB1", base_, false, 0);
    geodb_test::AddTownAt(db, "Bern", 46.948F, 7.4474F);
  }
  std::filesystem::rename(File(".zopgds"), File(".zopgds.new"));
  TGeoDB reader;
  OpenAs(reader, "Reader", base_, true, 0);
  EXPECT_EQ(reader.NumEntries(), 1);
  EXPECT_NE(InUseMessage(base_, false, 0.05), "");
  EXPECT_TRUE(std::filesystem::exists(File(".zopgds.new")));  // not completed under the reader
  reader.SetDBName("");
  TGeoDB writer;
  OpenAs(writer, "Writer", base_, false, 0);
  EXPECT_EQ(writer.NumEntries(), 1);
  EXPECT_FALSE(std::filesystem::exists(File(".zopgds.new")));
}

}  // namespace
