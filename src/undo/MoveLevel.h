#pragma once
// What an undo level that records a move instead of the drawing's bytes may
// hold: objects whose move by an offset is undone exactly by the move back.

class CVQShape;

namespace movelevel {

// Whether moving the object by any offset and back again gives it back as it
// was, byte for byte. The model's coordinates wrap at 32 bits, so a move is a
// pure translation for every kind except where a kind derives values from the
// points it is moved by: a label recomputes its corners from its anchor, and
// a label whose stored corners are not the ones its anchor gives (one read
// from a file, or laid out elsewhere) would come back changed. Groups and
// dimensions answer for their members and labels too.
bool MovesBackExactly(const CVQShape& shape);

}  // namespace movelevel
