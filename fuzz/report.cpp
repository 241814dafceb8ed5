// Reads arbitrary bytes as an archive of reports followed by a dimension
// standard and a dimension format, as documents carry them. Whatever the
// bytes, loading must end in objects or an archive error, with nothing
// leaked or freed twice; what loads must store and load again to the same
// bytes.
//
// SOLVANE_WRITE_SEEDS=<folder> writes the seed archives into that folder
// and exits (fuzz/corpus/report/ was made so).

#include "SanitizerOptions.h"
#include "document/VQReport.h"
#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Contents {
    std::vector<std::unique_ptr<CVQReport>> reports;
    DimStandard standard;
    DimFormat format;
};

// A count byte (low 2 bits), that many reports, a standard, a format.
void Write(CArchive& ar, const Contents& c)
{
    ar << BYTE(c.reports.size());
    for (const auto& report : c.reports)
        ar << report.get();
    ar << c.standard << c.format;
}

void Read(CArchive& ar, Contents& c)
{
    BYTE count = 0;
    ar >> count;
    for (int i = 0; i < (count & 3); ++i)
        c.reports.emplace_back(ar.ReadObject<CVQReport>());
    ar >> c.standard >> c.format;
}

QByteArray StoreContents(const Contents& c)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    Write(ar, c);
    ar.Close();
    return file.Detach();
}

void WriteSeed(const std::string& folder, const char* name, const QByteArray& bytes)
{
    const std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
}

void WriteSeeds(const std::string& folder)
{
    Contents c;
    auto report = std::make_unique<CVQReport>();
    report->m_name = "Doors";
    report->m_linkMode = ReportLinkMode::LinkedAll;
    report->m_rows[0]->m_kind = ReportRowKind::Criteria;
    report->m_rows[0]->m_columnCodes = {ReportColumnCode::Info1, ReportColumnCode::Results,
                                        ReportColumnCode::FxName, ReportColumnCode::Undefined,
                                        ReportColumnCode::Info2, ReportColumnCode::Info5};
    report->m_rows[1]->m_kind = ReportRowKind::Function;
    report->m_rows[1]->m_function = ReportFunction::Count;
    report->m_rows[1]->m_cells[0] = "Door";
    report->m_rows[1]->m_justifications[1] = ReportCellJustification::Right;
    report->m_rows[2]->m_cells[3] = std::string(300, 't');
    c.reports.push_back(std::move(report));
    auto second = std::make_unique<CVQReport>(false);
    second->m_name = "Empty";
    c.reports.push_back(std::move(second));
    c.standard.Init(1);
    c.format.Init(1, 0);
    c.format.m_label = "R";
    WriteSeed(folder, "two-reports", StoreContents(c));

    // Hand-built: a report under schema 1 (no id) with one text row whose
    // first cell is in the UTF-16 form, then the records.
    QByteArray old;
    auto b = [&](BYTE v) { old.append(char(v)); };
    auto w = [&](WORD v) { b(BYTE(v)); b(BYTE(v >> 8)); };
    auto d = [&](DWORD v) { w(WORD(v)); w(WORD(v >> 16)); };
    b(1);
    w(0xFFFF); w(1); w(9); old.append("CVQReport");
    b(0); d(0); d(0); b(3); old.append("Old");
    for (int i = 0; i < 6; ++i)
        d(80);
    LOGFONTA font = DefaultGuiLogFont();
    old.append(reinterpret_cast<const char*>(&font), sizeof font);
    w(1);
    w(0xFFFF); w(1); w(12); old.append("CVQReportRow");
    w(1); w(0);
    b(0xFF); w(0xFFFE); b(2); w('a'); w(0xE9); b(2);
    for (int i = 0; i < 5; ++i) {
        b(0);
        b(0);
    }
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << c.standard << c.format;
        ar.Close();
    }
    old.append(file.Detach());
    WriteSeed(folder, "schema-one", old);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("SOLVANE_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file(data, size);
    Contents contents;
    std::vector<CObject*> unowned;
    bool loaded = false;
    try {
        // A small buffer so that values straddle refills.
        CArchive ar(&file, CArchive::load, 64);
        Read(ar, contents);
        ar.Close();
        unowned = ar.TakeUnownedObjects();
        loaded = true;
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    }
    for (CObject* object : unowned)
        delete object;
    if (!loaded)
        return 0;

    // What loaded stores, loads back and stores to the same bytes.
    const QByteArray first = StoreContents(contents);
    Contents again;
    {
        CMemFile copy(first);
        CArchive ar(&copy, CArchive::load);
        Read(ar, again);
        ar.Close();
    }
    if (StoreContents(again) != first)
        std::abort();
    return 0;
}
