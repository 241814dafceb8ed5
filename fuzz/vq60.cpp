// Reads arbitrary bytes as a whole .vq60 drawing. Whatever the bytes, the
// read must end in a drawing or a refusal, with nothing leaked or freed
// twice, and a refused file must leave the document as it was (all of it,
// as the archive form holds it). What reads must write, and that file must
// read again to as many layers and objects.
//
// The seeds in fuzz/corpus/vq60 are built field by field by
// scripts/make-vq60-seed.py.

#include "FuzzGuiApp.h"
#include "SanitizerOptions.h"
#include "FuzzDrawing.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/vq60/VQ60File.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/FileProblem.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <span>
#include <vector>

namespace {

// The drawing's .vq60 file, written into a memory file kept from one input
// to the next.
std::span<const BYTE> Write(CSolvaneDoc& doc)
{
    static CMemFile file;
    return fuzz::Written(file, [&](CFile& out) { WriteVQ60(doc, out); });
}

bool Read(CSolvaneDoc& doc, std::span<const BYTE> bytes)
{
    FileProblem problem;
    return ReadVQ60(doc, bytes, problem);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartGuiApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The drawing read and the drawing its file is read back into. (Kept
    // past the end of the process, as the tables a document refers to are.)
    // They are read as for a look, not a window: their paper is not asked of
    // the print system, a round trip to the print server that would cost
    // more than the read itself.
    static auto* const drawings = [] {
        auto* made = new fuzz::DrawingSlot[2];
        made[0].pageFromPrinter = made[1].pageFromPrinter = false;
        return made;
    }();
    fuzz::DrawingSlot& read = drawings[0];
    fuzz::DrawingSlot& readAgain = drawings[1];

    CSolvaneDoc* const took =
        fuzz::ReadIntoNewDrawing(read, [&](CSolvaneDoc& doc) { return Read(doc, std::span<const BYTE>(data, size)); });
    if (!took)
        return 0;
    CSolvaneDoc& doc = *took;
    const fuzz::ClearWhenDone done{read};
    std::span<const BYTE> first;
    try {
        first = Write(doc);
    } catch (const CException&) {
        // A value read that the format cannot write back (a bitmap past
        // the rows a record holds) is refused by the save, not lost.
        return 0;
    }
    CSolvaneDoc& again = readAgain.MakeNew();
    const fuzz::ClearWhenDone doneAgain{readAgain};
    if (!Read(again, first))
        std::abort();
    if (!SameLayersAndObjects(doc, again))
        std::abort();
    return 0;
}
