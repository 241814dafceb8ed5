#pragma once
// The writer and reader functions of the object kinds .s55 lays out its own
// way, which the tables of NativeRecords.cpp list beside the kinds it
// shares with .vqd (ClassicShapeRecords.h), and the .s55 side of the shared
// kinds whose objects each format makes its own way. Writers answer the number of
// records written; readers make the object of a record whose head has been
// converted.

#include "formats/classic/ClassicShapeRecords.h"
#include "formats/classic/NativeRecords.h"

#include <memory>
#include <span>
#include <vector>

class CVQText;

// Associative dimensions.
int WriteLinearDimension(const CVQShape& shape, ClassicWriteContext& context);
int WriteCentreMark(const CVQShape& shape, ClassicWriteContext& context);
int WriteRadialDimension(const CVQShape& shape, ClassicWriteContext& context);
int WriteAngularDimension(const CVQShape& shape, ClassicWriteContext& context);
std::unique_ptr<CVQShape> ReadRadialDimension(ClassicRecordReader& reader);
std::unique_ptr<CVQShape> ReadAngularDimension(ClassicRecordReader& reader);
std::unique_ptr<CVQShape> ReadLinearDimension(ClassicRecordReader& reader);
std::unique_ptr<CVQShape> ReadCentreMark(ClassicRecordReader& reader);

// Placed bitmaps (with the picture of the bitmap block they name), through
// the shared fields.
std::unique_ptr<CVQShape> ReadBitmap(ClassicRecordReader& reader);

// Text objects. A text's record is followed by its blocks and then by its
// body, which the reader takes after the blocks: the run character sets of
// the property block (entries 600 to 699, four to an entry, 400 at most),
// then the characters and their runs into the text (none given: the body is
// only passed over). Both raise the damage error for a block or body that
// does not hold what it announces.
int WriteText(const CVQShape& shape, ClassicWriteContext& context);
// The text's record and blocks, through the shared table.
void WriteNativeTextRecord(const CVQShape& text, ClassicWriteContext& context);
std::unique_ptr<CVQShape> ReadText(ClassicRecordReader& reader);
std::vector<BYTE> ReadRunCharSets(std::span<const BYTE> block, ULONGLONG offset);
void ReadTextBody(std::span<const BYTE> file, std::size_t& pos, std::size_t end, const ClassicReadContext& context,
                  const std::vector<BYTE>& runCharSets, CVQText* text);
