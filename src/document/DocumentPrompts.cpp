/*
 * Keeps one pointer to the installed prompts and falls back to a static silent object while it is
 * null.
 */
#include "document/DocumentPrompts.h"

namespace {

DocumentPrompts s_silent;
DocumentPrompts* s_installed = nullptr;

} // namespace

bool DocumentPrompts::AskName(UINT, CString&)
{
    return false;
}

bool DocumentPrompts::AskYesNo(const CString&)
{
    return false;
}

void DocumentPrompts::ShowMessage(const CString&) {}

void DocumentPrompts::ShowFileMessage(const QString&) {}

DocumentPrompts& DocumentPrompts::Current()
{
    return s_installed ? *s_installed : s_silent;
}

DocumentPrompts* DocumentPrompts::Install(DocumentPrompts* prompts)
{
    // Installing the returned pointer later restores the earlier state, null included.
    DocumentPrompts* previous = s_installed;
    s_installed = prompts;
    return previous;
}
