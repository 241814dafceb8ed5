#pragma once
// Symbols on their way between a symbol library and drawings, in the shape
// list form that drawings copy and paste (view/ShapeList.h): a symbol copied
// from the library, a symbol placed into a drawing, objects pasted into the
// library as a new symbol.

#include <QByteArray>

class CSymLibEntry;
class CSymbolLibraryDoc;

// The symbol as a shape list: its resolution code and scale, its datum as
// the reference point, the library's items its fills and pens use (under
// their positions in the library's list), the object, no links. Copy and
// Place both write this, so a placed symbol brings its gradients along.
QByteArray WriteSymbolShapeList(const CSymbolLibraryDoc& library, const CSymLibEntry& entry);

// Makes a new symbol of a shape list and appends it as the library's
// current symbol; null when the list holds no object a symbol can keep
// (dimension texts and dimension lines are left out). The list is read
// through the checked reader: a list it refuses throws CArchiveException,
// and so does one whose gradients the library's table cannot take, both
// before the library is touched. Gradients the objects use join the
// library's list unless an equal one is there; patterns become the
// objects' own bitmaps. Several objects become one group with its datum at
// the centre; an object without a name is named "NewSymbol-%04d" after the
// new number of symbols.
CSymLibEntry* PasteSymbolShapeList(CSymbolLibraryDoc& library, const QByteArray& bytes);
