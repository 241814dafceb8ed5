/*
 * Turns pictures, texts and shape lists into symbols of a library, and symbols back into a picture
 * or a shape list. Each way in builds one drawing object, wraps it in an entry, appends that to
 * the library, makes it current and marks the library modified. The ways out leave the library's
 * symbols as they are. Shape lists refer to patterns by position, so writing sends the used
 * patterns along and pasting maps gradients to positions in the receiving library's table.
 */
#include "library/SymbolClipboard.h"

#include "dims/VQDimLine.h"
#include "document/ShapeList.h"
#include "ids/StringIds.h"
#include "library/SymbolLibraryDoc.h"
#include "model/LinkVertexList.h"
#include "model/PatternRefs.h"
#include "model/ShapeKinds.h"
#include "model/VQBitmap.h"
#include "model/VQDimStr.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"
#include "model/VQText.h"
#include "platform/Archive.h"
#include "platform/BitmapTable.h"
#include "platform/CharSetCodePage.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/Dib.h"
#include "platform/File.h"
#include "platform/Resources.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"
#include "view/TypedText.h"

#include <array>
#include <memory>

namespace {

// Symbols of other programs' pictures and texts are English at 1 : 1.
constexpr std::int32_t kEnglishResolution = 72;
constexpr std::int32_t kOneToOne = 4;
// The largest side of a copied symbol's picture, and its pixels.
constexpr std::int64_t kMaxPictureSide = 16384;
// This limit is reached before the side limit on both sides: 16384 by 4096 pixels just fits, 16384
// by 16384 does not.
constexpr std::int64_t kMaxPicturePixels = std::int64_t(1) << 26;

// Takes over the object through the new entry, and returns a pointer to an entry that the
// library's list now holds.
CSymLibEntry* AppendNamedSymbol(CSymbolLibraryDoc& library, CVQShape* object)
{
    object->UpdateExtents();
    object->SetDatumCode(CVQShape::kDatumDefault);
    auto entry = std::make_unique<CSymLibEntry>(object, kEnglishResolution, kOneToOne);
    // The entry is released only once the list has it, so a failing push_back still frees it.
    library.m_symbols.push_back(entry.get());
    CSymLibEntry* added = entry.release();
    // The list already contains the new entry, so the first symbol of an empty library gets number
    // 1.
    const CString name(CodePage::FromQString(NewSymbolName(int(library.m_symbols.size()))));
    added->m_pObject->SetInfo(name, CString(), CString(), CString(), CString());
    library.m_pCurrent = added;
    library.SetModifiedFlag(true);
    return added;
}

} // namespace

