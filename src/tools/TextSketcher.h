#pragma once
// CTextSketcher: the text tool (41052). A click starts a text that grows
// with what is typed, placed so that its first line starts at the click; a
// drag of at least 5 points by one line of the current font spans a text
// box of that size whose lines wrap at its width. Either way the view
// begins editing the new text at once.

#include "tools/RubberBandSketcher.h"

class CTextSketcher : public CRubberBandSketcher {
public:
    bool Complete(CDC* dc, const LongPoint& point) override;
};
