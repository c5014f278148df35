/*
 * Checks the one-based, bounds-checked TMatrix and TVector. Values are addressed column first,
 * then row. Any index outside the current size, and any negative size, throws EZOPError. Resizing
 * keeps the overlapping values and sets new ones to zero.
 */
#include "support/matrix.h"
#include "support/vector.h"

#include <gtest/gtest.h>

#include "support/zopbase.h"

using Zop_matrix::TMatrix;
using Zop_vector::TVector;
using Zop_zopbase::EZOPError;

TEST(TMatrix, AddressesColumnThenRowOneBased) {
  TMatrix m;
  m.Resize(5, 2);  // 5 columns, 2 rows
  EXPECT_EQ(m.NrOfColumns(), 5);
  EXPECT_EQ(m.NrOfRows(), 2);
  m.SetVal(5, 1, 1.5);
  m.SetVal(1, 2, -2.0);
  EXPECT_EQ(m.GetVal(5, 1), 1.5);
  EXPECT_EQ(m.GetVal(1, 2), -2.0);
  // Values not yet set read back as zero.
  EXPECT_EQ(m.GetVal(1, 1), 0.0);
  EXPECT_THROW(m.GetVal(6, 1), EZOPError);
  EXPECT_THROW(m.GetVal(1, 3), EZOPError);
  EXPECT_THROW(m.SetVal(0, 1, 1.0), EZOPError);
}

TEST(TMatrix, ResizeKeepsOverlapAndZeroesNewValues) {
  TMatrix m(3, 3);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r) m.SetVal(c, r, 10 * c + r);
  m.Resize(2, 4);
  // The value stored as 10 × column + row survives the resize: (2,3) still holds 23.
  EXPECT_EQ(m.GetVal(2, 3), 23.0);
  EXPECT_EQ(m.GetVal(1, 1), 11.0);
  EXPECT_EQ(m.GetVal(2, 4), 0.0);
  // Zero rows is a valid size, but then no index is in range.
  m.Resize(5, 0);
  EXPECT_EQ(m.NrOfRows(), 0);
  EXPECT_THROW(m.GetVal(1, 1), EZOPError);
  EXPECT_THROW(m.Resize(-1, 2), EZOPError);
}

TEST(TMatrix, FillCloneAndFree) {
  TMatrix m(5, 1);
  m.Fill(0.25);
  EXPECT_EQ(m.GetVal(4, 1), 0.25);
  TMatrix copy;
  copy.Clone(m);
  // Both forms of Clone copy the values, so the later change to m shows in neither copy.
  TMatrix copy2 = m.Clone();
  m.SetVal(4, 1, 9.0);
  EXPECT_EQ(copy.GetVal(4, 1), 0.25);
  EXPECT_EQ(copy2.GetVal(4, 1), 0.25);
  EXPECT_EQ(copy, copy2);
  m.Free();
  EXPECT_EQ(m.NrOfColumns(), 0);
  EXPECT_EQ(m.NrOfRows(), 0);
}

TEST(TVector, OneBasedWithBoundsChecks) {
  TVector v;
  v.SetVecSize(3);
  v.SetVal(3, 7.0);
  EXPECT_EQ(v.GetVal(3), 7.0);
  EXPECT_EQ(v.GetVal(1), 0.0);
  EXPECT_THROW(v.GetVal(0), EZOPError);
  EXPECT_THROW(v.SetVal(4, 1.0), EZOPError);
  v.SetVecSize(5);
  EXPECT_EQ(v.GetVal(3), 7.0);
  EXPECT_EQ(v.GetVal(5), 0.0);
  v.Fill(2.0);
  EXPECT_EQ(v.GetVal(1), 2.0);
  EXPECT_THROW(v.SetVecSize(-1), EZOPError);
}
