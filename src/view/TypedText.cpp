/*
 * Cuts typed text into runs of bytes that share a code page and reports the characters that could
 * not be kept. Each character is tried by a round trip through the system code page, then through
 * the other one, and either joins the last piece or opens a new one.
 */
#include "view/TypedText.h"

#include "platform/CodePage.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QStatusTipEvent>
#include <QWidget>

#include <utility>

namespace {

// The character's bytes in the code page, when it holds the character
// itself (not a likeness of it).
bool Holds(const QString& character, int codePage, std::string& bytes)
{
    bytes = CodePage::FromQString(character, codePage);
    return CodePage::ToQString(bytes, codePage) == character;
}

}  // namespace

TypedText SplitTypedText(const QString& typed)
{
    TypedText out;
    const int system = CodePage::System();
    const int other = system == CodePage::Japanese ? CodePage::Western : CodePage::Japanese;
    std::string bytes;
    for (qsizetype i = 0; i < typed.size();) {
        // A surrogate pair is converted whole, since neither half is a character by itself; a lone
        // surrogate goes through as one unit.
        const qsizetype units =
            typed.at(i).isHighSurrogate() && i + 1 < typed.size() && typed.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString character = typed.mid(i, units);
        i += units;
        int codePage = system;
        // A failed test still leaves the system page's conversion in bytes, which is what gets
        // appended when the other page fails too.
        if (!Holds(character, system, bytes)) {
            std::string otherBytes;
            if (Holds(character, other, otherBytes)) {
                codePage = other;
                bytes = std::move(otherBytes);
            } else {
                out.notKept += character;
            }
        }
        if (out.pieces.empty() || out.pieces.back().codePage != codePage)
            out.pieces.push_back(TypedPiece{std::string(), codePage});
        out.pieces.back().bytes += bytes;
    }
    return out;
}

void TellNotKept(QWidget* window, const QString& notKept)
{
    if (!window || notKept.isEmpty())
        return;
    QStatusTipEvent tip(LoadQString(kCharactersNotKept).arg(notKept));
    QCoreApplication::sendEvent(window, &tip);
}
