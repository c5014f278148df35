// The writer of the crash test and the content it writes.
//
// Every item the writer stores carries a serial number in its Tag; its name,
// kind, location, polygon or BLOB follow from that serial alone, so the
// reader can tell whether what it finds after a crash is whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geodb/geodb.h"

namespace geodb_crash {

// One message from the writer, written to the pipe in a single write (so a
// kill never leaves half of one):
//   'a' serial       an add starts          'A' id serial   the add returned
//   'r' id serial    a replace starts       'R' id serial   it returned
//   'd' id           a deletion starts      'D' id          it returned
//   'g'              GarbageCollection starts
//   'G' serial=µs    it returned, after that many microseconds
//   's', 'S'         the same for the deferred saving of the indexes
//                    (LazyWrite set back to false at the end of a lazy batch)
//   'E'              the batch is complete  'X' text        the writer failed
struct Event {
  char op = 0;
  int32_t id = 0;
  int32_t serial = 0;
  char text[52] = {};
};
static_assert(sizeof(Event) == 64);

std::string ErrorText(const Event& e);

// Reads whole events from a pipe; nullopt at its end.
class EventReader {
 public:
  explicit EventReader(int fd) : fd_(fd) {}
  std::optional<Event> Next();

 private:
  int fd_;
};

struct BatchPlan {
  uint32_t seed;
  bool lazyWrite;
  // When >= 0, the writer kills itself at this progress report of its
  // GarbageCollection (a report past the last one: never). A timed kill
  // from outside can miss a collection that takes a few milliseconds on a
  // busy machine; this one always lands inside it.
  int32_t selfKillAtCollectionReport = -1;
};

// Creates the database `base` with a dozen items of every kind (some of
// them replaced, so there is garbage to collect); returns them as 'A'
// events (id and the serial of their content).
std::vector<Event> WriteBaseDatabase(const std::string& base);

// The writer: opens `base`, runs the batch of `plan` reporting to the pipe
// `fd`; returns the process exit status (0 when the batch completed).
int RunBatch(const std::string& base, const BatchPlan& plan, int fd);

// Why entry `entry` of `db` does not hold the content its Tag (serial)
// stands for; empty when it does.
std::string ContentProblem(Zop_geodb::TGeoDB& db, int32_t entry);

}  // namespace geodb_crash
