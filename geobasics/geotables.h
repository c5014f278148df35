// The tables generated from data/datums.csv and data/countries.csv (see
// geotables.cpp); internal to the unit.
#pragma once

#include "geobasics/countries.h"
#include "geobasics/datums.h"

namespace Zop_geobasics::detail {

// Row i holds datum number i + 1.
extern const TDatumShift DatumTable[DatumCount];

}  // namespace Zop_geobasics::detail
