// A database survives its writer being killed at any point.
//
// Each round forks a writer process that runs a batch of adds, replaces,
// deletes and a GarbageCollection on a small database and tells the parent
// through a pipe what it starts and what has returned. The parent kills the
// writer with SIGKILL (at a random moment of the batch, inside the
// GarbageCollection, or inside the deferred saving of the indexes of a
// LazyWrite batch) and then opens the database itself:
//  - opening succeeds;
//  - every item whose add returned and that was not being deleted is there,
//    with the content of the last replacement that returned (or of the one
//    in progress), its polygon or BLOB intact;
//  - nothing appears that the writer did not write;
//  - the consistency check reports the state the crash left (counted);
//  - after RecalcIndexes every index agrees with the records, the
//    consistency check finds nothing on disk, and (every fifth round) the
//    independent reader check_geodb.py accepts the files.
//
// A killed process leaves everything it had written in the page cache, so
// this is the crash of a program, not the loss of power.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "geodb/consistency.h"
#include "geodb/geodb.h"
#include "writer_model.h"

namespace {

namespace fs = std::filesystem;
using namespace Zop_geodb;
using namespace geodb_crash;

// One round's scratch directory, removed afterwards.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : path_(fs::path(ZOP_BINARY_DIR) / "geodb_crash_tmp" / (std::to_string(getpid()) + "_" + name)) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string Base() const { return (path_ / "crash").string(); }

 private:
  fs::path path_;
};

// When the writer dies: never, `delay` after its start, or `delay` after it
// announced the start of a step ('g' GarbageCollection, 's' the deferred
// saving of the indexes).
struct KillPlan {
  enum { Never, AtRandomTime, InsideStep } when = Never;
  char step = 0;
  std::chrono::microseconds delay{0};
};

struct RoundResult {
  std::vector<Event> events;
  bool killed = false;
  std::chrono::microseconds batchTime{0};  // only when the writer finished
  std::map<char, std::chrono::microseconds> stepTime;  // 'g', 's': how long the step took
};

// Forks a writer on the database `base` and kills it as `kill` says.
RoundResult RunWriter(const std::string& base, const BatchPlan& plan, const KillPlan& kill) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(fds[0]);
    _exit(RunBatch(base, plan, fds[1]));
  }
  close(fds[1]);
  RoundResult result;
  EventReader reader(fds[0]);
  if (kill.when == KillPlan::InsideStep) {
    while (auto e = reader.Next()) {
      result.events.push_back(*e);
      if (e->op == kill.step) break;
    }
  }
  if (kill.when != KillPlan::Never) {
    std::this_thread::sleep_for(kill.delay);
    ::kill(pid, SIGKILL);
  }
  while (auto e = reader.Next()) result.events.push_back(*e);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
    result.killed = true;
  } else {
    result.killed = false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::ostringstream text;
      text << "writer failed on its own (status " << status << ")";
      for (const Event& e : result.events)
        if (e.op == 'X') text << ": " << ErrorText(e);
      throw std::runtime_error(text.str());
    }
    result.batchTime = std::chrono::duration_cast<std::chrono::microseconds>(end - start);
  }
  for (const Event& e : result.events)
    if (e.op == 'G' || e.op == 'S') result.stepTime[static_cast<char>(e.op - 'A' + 'a')] = std::chrono::microseconds(e.serial);
  return result;
}

