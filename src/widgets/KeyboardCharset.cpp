/*
 * Derives a font's character set from a language in two lookups: language tag to Windows code
 * page, then code page to lfCharSet. SetKeyboardCharset runs a locale's name through both and
 * changes nothing but lfCharSet. A language without an entry gets 1252 and so the Western set.
 */
#include "widgets/KeyboardCharset.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>

#include <utility>

BYTE CharsetForCodePage(int codePage)
{
    static constexpr std::pair<int, BYTE> kTable[] = {
        {874, 222},  // Thai
        {932, 128},  // Japanese
        {936, 134},  // simplified Chinese
        {949, 129},  // Korean
        {950, 136},  // traditional Chinese
        {1250, 238}, // central European
        {1251, 204}, // Cyrillic
        {1252, 0},   // Western
        {1253, 161}, // Greek
        {1254, 162}, // Turkish
        {1255, 177}, // Hebrew
        {1256, 178}, // Arabic
        {1257, 186}, // Baltic
        {1258, 163}, // Vietnamese
    };
    for (const auto& [page, charset] : kTable)
        if (page == codePage)
            return charset;
    // 1252 gives the same value through its own entry, so a caller cannot tell an unlisted page
    // from the Western one.
    return ANSI_CHARSET;
}

int AnsiCodePageForLanguage(const QString& language)
{
    // Lower case and underscores make "zh-TW" and "zh_tw" equal; the part before the first
    // underscore, "zh", picks the language.
    const QString tag = language.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString lang = tag.section(QLatin1Char('_'), 0, 0);
    if (lang == QLatin1String("ja"))
        return 932;
    if (lang == QLatin1String("ko"))
        return 949;
    // Chinese depends on more than the language: "zh_TW" and "zh-Hant" give 950, while "zh_CN" or
    // a bare "zh" gives 936.
    if (lang == QLatin1String("zh"))
        return tag.contains(QLatin1String("tw")) || tag.contains(QLatin1String("hk"))
                       || tag.contains(QLatin1String("hant"))
                   ? 950
                   : 936;
    if (lang == QLatin1String("th"))
        return 874;
    if (lang == QLatin1String("vi"))
        return 1258;
    static const char* const kCentral[] = {"cs", "pl", "hu", "sk", "sl", "hr", "ro", "sq", "bs"};
    for (const char* l : kCentral)
        if (lang == QLatin1String(l))
            return 1250;
    static const char* const kCyrillic[] = {"ru", "uk", "be", "bg", "sr", "mk", "kk"};
    for (const char* l : kCyrillic)
        if (lang == QLatin1String(l))
            return 1251;
    if (lang == QLatin1String("el"))
        return 1253;
    if (lang == QLatin1String("tr") || lang == QLatin1String("az"))
        return 1254;
    if (lang == QLatin1String("he") || lang == QLatin1String("iw"))
        return 1255;
    if (lang == QLatin1String("ar") || lang == QLatin1String("fa") || lang == QLatin1String("ur"))
        return 1256;
    if (lang == QLatin1String("lt") || lang == QLatin1String("lv") || lang == QLatin1String("et"))
        return 1257;
    return 1252;
}

void SetKeyboardCharset(LOGFONTA& font)
{
    // This is the application's default locale. It stays in use without a QGuiApplication, which
    // is checked first because the input method belongs to one.
    QLocale locale;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QInputMethod* method = QGuiApplication::inputMethod())
            locale = method->locale();
    font.lfCharSet = CharsetForCodePage(AnsiCodePageForLanguage(locale.name()));
}
