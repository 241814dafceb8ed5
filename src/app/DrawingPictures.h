#pragma once
// The drawing as a picture: the Windows bitmap of Save As (at the drawing's
// zoom) and the PNG or JPEG of Export File (one pixel per point). Both show
// every layer, in its order, on white, with 3 points of margin round what
// the drawing holds, and both are written whole or not at all.

#include "platform/FileProblem.h"

#include <QString>

class CSolvaneDoc;

// A 24-bit Windows bitmap of the drawing at its current zoom. False with
// the cause in problem: a drawing without objects, a picture too large, or
// a file that could not be written.
bool SaveDrawingAsBitmap(CSolvaneDoc& document, const QString& path, FileProblem& problem);

// A PNG, or a JPEG of the best quality, of the drawing at one pixel per
// point, as the name's extension says (in any letter case); false with the
// cause in problem (an extension of neither kind is a type not supported,
// and nothing is written).
bool ExportDrawingPicture(CSolvaneDoc& document, const QString& path, FileProblem& problem);
