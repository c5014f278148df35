// Sort-tile-recursive packing of an SQLite R*Tree.
#include "interop/db/rtreebulk.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "interop/db/dbexchange.h"
#include "interop/db/sqlitedb.h"

namespace Zop_interop {

namespace {

// A cell is an 8-byte id followed by four 4-byte floats, 24 bytes in all, as AppendCell writes it.
constexpr size_t kCellSize = 8 + 4 * 4;
// The header is a 2-byte depth followed by a 2-byte cell count, both filled in by PutBig16.
constexpr size_t kNodeHeader = 4;

// Overwrites two bytes that must already exist, high byte first; BulkLoadRTree first sizes the
// node to kNodeHeader so that offsets 0 and 2 are in range.
void PutBig16(std::string& out, size_t at, uint16_t v) {
  out[at] = static_cast<char>(v >> 8);
  out[at + 1] = static_cast<char>(v);
}

// Appends exactly kCellSize bytes: the id's 64 bits, then the bit patterns of MinX, MaxX, MinY and
// MaxY, each written most significant byte first.
void AppendCell(std::string& node, const TRTreeEntry& e) {
  const auto u = static_cast<uint64_t>(e.Id);
  for (int s = 56; s >= 0; s -= 8) node += static_cast<char>(u >> s);
  for (float f : {e.MinX, e.MaxX, e.MinY, e.MaxY}) {
    const auto b = std::bit_cast<uint32_t>(f);
    for (int s = 24; s >= 0; s -= 8) node += static_cast<char>(b >> s);
  }
}

// Halving before adding keeps the centre finite even when both bounds lie near the float maximum,
// where the plain sum would overflow to infinity.
float CentreX(const TRTreeEntry& e) { return e.MinX / 2 + e.MaxX / 2; }
float CentreY(const TRTreeEntry& e) { return e.MinY / 2 + e.MaxY / 2; }

// Orders the entries of one level into runs of `perNode` that become the
// nodes: vertical slices by x, each sorted by y.
void TileOrder(std::vector<TRTreeEntry>& entries, size_t perNode) {
  // Worked example: 1000 entries with perNode 50 give 20 nodes and ceil(sqrt(20)) = 5 slices of
  // 250 entries, which is 5 nodes per slice.
  const size_t nodes = (entries.size() + perNode - 1) / perNode;
  const auto slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
  const size_t perSlice = slices * perNode;
  std::sort(entries.begin(), entries.end(),
            [](const TRTreeEntry& a, const TRTreeEntry& b) { return CentreX(a) < CentreX(b); });
  // Each slice is sorted by y within itself, and the last slice may be shorter, so consecutive
  // runs of perNode entries become nodes that are compact in both axes.
  for (size_t start = 0; start < entries.size(); start += perSlice) {
    const auto end = entries.begin() + static_cast<ptrdiff_t>(std::min(entries.size(), start + perSlice));
    std::sort(entries.begin() + static_cast<ptrdiff_t>(start), end,
              [](const TRTreeEntry& a, const TRTreeEntry& b) { return CentreY(a) < CentreY(b); });
  }
}

}  // namespace

// Works bottom-up: each level is tiled and cut into nodes, every node's bounding box becomes an
// entry of the level above, and this repeats until a level fits in one node, which is written as
// the root.
void BulkLoadRTree(TSqliteDatabase& db, const std::string& name, std::vector<TRTreeEntry>& entries) {
  if (entries.empty()) return;  // the empty root the table was created with stays
  const std::string q = QuotedIdentifier(name + "_node"), rowid = QuotedIdentifier(name + "_rowid"),
                    parent = QuotedIdentifier(name + "_parent");
  size_t nodeSize = 0;
  {
    TSqliteStatement root(db, "SELECT length(data) FROM " + q + " WHERE nodeno = 1");
    // The root that CREATE VIRTUAL TABLE wrote fixes the blob length of every node; if there is no
    // node 1, nodeSize stays 0 and the check below throws.
    if (root.Step()) nodeSize = static_cast<size_t>(root.Integer(0));
  }
  // Worked example: a 1024-byte node holds (1024 - 4) / 24 = 42 cells.
  const size_t perNode = nodeSize > kNodeHeader ? (nodeSize - kNodeHeader) / kCellSize : 0;
  // At least two cells per node are needed so that each level is smaller than the one below it;
  // with one cell per node the loop would never reach a root.
  if (perNode < 2) throw EZOPExchangeError(db.What() + ": R*Tree " + name + " has no usable root node");
  // The empty root is removed so that node 1 can be inserted again, last, as the packed root.
  db.Exec("DELETE FROM " + q);

  TSqliteStatement putNode(db, "INSERT INTO " + q + " (nodeno, data) VALUES (?1, ?2)");
  TSqliteStatement putRowid(db, "INSERT INTO " + rowid + " (rowid, nodeno) VALUES (?1, ?2)");
  TSqliteStatement putParent(db, "INSERT INTO " + parent + " (nodeno, parentnode) VALUES (?1, ?2)");

  // Levels from the leaves up; nodes numbered 2, 3, ... as they are
  // written, the root last as node 1. Each level's nodes become the
  // entries of the next, with their node numbers as ids.
  int64_t nextNode = 2;
  // Counts the levels above the leaves; only the root's header carries it, and every other node
  // gets 0.
  uint16_t depth = 0;
  std::vector<TRTreeEntry> level = std::move(entries);
  std::string node;
  for (;;) {
    // A level that fits in a single node becomes the root, so its order does not matter and it is
    // not tiled.
    const bool root = level.size() <= perNode;
    if (!root) TileOrder(level, perNode);
    std::vector<TRTreeEntry> above;
    std::vector<std::pair<int64_t, int64_t>> parents;  // the nodes of this level under their parents
    for (size_t start = 0; start < level.size(); start += perNode) {
      const size_t end = std::min(level.size(), start + perNode);
      const int64_t nodeNo = root ? 1 : nextNode++;
      node.assign(kNodeHeader, '\0');
      PutBig16(node, 0, root ? depth : 0);
      PutBig16(node, 2, static_cast<uint16_t>(end - start));
      // The box starts as the first entry's bounds and takes the node number as its id, so that
      // the entry at the next level up refers to this node.
      TRTreeEntry box{nodeNo, level[start].MinX, level[start].MaxX, level[start].MinY, level[start].MaxY};
      for (size_t i = start; i < end; ++i) {
        const TRTreeEntry& e = level[i];
        AppendCell(node, e);
        box.MinX = std::min(box.MinX, e.MinX);
        box.MaxX = std::max(box.MaxX, e.MaxX);
        box.MinY = std::min(box.MinY, e.MinY);
        box.MaxY = std::max(box.MaxY, e.MaxY);
        // At the leaf level the ids are row ids and go into the rowid table; at higher levels the
        // ids are child node numbers and go into the parent table.
        if (depth == 0) {
          putRowid.Bind(1, e.Id);
          putRowid.Bind(2, nodeNo);
          putRowid.Run();
        } else {
          parents.emplace_back(e.Id, nodeNo);
        }
      }
      // Pads the node with zeros to the root's blob length, whatever number of cells it holds.
      node.resize(nodeSize, '\0');
      putNode.Bind(1, nodeNo);
      putNode.BindBlob(2, node.data(), node.size());
      putNode.Run();
      above.push_back(box);
    }
    for (const auto& [child, parentNode] : parents) {
      putParent.Bind(1, child);
      putParent.Bind(2, parentNode);
      putParent.Run();
    }
    // The root is always the last node written, so the loop stops here with every node stored.
    if (root) break;
    level = std::move(above);
    ++depth;
  }
  // The entries were moved into level, so clearing leaves the caller with a defined, empty vector.
  entries.clear();
}

}  // namespace Zop_interop
