#include "platform/Font.h"

#include "platform/Language.h"

#include <cstring>

void SetFaceName(LOGFONTA& font, const char* face)
{
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    if (face)
        std::memcpy(font.lfFaceName, face, strnlen(face, LF_FACESIZE - 1));
}

LOGFONTA DefaultGuiLogFont()
{
    LOGFONTA font;
    font.lfWeight = FW_NORMAL;
    if (InterfaceLanguage() == UiLanguage::Japanese) {
        font.lfHeight = -12;
        font.lfCharSet = SHIFTJIS_CHARSET;
        SetFaceName(font, "MS UI Gothic");
    } else {
        font.lfHeight = -11;
        font.lfCharSet = ANSI_CHARSET;
        SetFaceName(font, "MS Shell Dlg");
    }
    return font;
}