QString NewSymbolName(int number)
{
    // The number goes in by hand, never through a format taken from the
    // string tables.
    QString made = LoadQString(kNewSymbolName);
    // Four digits at least: 7 becomes 0007, while 12345 keeps its five.
    made.replace(QStringLiteral("%04d"), QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')));
    return made;
}

CSymLibEntry* AddPictureSymbol(CSymbolLibraryDoc& library, Dib picture)
{
    const int width = picture.Width();
    const int height = picture.Height();
    LongRect frame;
    if (width < 1 || height < 1 || !PlacedImageFrame(LongPoint{0, 0}, width, height, frame))
        return nullptr;
    // The picture enters the bitmap table only after the checks above, so a refused one leaves
    // nothing there.
    return AppendNamedSymbol(library, new CVQBitmap(RECT{0, 0, width, height}, frame, BitmapTable::Add(std::move(picture))));
}

CSymLibEntry* AddTextSymbol(CSymbolLibraryDoc& library, const QString& text)
{
    QString unified = text;
    unified.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // CR LF becomes a single LF, so a line end counts once.
    unified.remove(QLatin1Char('\r'));
    const TextParams params;
    CStyledTextStyle style;
    style.m_color = 0;
    style.m_font = params.m_font;
    // Each part in the code page that holds it, with that code page's
    // character set; what neither holds becomes its nearest form or '?'.
    CStyledText body;
    for (const TypedPiece& piece : SplitTypedText(unified).pieces) {
        style.m_font.lfCharSet = CodePage::CharSetOf(piece.codePage);
        for (char c : piece.bytes)
            body.AppendChar(c, style);
    }
    // Empty text, or text of nothing but CRs, adds no symbol.
    if (body.IsEmpty())
        return nullptr;
    CMapper mapper;
    RECT measured{};
    {
        // The text is only measured, never drawn for use, so one pixel is enough to give the
        // device context a surface.
        QImage scratch(1, 1, QImage::Format_RGB32);
        CDC dc(scratch);
        CDrawContext context(&dc, &mapper, nullptr, &library.Tables());
        context.MeasureStyledText(&body, params, measured, true, 0);
    }
    LongRect r;
    mapper.DPtoLPRect(r, measured);
    const Fixed three = CVQText::kMargin;
    // The measured box, now in logical units, grows by the text margin on each side to make the
    // shape's frame.
    const LongRect frame{r.left - three, r.top - three, r.right + three, r.bottom + three};
    auto* object = new CVQText(CVQText::kAutoResize);
    for (int i = 0; i < 4; ++i)
        object->SetShapePoint(i, frame.GetCorner(i));
    object->GetBody() = body;
    object->SetTextParams(params);
    return AppendNamedSymbol(library, object);
}

QImage RenderSymbolPicture(const CSymbolLibraryDoc& library, const CVQShape& object)
{
    LongRect extents = object.CalcExtents();
    // A pen draws to both sides of its line, so without this the outer strokes would be cut off at
    // the picture's edge.
    object.InflateForPen(extents);
    CMapper mapper;
    RECT r;
    mapper.LPtoDPRect(r, extents);
    // The right and bottom pixels count as part of the rectangle: left 10 and right 109 make 100
    // pixels. The 64-bit sums keep extreme coordinates from overflowing.
    const std::int64_t w = std::int64_t(r.right) - r.left + 1;
    const std::int64_t h = std::int64_t(r.bottom) - r.top + 1;
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels)
        return {};
    QImage image(int(w), int(h), QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc(image);
    // Moves the symbol's top-left pixel to 0, 0 of the image, wherever it lies in the drawing.
    dc.SetViewportOrg(-r.left, -r.top);
    CDrawContext context(&dc, &mapper, nullptr, &const_cast<CSymbolLibraryDoc&>(library).Tables());
    object.Draw(context);
    return image;
}

QByteArray WriteSymbolShapeList(const CSymbolLibraryDoc& library, const CSymLibEntry& entry)
{
    std::array<int, kShapeListPatternSlots> used{};
    if (entry.m_pObject)
        entry.m_pObject->MarkUsedPatterns(library.Tables(), used);
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store, 4096);
    // The order of writing is the format: resolution and scale, datum, pattern count and patterns,
    // object count and object, then the links.
    ar << entry.m_resolution << entry.m_scaleIndex;
    const LongPoint datum = entry.m_pObject ? entry.m_pObject->GetDatum() : LongPoint{0, 0};
    ar << datum.x << datum.y;
    // Only positions that name an item of the list travel; a fill naming
    // none is left without paint by whoever reads the list.
    std::int32_t marked = 0;
    for (size_t i = 0; i < used.size(); ++i)
        marked += used[i] && i < library.Tables().m_packedItems.size() ? 1 : 0;
    // The count goes before the patterns, so both loops must use the same condition. With
    // positions 2, 5 and 40 used and 10 items in the table, it is 2, and just 2 and 5 follow.
    ar << marked;
    for (size_t i = 0; i < used.size(); ++i) {
        if (used[i] && i < library.Tables().m_packedItems.size())
            ar << std::int32_t(i) << library.Tables().m_packedItems[i];
    }
    ar << std::int32_t(entry.m_pObject ? 1 : 0);
    if (entry.m_pObject)
        ar.WriteObject(entry.m_pObject);
    // A symbol has no links to send, but the list has a place for them, so an empty one is
    // written.
    CLinkVertexList links;
    links.Serialize(ar);
    // Closing empties the archive's buffer into the memory file; detaching earlier could lose the
    // last bytes.
    ar.Close();
    return file.Detach();
}

