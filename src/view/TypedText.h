#pragma once
// Text the user types or pastes into a drawing, as bytes of a code page.

#include <QString>

#include <string>
#include <vector>

class QWidget;

// Typed text split where its code page changes: each character in the
// system code page where that holds it exactly, else in the other one
// (Western or Japanese) where that does, so that "A\u5C45B" typed under
// English keeps its Japanese character and "m\u00B2" under Japanese its
// superscript two. A character neither holds takes the system code page's
// nearest form or '?', and is named in notKept as it was typed.
struct TypedPiece {
    std::string bytes;
    int codePage = 0;
};
struct TypedText {
    std::vector<TypedPiece> pieces;
    QString notKept;
};
TypedText SplitTypedText(const QString& typed);

// Says on the window's status bar, without stopping the typing, which
// characters typed could not be kept. Nothing when there are none.
void TellNotKept(QWidget* window, const QString& notKept);
