#pragma once
// Symbols on their way between a symbol library and drawings, in the shape
// list form that drawings copy and paste (view/ShapeList.h): a symbol copied
// from the library, a symbol placed into a drawing, objects pasted into the
// library as a new symbol.

#include <QByteArray>
#include <QImage>
#include <QString>

class CSymLibEntry;
class CSymbolLibraryDoc;
class CVQShape;
class Dib;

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

// "NewSymbol-%04d" of the number.
QString NewSymbolName(int number);

// A picture or a text of another program as a new symbol, appended as the
// library's current symbol: a bitmap of one point per pixel, or a text
// object in the default text style framed round its lines. Both are
// English symbols at 1 : 1 named by the new number of symbols. Null when
// the text is empty or the picture has no pixel.
CSymLibEntry* AddPictureSymbol(CSymbolLibraryDoc& library, Dib picture);
CSymLibEntry* AddTextSymbol(CSymbolLibraryDoc& library, const QString& text);

// The object drawn on white at one pixel per point, its pen included: the
// picture that goes on the clipboard beside a copied symbol. Null when the
// object is too large for a picture.
QImage RenderSymbolPicture(const CSymbolLibraryDoc& library, const CVQShape& object);
