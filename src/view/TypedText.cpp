#include "view/TypedText.h"

#include "platform/CodePageDropped.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <atomic>
#include <cstddef>

namespace {

constexpr UINT kCharacterDropped = 62611;

std::atomic<bool> g_told{false};

}  // namespace

std::string TypedTextBytes(const QString& typed)
{
    std::size_t dropped = 0;
    std::string bytes = CodePage::FromQString(typed, dropped);
    if (dropped > 0 && !g_told.exchange(true))
        AfxMessageBox(LoadQString(kCharacterDropped), MB_OK | MB_ICONINFORMATION);
    return bytes;
}

void ResetTypedTextNotice()
{
    g_told.store(false);
}
