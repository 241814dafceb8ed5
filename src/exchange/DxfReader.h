#pragma once
// Our DXF reader: an ASCII or binary DXF file of any version from R12 to
// 2018 into the CAD database the import walks.
//
// It reads HEADER ($ACADVER, $DWGCODEPAGE, $INSUNITS, $MEASUREMENT,
// $EXTMIN, $EXTMAX), TABLES (layers, line types, text styles with the
// typeface of their extended data), BLOCKS and ENTITIES; every other section
// (CLASSES, OBJECTS, THUMBNAILIMAGE, ACDSDATA...) is passed over pair by pair.
// Coordinates stay doubles; object coordinate systems become world
// coordinates; text becomes UTF-8 (see DxfTextDecoder). Paper-space
// entities are left out.
//
// The file is hostile until read: a pair that does not parse, a structure
// that does not close, a file that ends before "EOF", a count that does not
// fit what is left of the file, and a drawing beyond the budgets of
// cad::Limits are refused with a cad::ImportError, and nothing of the file
// is kept. Nothing is allocated for a count before the items it counts are
// read.

#include "exchange/CadDatabase.h"
#include "exchange/CadImport.h"

#include <cstddef>
#include <memory>
#include <span>

// Reads the file's bytes. The meter, when given, is stepped 100 times as
// the bytes go by (so a caller that starts it with a limit of 100 or more
// sees the reading); a cancel there ends the reading with cad::UserBreak.
std::unique_ptr<cad::Database> ReadDxf(std::span<const unsigned char> bytes, const cad::Limits& limits = {},
                                       cad::ProgressMeter* meter = nullptr);
