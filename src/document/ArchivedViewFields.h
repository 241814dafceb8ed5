#pragma once
// The values near the start of a drawing's archive that belong to the way
// the user looks at it rather than to the drawing: whether the rulers show,
// the zoom, and the previous zoom and scroll. Bringing back an undo level
// keeps the rulers and the zoom as they are and takes the previous zoom and
// scroll from the level; knowing where they lie lets a level that differs
// from the live drawing in them (the user zoomed since) be brought back
// without rebuilding the drawing.

#include <cstddef>

class CSolvaneDoc;

// When the byte at offset of an archive of the drawing lies in one of those
// values: the offset where that value's run of bytes ends; otherwise 0.
std::size_t ArchivedViewFieldEnd(std::size_t offset);

// Puts the previous zoom and scroll stored in the archive's leading bytes
// into the document, as loading the archive over it would with the zoom and
// the rulers kept. False, with nothing changed, when size is too short.
bool TakeArchivedPreviousView(CSolvaneDoc& doc, const char* archive, std::size_t size);
