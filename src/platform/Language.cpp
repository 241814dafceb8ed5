#include "platform/Language.h"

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

bool InstallQtTranslations(UiLanguage language)
{
    // One translator for the process; it is replaced when the language
    // changes (tests switch it).
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (language != UiLanguage::Japanese)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qt_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}
