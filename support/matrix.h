// TMatrix: a dense matrix of doubles addressed 1-based as (column, row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zop_matrix {

class TMatrix {
 public:
  TMatrix() = default;
  TMatrix(int32_t columns, int32_t rows) { Resize(columns, rows); }

  int32_t NrOfColumns() const { return FColumns; }
  int32_t NrOfRows() const { return FRows; }

  // Changes the size. Values inside both the old and the new size keep their
  // place; new values are 0. A negative size raises EZOPError.
  void Resize(int32_t columns, int32_t rows);

  // Sets every value to `value`.
  void Fill(double value);

  // Value at (column, row), both 1-based. An index outside the matrix raises
  // EZOPError naming the index and the size.
  double GetVal(int32_t column, int32_t row) const {
    return FData[Offset(column, row)];
  }
  void SetVal(int32_t column, int32_t row, double value) {
    FData[Offset(column, row)] = value;
  }

  // This matrix becomes an independent copy of `source` (size and values).
  void Clone(const TMatrix& source) { *this = source; }
  // An independent copy of this matrix.
  TMatrix Clone() const { return *this; }

  // Releases the values; the matrix is then 0 x 0.
  void Free();

  friend bool operator==(const TMatrix&, const TMatrix&) = default;

 private:
  std::size_t Offset(int32_t column, int32_t row) const {
    if (column < 1 || column > FColumns || row < 1 || row > FRows) ThrowIndex(column, row);
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(FColumns) + static_cast<std::size_t>(column - 1);
  }
  [[noreturn]] void ThrowIndex(int32_t column, int32_t row) const;

  int32_t FColumns = 0;
  int32_t FRows = 0;
  std::vector<double> FData;  // row after row
};

}  // namespace Zop_matrix
