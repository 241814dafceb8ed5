#pragma once
// The 506-byte header of a .vqd drawing: the print record and the first
// settings as in every classic drawing, then the dimension standards and
// formats of both unit systems, the origin, the current attributes and the
// view settings (ClassicFileHeader.h). It carries no custom scale.

#include "formats/classic/ClassicFileHeader.h"

class CSolvaneDoc;
class RecordImage;
class ClassicReadContext;
class VqdWriteState;

// The scale index a .vqd file gives the document's default layer scale: a
// custom scale, which the format cannot hold, becomes the first table scale
// (from the second on) whose ratio is not above the custom one, or the
// table's default; metric indices above 20 are stored one higher.
int VqdFileScaleIndex(const CSolvaneDoc& doc);

// Builds and converts the header of the document.
void BuildVqdFileHeader(CSolvaneDoc& doc, VqdWriteState& state, RecordImage& header);

// The settings of a converted header. Raises the damage error for values no
// drawing holds (an unknown unit code, a scale index outside the tables).
ClassicFileHeader ParseVqdFileHeader(const RecordImage& header, const ClassicReadContext& context);
