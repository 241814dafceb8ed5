/*
 * Edits a logical font in place, through a replaceable runner if one is set and otherwise through
 * Qt's font dialog. The dialog path turns the LOGFONTA into a QFont and writes back only after the
 * user accepts, so a cancelled dialog leaves the font as it was.
 */
#include "widgets/FontChoice.h"

#include <QFont>
#include <QFontDialog>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

FontChoiceRunner& Runner()
{
    static FontChoiceRunner runner;
    return runner;
}

bool RunFontDialog(LOGFONTA& font, QWidget* owner)
{
    QFont initial(QString::fromLatin1(font.lfFaceName, int(strnlen(font.lfFaceName, LF_FACESIZE))));
    // Height 0 starts at 16 pixels and the sign is dropped; 16 pixels give 16 * 72 / 96 = 12
    // points.
    const long pixels = font.lfHeight == 0 ? 16 : std::labs(long(font.lfHeight));
    initial.setPointSizeF(std::max(1.0, pixels * 72.0 / 96.0));
    initial.setBold(font.lfWeight >= FW_BOLD);
    initial.setItalic(font.lfItalic != 0);
    initial.setUnderline(font.lfUnderline != 0);
    initial.setStrikeOut(font.lfStrikeOut != 0);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, owner, QString(), QFontDialog::ScalableFonts);
    if (!ok)
        return false;
    const QByteArray face = chosen.family().toLatin1().left(LF_FACESIZE - 1);
    // The cut to LF_FACESIZE - 1 bytes and the clearing keep the name null-terminated.
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::memcpy(font.lfFaceName, face.constData(), size_t(face.size()));
    const double points = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : 12.0;
    // A negative lfHeight means character height, not cell height; 12 points give -16.
    font.lfHeight = -LONG(std::lround(std::min(points, 2000.0) * 96.0 / 72.0));
    font.lfWeight = chosen.bold() ? FW_BOLD : FW_NORMAL;
    font.lfItalic = chosen.italic() ? 1 : 0;
    font.lfUnderline = chosen.underline() ? 1 : 0;
    font.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
    return true;
}

}  // namespace

FontChoiceRunner SetFontChoiceRunner(FontChoiceRunner runner)
{
    FontChoiceRunner old = std::move(Runner());
    Runner() = std::move(runner);
    return old;
}

bool ChooseTextFont(LOGFONTA& font, QWidget* owner)
{
    if (Runner())
        return Runner()(font, owner);
    return RunFontDialog(font, owner);
}
