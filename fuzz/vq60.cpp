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

namespace {

// Files are written into memory grown in steps of the last one's size, so
// that a file costs one or two allocations rather than a dozen copies.
QByteArray Written(const std::function<void(CFile&)>& write, UINT& lastSize)
{
    CMemFile file(std::max<UINT>(lastSize, 1024));
    write(file);
    QByteArray bytes = file.Detach();
    lastSize = UINT(std::min<qsizetype>(bytes.size(), qsizetype(1) << 24));
    return bytes;
}

QByteArray Write(CSolvaneDoc& doc)
{
    static UINT lastSize = 0;
    return Written([&](CFile& file) { WriteVQ60(doc, file); }, lastSize);
}

// The whole document in the archive form, item list included: the state a
// refused file must leave as it was. Cheaper than a .vq60 save (no page
// format text, no printer query, patterns copied as they are kept).
QByteArray State(CSolvaneDoc& doc)
{
    static UINT lastSize = 0;
    return Written([&](CFile& file) { doc.WriteArchiveFile(file); }, lastSize);
}

bool Read(CSolvaneDoc& doc, const BYTE* data, std::size_t size)
{
    FileProblem problem;
    return ReadVQ60(doc, std::span<const BYTE>(data, size), problem);
}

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
    CSolvaneDoc doc;
    // The drawing is read as for a look, not a window: its paper is not
    // asked of the printer system, a round trip to the print server that
    // would cost more than the read itself.
    doc.m_pageSizeFromPrinter = 0;
    doc.OnNewDocument(nullptr);
    // Every input starts from the same new drawing.
    static const QByteArray before = State(doc);
    if (!Read(doc, data, size)) {
        if (State(doc) != before)
            std::abort();
        return 0;
    }
    QByteArray first;
    try {
        first = Write(doc);
    } catch (const CException&) {
        // A value read that the format cannot write back (a bitmap past
        // the rows a record holds) is refused by the save, not lost.
        return 0;
    }
    CSolvaneDoc again;
    again.m_pageSizeFromPrinter = 0;
    again.OnNewDocument(nullptr);
    if (!Read(again, reinterpret_cast<const BYTE*>(first.constData()), std::size_t(first.size())))
        std::abort();
    if (!SameLayersAndObjects(doc, again))
        std::abort();
    return 0;
}
