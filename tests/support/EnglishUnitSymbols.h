#pragma once
// The dimension units' shared symbols as the English interface writes them,
// for the life of a test fixture; the interface language and its symbols
// are put back when the fixture goes, however the test ends.

#include "kernel/DimUnit.h"
#include "platform/Language.h"

class EnglishUnitSymbols {
public:
    EnglishUnitSymbols() : m_language(InterfaceLanguage())
    {
        SetInterfaceLanguage(UiLanguage::English);
        CDimUnit::LoadSymbols();
    }
    ~EnglishUnitSymbols()
    {
        SetInterfaceLanguage(m_language);
        CDimUnit::LoadSymbols();
    }
    EnglishUnitSymbols(const EnglishUnitSymbols&) = delete;
    EnglishUnitSymbols& operator=(const EnglishUnitSymbols&) = delete;

private:
    UiLanguage m_language;
};
