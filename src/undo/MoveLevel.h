#pragma once
// What an undo level that records a move or a delete instead of the drawing's
// bytes may hold: objects whose move by an offset is undone exactly by the
// move back, and objects that come back exactly when put back in their places.

#include <cstddef>
#include <vector>

class CVQShape;
struct CRuntimeClass;

namespace movelevel {

// Whether moving the object by any offset and back again gives it back as it
// was, byte for byte. The model's coordinates wrap at 32 bits, so a move is a
// pure translation for every kind except where a kind derives values from the
// points it is moved by: a label recomputes its corners from its anchor, and
// a label whose stored corners are not the ones its anchor gives (one read
// from a file, or laid out elsewhere) would come back changed. Groups and
// dimensions answer for their members and labels too.
bool MovesBackExactly(const CVQShape& shape);
// MovesBackExactly of every object of the list (false for a null), the
// class hierarchy asked once for each of the few classes a large list holds.
bool AllMoveBackExactly(const std::vector<CVQShape*>& shapes);
// MovesBackExactly asked object by object in one walk (one that moves each
// object as it goes, say): the last few plain classes met are remembered,
// so that the class hierarchy is asked once for each.
class CExactMoves {
public:
    bool Of(const CVQShape& shape);

private:
    static constexpr std::size_t kRemembered = 4;
    const CRuntimeClass* m_kinds[kRemembered] = {};
    std::size_t m_next = 0;
};

// Whether taking the object out of its layer and putting it back in its place
// gives the drawing back byte for byte, with no other object touched: it
// refers to no other object and, as far as it can tell, none refers to it
// (no label, dimension, group holding one, nor an area label of its own;
// links are the layer's to rule out).
bool TakenOutExactly(const CVQShape& shape);

}  // namespace movelevel
