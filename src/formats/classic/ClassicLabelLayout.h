#pragma once
// Laying out the texts of a classic drawing once it is in its document:
// the labels (area labels, dimension lines' texts) and the dimensions'
// texts, which need the document's mapper and fonts. The stored points of
// a dimension keep their place (working them out again need not give the
// very same ones, and a drawing must not move a little on every save and
// reopen); only the text anchor, which the files do not hold, is taken
// from the worked-out geometry.

#include "formats/classic/NativeRecords.h"

#include <utility>
#include <vector>

class CSolvaneDoc;
class CVQDimStr;
class CVQGroupShape;

struct ClassicPendingTexts {
    std::vector<std::pair<CVQDimStr*, CString>> labels;
    std::vector<NativeLayerState::PendingDimension> dimensions;
    // Every group read, a group inside another before it: their extents
    // follow their members' once the dimensions among them are laid out.
    std::vector<CVQGroupShape*> groups;
};

void LayOutClassicTexts(ClassicPendingTexts& texts, CSolvaneDoc& doc);
