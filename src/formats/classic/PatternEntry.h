#pragma once
// Giving a pattern read from a file to an entry of the document's pattern
// table.

#include "platform/Dib.h"

class CPackedDIB;
class CVersionDoc;

// Whether the block already holds exactly what packing the bitmap would
// make of it (CPackedDIB::SetFromDib): the header, the colour table or
// masks, the bits, and no byte more. False for a bitmap that cannot be
// packed.
bool PackedHolds(const CPackedDIB& packed, const Dib& dib);

// Puts the bitmap into the pattern entry at that index and keeps the
// entry's hash with it, as SetFromDib followed by RehashPattern does. An
// entry that already holds that very bitmap is left as it is: a factory
// pattern shared by every drawing stays shared, and its hash is that of the
// same pixels. False, the entry emptied and its hash left, when the bitmap
// cannot be packed (as SetFromDib leaves it).
bool TakePatternEntry(CVersionDoc& doc, int index, const Dib& dib);
