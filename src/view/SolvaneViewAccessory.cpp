// The end-mark menu's choice applied to the selection's pens or the
// drawing's current pen.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"
#include "view/commands/TransformCommands.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "kernel/PenModel.h"
#include "model/VQBitmap.h"
#include "model/VQDimStr.h"
#include "model/VQLineShape.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "tools/ExtendLineDlg.h"
#include "tools/OutlineAdd.h"
#include "tools/OutlineAttach.h"
#include "tools/OutlineSubtract.h"
#include "undo/PendingUndoScope.h"
#include "widgets/EndmarksMenu.h"

#include <algorithm>
#include <unordered_map>

// ---- end marks ------------------------------------------------------------------------------------------

void CSolvaneView::CAttributeOperations::ApplyEndmarkChoice(int choice)
{
    // A negative choice changes nothing, and leaving here keeps an empty step out of the undo
    // history.
    if (choice < 0)
        return;
    m_view.PushUndo(kUndoEndmark);
    PenModel pen;
    // The choice counts along the rows of three: the quotient is the mark style, the remainder the
    // column. Choice 7 gives style 2 and column 1, both ends.
    const int style = (choice / 3) & 0x0F;
    // The style goes into both halves of the byte, so style 2 becomes 0x22, and the mask alone
    // decides which end it is applied to.
    pen.m_endMarks = BYTE(style | (style << 4));
    // The menu's three columns: the start, both ends, the end.
    static constexpr int kMasks[] = {PenModel::kMaskStartMark, PenModel::kMaskStartMark | PenModel::kMaskEndMark,
                                     PenModel::kMaskEndMark};
    // A false result is answered with a sound only, with no message box.
    if (!ApplyPenAttributes(pen, kMasks[choice % 3]))
        MessageBeep(MB_ICONERROR);
}
