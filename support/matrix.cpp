/*
 * Implements TMatrix's resizing, filling, freeing and index error. The values lie row after row in
 * one vector, so each value's place depends on the column count. Resize builds a new zeroed vector
 * and copies the overlapping block into it row by row, then swaps it in.
 */
#include "support/matrix.h"

#include <algorithm>
#include <string>

#include "support/zopbase.h"

namespace Zop_matrix {

void TMatrix::Resize(int32_t columns, int32_t rows) {
  if (columns < 0 || rows < 0)
    throw Zop_zopbase::EZOPError("TMatrix.Resize: negative size (" + std::to_string(columns) + ", " +
                                 std::to_string(rows) + ")");
  // An unchanged size returns at once, keeping every value without a copy.
  if (columns == FColumns && rows == FRows) return;
  std::vector<double> data(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0.0);
  const int32_t keepColumns = std::min(columns, FColumns);
  const int32_t keepRows = std::min(rows, FRows);
  // A kept row r starts at r*FColumns in the old vector and at r*columns in the new one. Going
  // from 3x2 to 2x3, row 1 copies old offsets 3..4 to new offsets 2..3.
  for (int32_t r = 0; r < keepRows; ++r)
    std::copy_n(FData.begin() + static_cast<ptrdiff_t>(r) * FColumns, keepColumns,
                data.begin() + static_cast<ptrdiff_t>(r) * columns);
  FData.swap(data);
  // The sizes change only after the copy, which needs the old column count.
  FColumns = columns;
  FRows = rows;
}

void TMatrix::Fill(double value) { std::fill(FData.begin(), FData.end(), value); }

void TMatrix::Free() {
  FData.clear();
  // clear alone would keep the capacity.
  FData.shrink_to_fit();
  FColumns = 0;
  FRows = 0;
}

void TMatrix::ThrowIndex(int32_t column, int32_t row) const {
  throw Zop_zopbase::EZOPError("TMatrix: index (" + std::to_string(column) + ", " + std::to_string(row) +
                               ") outside the matrix of " + std::to_string(FColumns) + " columns and " +
                               std::to_string(FRows) + " rows");
}

}  // namespace Zop_matrix
