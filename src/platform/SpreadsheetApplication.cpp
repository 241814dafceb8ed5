#include "platform/SpreadsheetApplication.h"

// Out of line, so that the exception has one type identity in every module
// that throws or catches it.
CSpreadsheetException::~CSpreadsheetException() = default;
