#pragma once
// What the file fuzz targets compare between a drawing read and the same
// drawing written and read again.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"

// The objects in the drawing's layers (a group counts once).
inline int CountObjects(const CSolvaneDoc& doc)
{
    int n = 0;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        n += doc.GetLayer(i)->m_shapes.GetSize();
    return n;
}

// Whether the second drawing has as many layers and objects as the first.
inline bool SameLayersAndObjects(const CSolvaneDoc& first, const CSolvaneDoc& second)
{
    return first.GetLayerCount() == second.GetLayerCount() && CountObjects(first) == CountObjects(second);
}

#include "platform/File.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <span>
#include <vector>

namespace fuzz {

// Room for one drawing, kept for the whole process: a drawing is some
// 250 KB, which the address sanitizer would map afresh (and fill) for
// every input if it came from the heap, and which as a local makes a stack
// frame as large.
class DrawingSlot {
public:
    // Whether a new drawing takes its paper from the printer, as a drawing
    // opened in a window does, or is made as for a look, without a question
    // to the print system.
    bool pageFromPrinter = true;

    // A new drawing in the slot, in place of the one there.
    CSolvaneDoc& MakeNew()
    {
        MakeBare();
        if (!pageFromPrinter)
            m_doc->m_pageSizeFromPrinter = 0;
        m_doc->OnNewDocument(nullptr);
        return *m_doc;
    }
    // A document as constructed, not yet made a new drawing.
    CSolvaneDoc& MakeBare()
    {
        Clear();
        m_doc = new (m_storage) CSolvaneDoc;
        return *m_doc;
    }
    void Clear()
    {
        if (m_doc)
            m_doc->~CSolvaneDoc();
        m_doc = nullptr;
    }
    CSolvaneDoc* Get() const { return m_doc; }

private:
    alignas(CSolvaneDoc) unsigned char m_storage[sizeof(CSolvaneDoc)];
    CSolvaneDoc* m_doc = nullptr;
};

// Lets a slot's drawing go when an input is done with it.
struct ClearWhenDone {
    DrawingSlot& slot;
    ~ClearWhenDone() { slot.Clear(); }
};

// What a file or form written into a memory file kept for the process
// holds: its memory is allocated once rather than with every input.
inline std::span<const BYTE> Written(CMemFile& file, const std::function<void(CFile&)>& write)
{
    file.SetLength(0);
    file.Seek(0, CFile::begin);
    write(file);
    return {file.GetData(), std::size_t(file.GetLength())};
}

// The whole drawing in the archive form, item list included: everything a
// refused file must leave as it was (the pattern and gradient tables as
// they are kept, the palette, the settings, the layers and what they hold).
inline std::span<const BYTE> State(CSolvaneDoc& doc)
{
    static CMemFile file;
    return Written(file, [&](CFile& out) { doc.WriteArchiveFile(out); });
}

inline bool Same(std::span<const BYTE> a, std::span<const BYTE> b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Reads an input into the slot's drawing, which every input finds as the
// same new drawing. A refusal must leave all of it as it was (as the
// archive form holds it), and the drawing so left is that drawing still and
// serves the next input. The drawing that took the input is returned; the
// caller lets it go when done with it (ClearWhenDone).
template <class ReadFn>
CSolvaneDoc* ReadIntoNewDrawing(DrawingSlot& slot, ReadFn&& read)
{
    CSolvaneDoc& doc = slot.Get() ? *slot.Get() : slot.MakeNew();
    static const std::vector<BYTE> before = [&] {
        const std::span<const BYTE> state = State(doc);
        return std::vector<BYTE>(state.begin(), state.end());
    }();
    if (read(doc))
        return &doc;
    if (!Same(State(doc), before))
        std::abort();
    return nullptr;
}

} // namespace fuzz
