// Reads arbitrary bytes as a whole .vq60 drawing. Whatever the bytes, the
// read must end in a drawing or a refusal, with nothing leaked or freed
// twice, and a refused file must leave the document as it was (all of it,
// as the archive form holds it). What reads must write, and that file must
// read again to as many layers and objects.
//
// The seeds in fuzz/corpus/vq60 are built field by field by
// scripts/make-vq60-seed.py.

#include "FuzzDrawing.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/vq60/VQ60File.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <span>
#include <vector>

namespace {

// Files are written into memory files kept from one input to the next, so
// that their memory is allocated once rather than with every input.
const CMemFile& Written(CMemFile& file, const std::function<void(CFile&)>& write)
{
    file.SetLength(0);
    file.Seek(0, CFile::begin);
    write(file);
    return file;
}

std::span<const BYTE> Bytes(const CMemFile& file)
{
    return {file.GetData(), std::size_t(file.GetLength())};
}

const CMemFile& Write(CSolvaneDoc& doc)
{
    static CMemFile file;
    return Written(file, [&](CFile& out) { WriteVQ60(doc, out); });
}

// The whole document in the archive form, item list included: the state a
// refused file must leave as it was. Cheaper than a .vq60 save (no page
// format text, no printer query, patterns copied as they are kept).
const CMemFile& State(CSolvaneDoc& doc)
{
    static CMemFile file;
    return Written(file, [&](CFile& out) { doc.WriteArchiveFile(out); });
}

bool Read(CSolvaneDoc& doc, std::span<const BYTE> bytes)
{
    FileProblem problem;
    return ReadVQ60(doc, bytes, problem);
}

// Room for one document, kept for the whole process: a document is some
// 250 KB, which the address sanitizer would map afresh (and fill) for every
// input if it came from the heap, and which as a local would make a stack
// frame as large.
class DrawingSlot {
public:
    // A new drawing in the slot, in place of the one there. It is read as
    // for a look, not a window: its paper is not asked of the printer
    // system, a round trip to the print server that would cost more than
    // the read itself.
    CSolvaneDoc& MakeNew()
    {
        Clear();
        m_doc = new (m_storage) CSolvaneDoc;
        m_doc->m_pageSizeFromPrinter = 0;
        m_doc->OnNewDocument(nullptr);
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

} // namespace

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

QGuiApplication* g_app = nullptr;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_app = new QGuiApplication(*argc, *argv);
    SetInterfaceLanguage(UiLanguage::English);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The drawing read and the drawing its file is read back into. (Kept
    // past the end of the process, as the tables a document refers to are.)
    static auto* const drawings = new DrawingSlot[2];
    DrawingSlot& read = drawings[0];
    DrawingSlot& readAgain = drawings[1];

    // Every input starts from the same new drawing. The drawing a refusal
    // left as it was (all of it, as the archive form holds it: checked
    // below) is that drawing still, and serves the next input.
    CSolvaneDoc& doc = read.Get() ? *read.Get() : read.MakeNew();
    static const std::vector<BYTE> before = [&] {
        const std::span<const BYTE> state = Bytes(State(doc));
        return std::vector<BYTE>(state.begin(), state.end());
    }();
    if (!Read(doc, std::span<const BYTE>(data, size))) {
        const std::span<const BYTE> after = Bytes(State(doc));
        if (!std::equal(after.begin(), after.end(), before.begin(), before.end()))
            std::abort();
        return 0;
    }
    // A drawing that took the file is let go when this input is done.
    struct Done {
        DrawingSlot& slot;
        ~Done() { slot.Clear(); }
    } done{read};
    std::span<const BYTE> first;
    try {
        first = Bytes(Write(doc));
    } catch (const CException&) {
        // A value read that the format cannot write back (a bitmap past
        // the rows a record holds) is refused by the save, not lost.
        return 0;
    }
    CSolvaneDoc& again = readAgain.MakeNew();
    const Done doneAgain{readAgain};
    if (!Read(again, first))
        std::abort();
    if (!SameLayersAndObjects(doc, again))
        std::abort();
    return 0;
}
