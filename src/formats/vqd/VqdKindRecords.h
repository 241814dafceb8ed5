#pragma once
// The writer and reader functions of the object kinds .vqd lays out its
// own way, which the tables of VqdRecords.cpp list beside the kinds it
// shares with .s55 (formats/classic/ClassicShapeRecords.h). Writers answer
// the number of records written; readers make the object of a record whose
// head has been converted.

#include "formats/classic/ClassicShapeRecords.h"
#include "formats/vqd/VqdRecords.h"

#include <memory>
#include <span>
#include <vector>

class CVQText;

int WriteVqdDimension(const CVQShape& shape, ClassicWriteContext& context);
// Nothing for a text without characters.
int WriteVqdText(const CVQShape& shape, ClassicWriteContext& context);
// The text's record and blocks, through the shared table.
void WriteVqdTextRecord(const CVQShape& text, ClassicWriteContext& context);

// The dimensions of every kind; their texts are laid out once the drawing
// is in its document.
std::unique_ptr<CVQShape> ReadVqdDimension(ClassicRecordReader& reader);
// The text's frame and settings; its body follows the record's blocks and
// is read by ReadVqdTextBody.
std::unique_ptr<CVQShape> ReadVqdText(ClassicRecordReader& reader);
// The character sets of the style runs in a property block at pos (moved
// past the block).
std::vector<BYTE> ReadVqdRunCharSets(std::span<const BYTE> file, std::size_t& pos, std::size_t end);
// The body after a text's blocks at pos (moved past it): the characters in
// the styles of their runs.
void ReadVqdTextBody(std::span<const BYTE> file, std::size_t& pos, std::size_t end, CVQText& text,
                     const std::vector<BYTE>& charSets, const ClassicReadContext& context);
