// Filling an SQLite R*Tree index at once instead of row by row: the tree
// is packed bottom-up by sort-tile-recursive (STR) and its nodes are
// written straight into the shadow tables of the rtree virtual table
// (<name>_node, <name>_rowid, <name>_parent), in the layout SQLite's rtree
// module reads: a node is a 2-byte depth (meaningful in the root, node 1),
// a 2-byte cell count and cells of an 8-byte id and four 4-byte floats
// (minx, maxx, miny, maxy), all big endian. Inserting a million entries one
// by one costs the R*Tree's split and reinsert work for each; packing costs
// two sorts, and gives full, well-shaped nodes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zop_interop {

class TSqliteDatabase;

struct TRTreeEntry {
  int64_t Id;
  float MinX, MaxX, MinY, MaxY;
};

// Fills the empty 2-dimensional rtree table `name` (just created with
// CREATE VIRTUAL TABLE ... USING rtree(id, minx, maxx, miny, maxy)) with
// the entries. Reorders `entries`.
void BulkLoadRTree(TSqliteDatabase& db, const std::string& name, std::vector<TRTreeEntry>& entries);

}  // namespace Zop_interop
