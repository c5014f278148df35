// The consistency check of a database: its seven files read as they are on
// disk and held against the rules of the format. Used by tools and tests;
// TGeoDB repairs what it can when it opens a database.
#pragma once

#include <string>
#include <vector>

namespace Zop_geodb {

// Checks the database named by DBName (any of its files or the base; the
// extension is ignored) and returns one line per finding, empty when the
// database is consistent. Nothing is written. The rules:
//  - all seven files exist; the record and index files hold whole records;
//    the data file holds at least the 260-byte system data and at most
//    2 GiB - 1 bytes;
//  - each record has a known kind, a name length of at most 59 and a Closed
//    byte of 0 or 1;
//  - ItemIds are distinct and no greater than HighestID;
//  - a polygon's block (8 bytes per point) and a BLOB's block (1024 + Size
//    bytes) lie behind the system data and inside the data file; towns and
//    undefined items have BlobOffset -1;
//  - each index file holds one entry per record, naming it, with its key,
//    in ascending order;
//  - no unfinished garbage collection lies beside the files.
// Findings of one kind beyond 20 are summed up in one line. Raises
// Zop_platform::EInOutError when an existing file cannot be read. The check
// takes no lock: while writers may be at work, hold a shared TGdbLock
// (geodb/dblock.h) or a read-only TGeoDB of the database around it.
std::vector<std::string> CheckGeoDBConsistency(const std::string& DBName);

}  // namespace Zop_geodb
