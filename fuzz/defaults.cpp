// Reads arbitrary bytes as a saved document-defaults section: the first
// byte chooses the section, the rest is its value as the settings file
// holds it. Whatever the bytes, the load must end in the section taken or an
// archive error, with nothing leaked or freed twice, and a refused section
// must leave the drawing as it was; what loads must store, load into a
// fresh drawing and store to the same bytes.
//
// SOLVANE_WRITE_SEEDS=<folder> writes the seed values into that folder and
// exits (fuzz/corpus/defaults/ was made so).

#include "SanitizerOptions.h"
#include "FuzzDrawing.h"

#include "document/DocumentDefaultsSection.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/Language.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using Section = DocumentDefaultsSection;

QByteArray StoreSection(Section::Kind section, CSolvaneDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    Section::Serialize(section, ar, doc);
    ar.Close();
    return file.Detach();
}

// The section and the whole drawing, into a memory file kept by the
// caller: its memory is allocated once rather than with every input.
std::span<const BYTE> StoreSectionInto(CMemFile& kept, Section::Kind section, CSolvaneDoc& doc)
{
    return fuzz::Written(kept, [&](CFile& out) {
        CArchive ar(&out, CArchive::store);
        Section::Serialize(section, ar, doc);
        ar.Close();
    });
}

std::span<const BYTE> StoreDocumentInto(CMemFile& kept, CSolvaneDoc& doc)
{
    return fuzz::Written(kept, [&](CFile& out) {
        CArchive ar(&out, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
    });
}

// A new drawing in the slot, its page not asked of the printer.
CSolvaneDoc& NewDrawing(fuzz::DrawingSlot& slot)
{
    slot.pageFromPrinter = false;
    return slot.MakeNew();
}

void WriteSeeds(const std::string& folder)
{
    static fuzz::DrawingSlot slot;
    CSolvaneDoc* doc = &NewDrawing(slot);
    doc->AddLayer("Walls");
    doc->SetFieldName(1, "Cost");
    for (int i = 0; i < Section::kCount; ++i) {
        QByteArray bytes(1, char(i));
        bytes += StoreSection(Section::Kind(i), *doc);
        const std::string path = folder + "/section" + std::to_string(i);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
            std::fclose(f);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetInterfaceLanguage(UiLanguage::English);
    if (const char* folder = std::getenv("SOLVANE_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The drawing a section is loaded into and the fresh one its stored
    // form is loaded into. (Kept past the end of the process, as the tables
    // a document refers to are.)
    static auto* const drawings = new fuzz::DrawingSlot[2];
    fuzz::DrawingSlot& baseSlot = drawings[0];
    fuzz::DrawingSlot& againSlot = drawings[1];
    CSolvaneDoc& base = baseSlot.Get() ? *baseSlot.Get() : NewDrawing(baseSlot);
    static CMemFile stateFile;
    static CMemFile firstFile;
    static CMemFile againFile;
    static const std::vector<BYTE> baseBytes = [&] {
        const std::span<const BYTE> state = StoreDocumentInto(stateFile, base);
        return std::vector<BYTE>(state.begin(), state.end());
    }();
    const auto section = Section::Kind(data[0] % Section::kCount);
    CMemFile file(data + 1, size - 1);
    bool loaded = false;
    try {
        CArchive ar(&file, CArchive::load, 64);
        Section::Serialize(section, ar, base);
        ar.Close();
        loaded = true;
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
    if (!loaded) {
        // The drawing left as it was serves the next input.
        if (!fuzz::Same(StoreDocumentInto(stateFile, base), baseBytes))
            std::abort();
        return 0;
    }
    // The base drawing goes back to its new state for the next input.
    const fuzz::ClearWhenDone done{baseSlot};
    // What loaded stores, loads into a fresh drawing and stores the same.
    const std::span<const BYTE> first = StoreSectionInto(firstFile, section, base);
    CSolvaneDoc& again = NewDrawing(againSlot);
    const fuzz::ClearWhenDone doneAgain{againSlot};
    {
        CMemFile copy(first.data(), UINT(first.size()));
        CArchive ar(&copy, CArchive::load);
        Section::Serialize(section, ar, again);
        ar.Close();
    }
    if (!fuzz::Same(StoreSectionInto(againFile, section, again), first))
        std::abort();
    return 0;
}
