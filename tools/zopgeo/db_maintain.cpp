// zopgeo db delete, check, repair, compact.
#include <iostream>
#include <string>
#include <vector>

#include "db_common.h"
#include "geodb/consistency.h"
#include "platform/io/fileutil.h"

namespace zopgeo_tool::db {

using namespace Zop_geodb;

namespace {

// The findings of the consistency check of the files as they are on disk.
struct CheckReport {
  std::vector<std::string> findings;
  // No findings means consistent; CheckGeoDBConsistency alone decides what counts as a finding.
  bool Consistent() const { return findings.empty(); }
  std::string Summary() const {
    return Consistent() ? "consistent" : "INCONSISTENT, " + std::to_string(findings.size()) + " finding(s)";
  }
};

// Callers hold at least a shared lock while this reads the files.
CheckReport CheckDatabaseFiles(const std::string& base) { return {CheckGeoDBConsistency(base)}; }

int RunDelete(Args& args) {
  const double wait = TakeLockWait(args);
  const std::string name = TakePositional(args, "database name");
  auto db = OpenExisting(name, wait);
  // The entry is taken only after opening, because --id is looked up in the open database.
  const int32_t entry = TakeEntry(args, *db);
  RejectExtraArguments(args);
  // The record is copied before deletion so that its ItemId and name can still be printed.
  const TgdbData rec = db->GetSumdata(entry);
  const int32_t last = db->NumEntries();
  db->DeleteData(entry);
  std::cout << "deleted entry " << entry << " (ItemId " << rec.ItemId << ", \"" << rec.Name.Str() << "\")\n";
  // Deleting any entry but the last moves the last record into its place, so the message names the
  // ItemId now found at that entry number.
  if (entry != last)
    std::cout << "entry " << entry << " now holds ItemId " << db->GetSumdata(entry).ItemId << " (was entry " << last
              << ")\n";
  return 0;
}

int RunCheck(Args& args) {
  const bool quiet = TakeFlag(args, "quiet");
  const double wait = TakeLockWait(args);
  const std::string name = TakePositional(args, "database name");
  RejectExtraArguments(args);
  const std::string base = DatabaseBase(name);
  if (!DatabaseExists(base)) throw std::runtime_error("no database \"" + base + "\"");
  // Only a lock is taken: the files are read directly, not opened through TGeoDB, so the check
  // sees them as they are on disk, before any mending an opening would do.
  const auto lock = LockForReading(base, wait);
  const CheckReport report = CheckDatabaseFiles(base);
  if (!quiet)
    for (const std::string& line : report.findings) std::cout << line << "\n";
  std::cout << base << ": " << report.Summary() << "\n";
  // Exit status 1 marks an inconsistent database, so scripts can test the result.
  return report.Consistent() ? 0 : 1;
}

int RunRepair(Args& args) {
  const double wait = TakeLockWait(args);
  const std::string name = TakePositional(args, "database name");
  RejectExtraArguments(args);
  const std::string base = DatabaseBase(name);
  if (!DatabaseExists(base)) throw std::runtime_error("no database \"" + base + "\"");
  // The files as they were, before the opening mends them.
  const CheckReport before = [&] {
    const auto lock = LockForReading(base, wait);
    return CheckDatabaseFiles(base);
  }();
  std::cout << "before: " << before.Summary() << "\n";
  // The check after runs under the repair's own lock, so that no other
  // writer comes between.
  auto db = OpenExisting(base, wait, true);
  for (const std::string& line : db->OpenRepairs()) std::cout << "  at opening: " << line << "\n";
  // The indexes are rebuilt from the records even when the opening mended nothing.
  db->RecalcIndexes();
  std::cout << "  rebuilt the five indexes from " << db->NumEntries() << " records\n";
  const CheckReport after = CheckDatabaseFiles(base);
  for (const std::string& line : after.findings) std::cout << line << "\n";
  std::cout << "after:  " << after.Summary() << "\n";
  return after.Consistent() ? 0 : 1;
}

int RunCompact(Args& args) {
  const double wait = TakeLockWait(args);
  const std::string name = TakePositional(args, "database name");
  RejectExtraArguments(args);
  auto db = OpenExisting(name, wait);
  // The data file is measured by name, once before and once after the collection.
  const std::string dataFile = db->DBName() + ".zopgdd";
  const int64_t before = Zop_platform::FileSize(dataFile);
  {
    DbProgress progress(*db, "compacting");
    db->GarbageCollection();
  }
  const int64_t after = Zop_platform::FileSize(dataFile);
  std::cout << "data file " << before << " -> " << after << " bytes (" << before - after << " reclaimed)\n";
  return 0;
}

}  // namespace

const Subcommand kDelete{"delete", "DB ENTRY|--id ITEMID", "delete an item",
                         "The last entry moves into the freed place and takes its entry number;\n"
                         "ItemIds never change. The item's block stays in the data file until\n"
                         "`zopgeo db compact`.\n"
                         "%WAIT%\n\n"
                         "example: zopgeo db delete alps --id 7\n",
                         RunDelete};

const Subcommand kCheck{
    "check", "DB [--quiet]", "check that the seven files agree with each other",
    "Reads the files without changing them and reports every place where they\n"
    "break the rules of the format: index files that do not hold exactly one\n"
    "entry per record with its key in ascending order, ItemIds that repeat or\n"
    "exceed HighestID, polygon and BLOB blocks outside the data file, sizes that\n"
    "are not whole records. Exits 0 when consistent, 1 otherwise; --quiet prints\n"
    "the summary only.\n"
    "%WAIT%\n\n"
    "example: zopgeo db check alps\n",
    RunCheck};

const Subcommand kRepair{"repair", "DB", "repair a database after a crash (rebuilds the indexes)",
                         "Opens the database (which mends what a crash can leave behind), cuts off\n"
                         "a partial record left by an interrupted append, rebuilds the five indexes\n"
                         "from the records and saves them, then checks again.\n"
                         "Exits 0 when the database is consistent afterwards.\n"
                         "%WAIT%\n\n"
                         "example: zopgeo db repair alps\n",
                         RunRepair};

const Subcommand kCompact{"compact", "DB", "reclaim the space of deleted and replaced items",
                          "Rewrites the data file with only the blocks that records refer to\n"
                          "(safe against a crash at any point).\n"
                          "%WAIT%\n\n"
                          "example: zopgeo db compact alps\n",
                          RunCompact};

}  // namespace zopgeo_tool::db
