#include "platform/SpreadsheetApplication.h"

// Out of line, so that the exception has one type identity in every module
// that throws or catches it.
CSpreadsheetException::~CSpreadsheetException() = default;

std::unique_ptr<SpreadsheetRange> SpreadsheetWorksheet::FindName(const CString& name)
{
    try {
        return Range(name);
    } catch (const CSpreadsheetException&) {
        return nullptr;
    }
}
