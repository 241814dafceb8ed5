#include "document/VersionDoc.h"

#include "platform/GdiObject.h"

CVersionDoc::CVersionDoc() = default;
CVersionDoc::~CVersionDoc() = default;

void CVersionDoc::CreatePackedItemBitmap(int index, CGdiObject* target, int opacity)
{
    if (!target || index < 0 || size_t(index) >= m_packedItems.size())
        return;
    target->Attach(m_packedItems[size_t(index)].CreateBitmap(opacity));
}
