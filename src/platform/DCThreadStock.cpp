/*
 * Hands out pen and brush copies from a thread_local table that fills on demand: the first request
 * for an id clones the shared object's data field by field, and later requests on that thread get
 * the same handle back.
 */
#include "platform/DCThreadStock.h"

#include "platform/GdiData.h"
#include "platform/GdiObject.h"

#include <array>
#include <memory>

namespace {

HGDIOBJ copyOf(const HGDIOBJ& stock)
{
    if (const auto* pen = DataOf<PenData>(stock, GdiObjectData::Kind::Pen)) {
        auto copy = std::make_shared<PenData>();
        copy->style = pen->style;
        copy->width = pen->width;
        copy->brushStyle = pen->brushStyle;
        copy->color = pen->color;
        copy->pattern = pen->pattern;
        copy->stock = pen->stock;
        return copy;
    }
    if (const auto* brush = DataOf<BrushData>(stock, GdiObjectData::Kind::Brush)) {
        auto copy = std::make_shared<BrushData>();
        copy->style = brush->style;
        copy->color = brush->color;
        copy->pattern = brush->pattern;
        copy->stock = brush->stock;
        return copy;
    }
    // Neither pen nor brush: the shared handle itself goes into the table.
    return stock;
}

} // namespace

HGDIOBJ ThreadStockObject(int id)
{
    constexpr int kCopied = 16;
    thread_local std::array<HGDIOBJ, kCopied> copies;
    // Ids the 16-entry table cannot index go straight to the shared object.
    if (id < 0 || id >= kCopied)
        return CGdiObject::GetStockObject(id);
    HGDIOBJ& copy = copies[std::size_t(id)];
    if (!copy)
        copy = copyOf(CGdiObject::GetStockObject(id));
    return copy;
}