// Every index of `db` holds each entry once, with the key of its record,
// in ascending order; the findings as text, empty when none.
std::vector<std::string> IndexDisagreements(const TGeoDB& db) {
  std::vector<std::string> out;
  const int32_t n = db.NumEntries();
  auto check = [&](const char* what, auto entry, auto field) {
    std::vector<bool> seen(static_cast<size_t>(n) + 1, false);
    double previous = -1e300;
    for (int32_t k = 1; k <= n; ++k) {
      const auto e = entry(k);
      const double key = static_cast<double>(e.first);
      if (e.second < 1 || e.second > n) {
        out.push_back(std::string(what) + ": entry " + std::to_string(k) + " names entry " +
                      std::to_string(e.second));
        continue;
      }
      if (seen[static_cast<size_t>(e.second)])
        out.push_back(std::string(what) + ": entry " + std::to_string(e.second) + " named twice");
      seen[static_cast<size_t>(e.second)] = true;
      if (key != static_cast<double>(field(db.GetSumdata(e.second))))
        out.push_back(std::string(what) + ": key of position " + std::to_string(k) + " differs from its record");
      if (key < previous) out.push_back(std::string(what) + ": position " + std::to_string(k) + " out of order");
      previous = key;
    }
  };
  check("ItemId index", [&](int32_t k) { auto e = db.GetIxItemID(k); return std::make_pair(e.ItemID, e.index); },
        [](const TgdbData& d) { return d.ItemId; });
  check("LatLow index", [&](int32_t k) { auto e = db.GetIxLatLow(k); return std::make_pair(e.LLValue, e.index); },
        [](const TgdbData& d) { return d.LatLow; });
  check("LatHigh index", [&](int32_t k) { auto e = db.GetIxLatHigh(k); return std::make_pair(e.LLValue, e.index); },
        [](const TgdbData& d) { return d.LatHigh; });
  check("LongLow index", [&](int32_t k) { auto e = db.GetIxLongLow(k); return std::make_pair(e.LLValue, e.index); },
        [](const TgdbData& d) { return d.LongLow; });
  check("LongHigh index",
        [&](int32_t k) { auto e = db.GetIxLongHigh(k); return std::make_pair(e.LLValue, e.index); },
        [](const TgdbData& d) { return d.LongHigh; });
  return out;
}

// What the parent knows an item may look like after the crash.
struct Expectation {
  std::set<int32_t> serials;  // contents the record may hold
  bool mayBeGone = false;     // a deletion had started
  bool mustBeGone = false;    // a deletion had returned
};

struct Model {
  std::map<int32_t, Expectation> items;   // by ItemId
  std::optional<int32_t> addInFlight;     // serial of an add that had started but not returned
};

Model ReplayEvents(const std::vector<Event>& baseItems, const std::vector<Event>& events) {
  Model m;
  for (const Event& e : baseItems) m.items[e.id].serials = {e.serial};
  for (const Event& e : events) {
    switch (e.op) {
      case 'a': m.addInFlight = e.serial; break;
      case 'A': m.items[e.id].serials = {e.serial}; m.addInFlight.reset(); break;
      case 'r': m.items[e.id].serials.insert(e.serial); break;
      case 'R': m.items[e.id].serials = {e.serial}; break;
      case 'd': m.items[e.id].mayBeGone = true; break;
      case 'D': m.items[e.id].mustBeGone = true; break;
      default: break;
    }
  }
  return m;
}

// Compares the recovered database with what the writer reported.
void CheckAgainstModel(TGeoDB& db, const Model& m, const std::string& round) {
  SCOPED_TRACE(round);
  std::set<int32_t> present;
  for (int32_t entry = 1; entry <= db.NumEntries(); ++entry) {
    const TgdbData rec = db.GetSumdata(entry);
    EXPECT_TRUE(present.insert(rec.ItemId).second) << "ItemId " << rec.ItemId << " twice";
    const auto it = m.items.find(rec.ItemId);
    if (it == m.items.end()) {
      EXPECT_TRUE(m.addInFlight.has_value() && rec.Tag == *m.addInFlight)
          << "record of ItemId " << rec.ItemId << " (serial " << rec.Tag << ") was never added";
    } else {
      EXPECT_FALSE(it->second.mustBeGone) << "ItemId " << rec.ItemId << " was deleted but is back";
      EXPECT_TRUE(it->second.serials.count(rec.Tag))
          << "ItemId " << rec.ItemId << " holds serial " << rec.Tag << ", which it never had last";
    }
    const std::string problem = ContentProblem(db, entry);
    EXPECT_TRUE(problem.empty()) << "entry " << entry << " (ItemId " << rec.ItemId << "): " << problem;
  }
  for (const auto& [id, exp] : m.items) {
    if (exp.mayBeGone) continue;
    EXPECT_TRUE(present.count(id)) << "ItemId " << id << " was added (add returned) but is lost";
    if (present.count(id)) {
      EXPECT_GT(db.SearchForItemID(id), 0) << "ItemId " << id << " not found by its index";
    }
  }
}

