#pragma once
// A new drawing of many small objects in rows of 1,000: lines, five-point
// polygons, rectangles and circles in turn, for the file-format benchmarks.

class CSolvaneDoc;

void FillMixedDrawing(CSolvaneDoc& doc, int objects);
