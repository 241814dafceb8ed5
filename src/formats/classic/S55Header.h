#pragma once
// The 520-byte header of a .s55 drawing: the .vqd header's print record and
// first settings (bytes 0 to 157), then a layout of its own that carries
// the custom scale ratio and the attributes with their opacities. It is
// converted by the .vqd header's list over bytes 0 to 505, whatever lies
// there, so from offset 162 on the file holds what those steps make of this
// layout; bytes 506 to 519 stay in memory order.

#include "formats/classic/ClassicFileHeader.h"

#include <cstddef>

class ClassicReadContext;
class ClassicWriteContext;
class CSolvaneDoc;
class RecordImage;

constexpr std::size_t kNativeFileHeaderSize = 520;

// Builds and converts the header of the document; the view's scroll
// position comes from its first view when it has one.
void BuildNativeFileHeader(CSolvaneDoc& doc, ClassicWriteContext& context, RecordImage& header);

// Whether the first bytes of a file (at least 8, in file order) begin a
// classic drawing of type 55.
bool IsNativeFileHeader(const BYTE* bytes, std::size_t size);

// The settings of a converted header. Raises the damage error for values no
// drawing of this program holds (an unknown unit code, a scale index
// outside the tables, a custom ratio that is no ratio).
ClassicFileHeader ParseNativeFileHeader(const RecordImage& header, const ClassicReadContext& context);