// The exit status of the independent reader (check_geodb.py --strict) on
// the database; -1 when Python is not at hand.
int RunIndependentReader(const std::string& base) {
  static const bool havePython = std::system("python3 -c pass > /dev/null 2>&1") == 0;
  if (!havePython) return -1;
  const std::string command = "python3 \"" ZOP_SOURCE_DIR "/tests/geodb_files/check_geodb.py\" --strict --quiet \"" +
                              base + "\"";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// What a round found before it repaired.
struct Recovery {
  size_t findings = 0;  // of the consistency check of the files as the crash left them
  size_t repairs = 0;   // made by the opening
};

std::string FirstOf(const std::vector<std::string>& lines) { return lines.empty() ? "" : lines.front(); }

// Opens the database after the crash, checks, repairs and checks again.
Recovery RecoverAndCheck(const std::string& base, const Model& m, const std::string& round) {
  SCOPED_TRACE(round);
  Recovery found;
  EXPECT_NO_THROW(found.findings = CheckGeoDBConsistency(base).size());
  {
    TGeoDB db;
    EXPECT_NO_THROW(db.SetDBName(base)) << "the database does not open after the crash";
    if (!db.IsOpen()) return found;
    found.repairs = db.OpenRepairs().size();
    CheckAgainstModel(db, m, round);
    EXPECT_NO_THROW(db.RecalcIndexes());
    const auto disagreements = IndexDisagreements(db);
    EXPECT_TRUE(disagreements.empty()) << "after RecalcIndexes: " << FirstOf(disagreements);
  }
  const auto findings = CheckGeoDBConsistency(base);
  EXPECT_TRUE(findings.empty()) << "files after RecalcIndexes: " << FirstOf(findings);
  // What RecalcIndexes saved reads back as it was, and the database takes
  // new items.
  {
    TGeoDB db;
    db.SetDBName(base);
    EXPECT_TRUE(db.OpenRepairs().empty()) << "reopened after RecalcIndexes: " << FirstOf(db.OpenRepairs());
    CheckAgainstModel(db, m, round + " (reopened)");
    const int32_t before = db.NumEntries();
    EXPECT_EQ(db.AddTown("after the crash", 46000.0, 0, TSCoords{1.0f, 2.0f}, 0.0f, 0, -1), before + 1);
    const auto disagreements = IndexDisagreements(db);
    EXPECT_TRUE(disagreements.empty()) << "after a new add: " << FirstOf(disagreements);
  }
  EXPECT_TRUE(CheckGeoDBConsistency(base).empty()) << "files after a new add: " << FirstOf(CheckGeoDBConsistency(base));
  return found;
}

TEST(GeoDBCrash, KilledWriterLeavesARecoverableDatabase) {
  using namespace std::chrono;
  // A full batch without a kill tells how long a batch and its steps take
  // here, so kills can be spread over the whole of them.
  microseconds batchTime{0};
  std::map<char, microseconds> stepTime;
  for (bool lazy : {false, true}) {
    ScratchDir dir(lazy ? "calibrate_lazy" : "calibrate");
    const std::vector<Event> base = WriteBaseDatabase(dir.Base());
    const RoundResult r = RunWriter(dir.Base(), BatchPlan{1, lazy}, KillPlan{});
    ASSERT_FALSE(r.killed);
    ASSERT_TRUE(!r.events.empty() && r.events.back().op == 'E') << "the writer did not finish its batch";
    batchTime = std::max(batchTime, r.batchTime);
    for (const auto& [step, t] : r.stepTime) stepTime[step] = std::max(stepTime[step], t);
    RecoverAndCheck(dir.Base(), ReplayEvents(base, r.events), lazy ? "calibration, lazy" : "calibration");
  }
  ASSERT_GT(batchTime.count(), 0);
  std::printf("a batch takes %lld us, a collection %lld us, the deferred index save %lld us\n",
              static_cast<long long>(batchTime.count()), static_cast<long long>(stepTime['g'].count()),
              static_cast<long long>(stepTime['s'].count()));

  // Rounds until the budget is spent (at least kMinRounds). Of every four:
  // a kill at a random time and one inside GarbageCollection, both with
  // and without LazyWrite; every other lazy round aims at the deferred save
  // of the indexes instead of the collection.
  constexpr int kMinRounds = 40, kMaxRounds = 400;
  const auto budget = seconds(14);
  const auto started = steady_clock::now();
  std::mt19937 rng(12345);
  int rounds = 0, killedBeforeEnd = 0, roundsWithFindings = 0, roundsWithRepairs = 0;
  std::map<char, int> killedInStep;
  int readerRuns = 0;
  for (; rounds < kMaxRounds && (rounds < kMinRounds || steady_clock::now() - started < budget); ++rounds) {
    const bool lazy = rounds % 4 >= 2;
    KillPlan kill;
    kill.when = rounds % 2 ? KillPlan::InsideStep : KillPlan::AtRandomTime;
    kill.step = lazy && rounds % 8 == 7 ? 's' : 'g';
    const auto span = kill.when == KillPlan::AtRandomTime ? batchTime : stepTime[kill.step] + microseconds(200);
    kill.delay = microseconds{std::uniform_int_distribution<int64_t>(0, span.count())(rng)};
    const std::string name = "round " + std::to_string(rounds) + (lazy ? " lazy" : "") + " kill " +
                             (kill.when == KillPlan::AtRandomTime ? std::string("after ")
                              : kill.step == 'g'                  ? std::string("in the collection after ")
                                                                  : std::string("in the index save after ")) +
                             std::to_string(kill.delay.count()) + " us";
    ScratchDir dir("round" + std::to_string(rounds));
    const std::vector<Event> base = WriteBaseDatabase(dir.Base());
    RoundResult r;
    BatchPlan plan{static_cast<uint32_t>(rounds + 2), lazy};
    if (kill.when == KillPlan::InsideStep && kill.step == 'g' && rounds % 3 == 0) {
      // Every third collection round the writer kills itself at one of the
      // collection's progress reports (about one per record, then the
      // renames), so some kills surely land inside it.
      plan.selfKillAtCollectionReport = std::uniform_int_distribution<int32_t>(0, 60)(rng);
      kill.when = KillPlan::Never;
    }
    ASSERT_NO_THROW(r = RunWriter(dir.Base(), plan, kill)) << name;
    const bool finished = !r.events.empty() && r.events.back().op == 'E';
    killedBeforeEnd += !finished;
    char openStep = 0;  // the step that had started and not returned
    for (const Event& e : r.events) {
      if (e.op == 'g' || e.op == 's') openStep = e.op;
      if (e.op == 'G' || e.op == 'S') openStep = 0;
    }
    if (openStep && !finished) ++killedInStep[openStep];
    const Recovery found = RecoverAndCheck(dir.Base(), ReplayEvents(base, r.events), name);
    roundsWithFindings += found.findings > 0;
    roundsWithRepairs += found.repairs > 0;
    if (rounds % 5 == 0) {
      const int status = RunIndependentReader(dir.Base());
      if (status >= 0) {
        EXPECT_EQ(status, 0) << name << ": the independent reader rejects the recovered database";
      }
      readerRuns += status >= 0;
    }
    if (HasFailure()) break;  // the first failing round tells the story
  }
  std::printf("%d rounds: %d killed before the end of the batch, %d inside GarbageCollection, %d inside the "
              "deferred index save; the check found faults after %d, the opening repaired after %d\n",
              rounds, killedBeforeEnd, killedInStep['g'], killedInStep['s'], roundsWithFindings, roundsWithRepairs);
  std::printf("the independent reader examined %d recovered databases\n", readerRuns);
  // Kills are timed by one batch measured up front; on a loaded machine
  // later batches run slower or faster than that one, so the share that
  // lands inside varies around a half: a quarter is the floor.
  EXPECT_GT(killedBeforeEnd, rounds / 4) << "kills should land inside the batch";
  EXPECT_GT(killedInStep['g'], 0) << "some kills should land inside GarbageCollection";
}

}  // namespace
