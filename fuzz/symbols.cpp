// Reads arbitrary bytes as a symbol library file. Whatever the bytes, the
// open must end in a library or a refusal with nothing leaked or freed
// twice; a refused file leaves the library empty, and a library that opens
// writes a file that opens again to the same bytes.
//
// SOLVANE_WRITE_SEEDS=<folder> writes the seed files into that folder and
// exits (fuzz/corpus/symbols/ was made so).

#include "SanitizerOptions.h"
#include "library/SymbolLibraryDoc.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Language.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void WriteSeed(const std::string& folder, const char* name, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(folder + "/" + name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void WriteSeeds(const std::string& folder)
{
    CSymbolLibraryDoc doc;
    WriteSeed(folder, "empty", doc.SaveBytes());
    auto* line = new CVQLineShape(LongPoint{0, 0}, LongPoint{72, 72}, 0);
    line->SetInfo("Door", "2", "", "", "5");
    doc.m_symbols.push_back(new CSymLibEntry(line, 72, 4));
    auto* group = new CVQGroupShape();
    group->AddMember(new CVQLineShape(LongPoint{0, 0}, LongPoint{72, 0}, 0));
    group->AddMember(new CVQLineShape(LongPoint{0, 72}, LongPoint{72, 72}, 0));
    doc.m_symbols.push_back(new CSymLibEntry(group, 28, 6));
    WriteSeed(folder, "two", doc.SaveBytes());
    // The older form: the symbols alone, without the version word and the
    // items' count. Pens and fills are written in that version's form.
    CSymbolLibraryDoc old;
    old.m_symbols.push_back(new CSymLibEntry(new CVQLineShape(LongPoint{0, 0}, LongPoint{9, 9}, 0), 86, 2));
    old.Tables().m_archiveVersion = 1;
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store, 4096);
    ar.m_pDocument = &old;
    ar.WriteCount(1);
    ar.WriteObject(old.m_symbols[0]);
    ar.Close();
    WriteSeed(folder, "version1", file.Detach());
}

} // namespace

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
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CSymbolLibraryDoc doc;
    FileProblem problem;
    if (!doc.OpenBytes(bytes, problem)) {
        if (!doc.m_symbols.empty() || !doc.Tables().m_packedItems.empty() || doc.Tables().m_gradientCount != 0 || doc.Tables().m_patternCount != 0)
            std::abort();
        return 0;
    }
    const QByteArray saved = doc.SaveBytes();
    CSymbolLibraryDoc again;
    if (!again.OpenBytes(saved, problem) || again.SaveBytes() != saved)
        std::abort();
    return 0;
}
