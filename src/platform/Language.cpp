#include "platform/Language.h"
#include "platform/QtTranslations.h"

#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <atomic>
#include <memory>
#include <cstdlib>
#include <cstring>

namespace {

// -1 until the language is first asked for or set.
std::atomic<int> g_language{-1};

} // namespace

UiLanguage LanguageFromLocaleName(const char* name)
{
    return name && std::strncmp(name, "ja", 2) == 0 ? UiLanguage::Japanese : UiLanguage::English;
}

UiLanguage LanguageFromEnvironment()
{
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return LanguageFromLocaleName(value);
    }
    return UiLanguage::English;
}

UiLanguage InterfaceLanguage()
{
    int language = g_language.load();
    if (language < 0) {
        const int fromEnvironment = int(LanguageFromEnvironment());
        // A concurrent SetInterfaceLanguage wins over the environment.
        g_language.compare_exchange_strong(language, fromEnvironment);
        language = g_language.load();
    }
    return UiLanguage(language);
}

void SetInterfaceLanguage(UiLanguage language)
{
    g_language.store(int(language));
    CodePage::SetSystem(language == UiLanguage::Japanese ? CodePage::Japanese : CodePage::Western);
}

namespace {

// The few texts of Qt's standard dialogs that Qt's own Japanese catalogue
// leaves out, so they would show in English: the file dialog's type column
// for folders and drives, and the print dialog's page list and double-sided
// choices.
class QtJapaneseGaps : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        struct Text {
            const char* context;
            const char* source;
            const char* japanese;
        };
        static const Text texts[] = {
            {"QAbstractFileIconProvider", "Drive", "ドライブ"},
            {"QAbstractFileIconProvider", "Folder", "フォルダー"},
            {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
            {"QAbstractFileIconProvider", "Unknown", "不明"},
            {"QPrintSettingsOutput", "Pages", "ページ指定"},
            {"QPrintSettingsOutput", "Specify pages or ranges separated by commas. Ranges are specified by two numbers "
                                     "separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
             "ページまたは範囲をカンマで区切って指定します。範囲は 2 つの数をハイフンでつないで指定します。"
             "例: 3,5-7,9 はページ 3、5、6、7、9 を印刷します。"},
            {"QPrintSettingsOutput", "Double Sided Printing", "両面印刷"},
            {"QPrintSettingsOutput", "Off", "オフ"},
            {"QPrintSettingsOutput", "Long side binding", "長辺とじ"},
            {"QPrintSettingsOutput", "Short side binding", "短辺とじ"},
        };
        if (!context || !sourceText)
            return {};
        for (const Text& t : texts) {
            if (std::strcmp(context, t.context) == 0 && std::strcmp(sourceText, t.source) == 0)
                return QString::fromUtf8(t.japanese);
        }
        return {};
    }
};

} // namespace

bool InstallQtTranslations(UiLanguage language)
{
    // One pair of translators for the process; they are replaced when the
    // language changes (tests switch it).
    static QTranslator* installed = nullptr;
    static QTranslator* gaps = nullptr;
    for (QTranslator** t : {&installed, &gaps}) {
        if (*t) {
            QCoreApplication::removeTranslator(*t);
            delete *t;
            *t = nullptr;
        }
    }
    if (language != UiLanguage::Japanese)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qt_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    gaps = new QtJapaneseGaps;
    QCoreApplication::installTranslator(gaps);
    return true;
}