CSymLibEntry* PasteSymbolShapeList(CSymbolLibraryDoc& library, const QByteArray& bytes)
{
    ShapeListData list;
    ReadShapeList(bytes, &library, list);

    // The table must take every gradient that is not there yet, or nothing
    // of the list is taken.
    int newGradients = 0;
    for (const ShapeListPattern& pattern : list.m_patterns) {
        const CGradientPack* gradient =
            pattern.item.GetKind() == CPackedItem::kGradient ? pattern.item.GetGradient() : nullptr;
        if (!gradient)
            continue;
        bool found = false;
        for (const CPackedItem& item : library.Tables().m_packedItems)
            found = found || (item.GetKind() == CPackedItem::kGradient && item.GetGradient() &&
                              item.GetGradient()->IsEqual(*gradient));
        // Equal new gradients within the list are counted one by one, so the sum is never below
        // the number appended later.
        newGradients += found ? 0 : 1;
    }
    if (library.Tables().m_gradientCount + newGradients > CVersionDoc::kTableSize)
        throw CArchiveException(CArchiveException::badIndex, "more gradients than the table holds");

    // Source positions are checked below the table size by the reader.
    std::vector<CPackedItem> local(kShapeListPatternSlots);
    std::array<int, kShapeListPatternSlots> map;
    // -1 stands for a source position that has no gradient in this library's table.
    map.fill(-1);
    for (ShapeListPattern& pattern : list.m_patterns) {
        const size_t at = size_t(pattern.sourceIndex);
        // The gradient is read before the item is moved into local on the line below.
        if (pattern.item.GetKind() == CPackedItem::kGradient && pattern.item.GetGradient())
            map[at] = FindOrAppendGradient(library.Tables(), *pattern.item.GetGradient());
        local[at] = std::move(pattern.item);
    }

    std::vector<CVQShape*> kept;   // front first: the reverse of the list's order
    for (CVQShape*& shape : list.m_shapes) {
        shape->DetachPatterns(local, map);
        shape->UpdateExtents();
        // Dimension shapes do not become part of the symbol; their pointers stay in the list.
        if (IsShapeKind<CVQDimStr>(*shape) || IsShapeKind<CVQDimLine>(*shape))
            continue;
        // Labels stay with the list, which frees them.
        shape->DetachLabel();
        // Each shape goes in at the front, so A, B, C in the list become C, B, A here. Setting the
        // list's pointer to null then passes the ownership on.
        kept.insert(kept.begin(), shape);
        shape = nullptr;
    }
    std::erase(list.m_shapes, nullptr);
    if (kept.empty())
        return nullptr;

    std::unique_ptr<CVQShape> object;
    // An entry holds one object, so a single shape becomes the symbol itself and several are put
    // into a group.
    if (kept.size() == 1) {
        object.reset(kept.front());
    } else {
        object = std::make_unique<CVQGroupShape>(kept);
        object->UpdateExtents();
        object->SetDatumCode(-3);
    }
    auto entry = std::make_unique<CSymLibEntry>(object.release(), list.m_resolution, list.m_scaleIndex);
    library.m_symbols.push_back(entry.get());
    CSymLibEntry* added = entry.release();
    CString name, f2, f3, f4, f5;
    added->m_pObject->GetInfo(name, f2, f3, f4, f5);
    // A name that came with the shape is kept. SetInfo sets all five texts at once, so the other
    // four are handed back unchanged.
    if (name.empty())
        added->m_pObject->SetInfo(CString(CodePage::FromQString(NewSymbolName(int(library.m_symbols.size())))), f2, f3,
                                  f4, f5);
    library.m_pCurrent = added;
    library.SetModifiedFlag(true);
    return added;
}
