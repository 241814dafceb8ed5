#pragma once
// Cursor resources: the program's own cursors, keyed by their resource ids
// and drawn for this program (res/cursors/<id>.png, each carrying its hot
// spot as the text entry "hotspot" = "x,y"), and the system's stock ones.

#include "platform/Win32.h"

#include <QCursor>
#include <QImage>
#include <QString>

// The system's "not allowed" cursor, for states without a cursor of their own.
constexpr UINT IDC_NO = 32648;
// The system's arrow.
constexpr UINT IDC_ARROW = 32512;

// The cursor of a resource id; IDC_NO (also for an id without a picture)
// and IDC_ARROW give the system's.
QCursor LoadCursor(UINT id);
// Whether the program has a picture for the id.
bool HasCursorImage(UINT id);
// The cursor's picture (ARGB) and its hot spot; a null image for ids
// without a picture.
QImage LoadCursorImage(UINT id, POINT* hotSpot = nullptr);

// The picture of a cursor hint: the cursor at (0, 0) and the text in the
// bold interface font at (24, 8), black, on a transparent ground of the
// text's width + 32 by at least 32 pixels.
QImage MakeCursorHintImage(const QImage& cursor, const QString& text);
