#pragma once
// An interface language and its system code page for the life of a test
// fixture; both are put back when the fixture goes, however the test ends.

#include "platform/CodePage.h"
#include "platform/Language.h"

class InterfaceScope {
public:
    InterfaceScope(UiLanguage language, int codePage)
        : m_language(InterfaceLanguage()), m_codePage(CodePage::System())
    {
        SetInterfaceLanguage(language);
        CodePage::SetSystem(codePage);
    }
    ~InterfaceScope()
    {
        CodePage::SetSystem(m_codePage);
        SetInterfaceLanguage(m_language);
    }
    InterfaceScope(const InterfaceScope&) = delete;
    InterfaceScope& operator=(const InterfaceScope&) = delete;

private:
    UiLanguage m_language;
    int m_codePage;
};
