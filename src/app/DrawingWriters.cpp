#include "app/DrawingWriters.h"

#include "app/DrawingPictures.h"
#include "app/HostAppServicesEx.h"
#include "document/DocumentPrompts.h"
#include "document/DrawingNesting.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/S55File.h"
#include "formats/dxf/DxfWriter.h"
#include "formats/dxf/OpenDWGio.h"
#include "formats/vq60/VQ60File.h"
#include "formats/vqd/VqdFile.h"
#include "platform/AtomicSave.h"
#include "platform/File.h"

#include <QFileInfo>

namespace {

// The messages naming a file that a read would show, kept instead; every
// other prompt goes where it went.
class KeptFileMessages : public DocumentPrompts {
public:
    KeptFileMessages() : m_previous(DocumentPrompts::Install(this)) {}
    ~KeptFileMessages() override { DocumentPrompts::Install(m_previous); }
    KeptFileMessages(const KeptFileMessages&) = delete;
    KeptFileMessages& operator=(const KeptFileMessages&) = delete;

    bool AskName(UINT labelId, CString& name) override { return Previous().AskName(labelId, name); }
    bool AskYesNo(const CString& text) override { return Previous().AskYesNo(text); }
    void ShowMessage(const CString& text) override { Previous().ShowMessage(text); }
    void ShowFileMessage(const QString& text) override { m_text = text; }

    // The cause the last message gave (its second line, the file's name
    // with the cause).
    QString Cause() const
    {
        const qsizetype cut = m_text.indexOf(QLatin1Char('\n'));
        return cut < 0 ? m_text : m_text.mid(cut + 1);
    }

private:
    DocumentPrompts& Previous()
    {
        static DocumentPrompts silent;
        return m_previous ? *m_previous : silent;
    }

    DocumentPrompts* m_previous;
    QString m_text;
};

// Whether the bytes of a stationery file written to path read back whole
// through the archive; the reader's words when they do not.
WrittenFileCheck StationeryReadsBack(const QString& path)
{
    return [name = QFileInfo(path).fileName()](std::span<const unsigned char> bytes, FileProblem& problem) {
        CMemFile file(bytes.data(), bytes.size());
        CSolvaneDoc drawing;
        if (!drawing.OnNewDocument(nullptr))
            return false;
        drawing.SetTitle(name);
        const KeptFileMessages kept;
        if (drawing.ReadArchiveFile(file))
            return true;
        problem = FileProblem(FileProblem::Cause::NotReadBack);
        problem.m_kind = kept.Cause().toStdString();
        return false;
    };
}

}  // namespace

bool WriteStationeryFile(CSolvaneDoc& document, const QString& path, FileProblem& problem)
{
    // Nothing the archive would not read back, and the drawing as it was
    // when it is refused.
    if (!DrawingNestingFits(document, problem))
        return false;
    return SaveFileAtomically(path, problem, [&](CFile& file) {
        // Stationery keeps the colours themselves, whatever palette the
        // drawing made from it will have.
        for (CLayer* layer : document.Layers())
            layer->ResolvePaletteColors(document);
        document.WriteArchiveFile(file);
    }, StationeryReadsBack(path));
}

DrawingWriters DefaultDrawingWriters()
{
    DrawingWriters out;
    out.Of(FileFormat::S55) = WriteS55File;
    out.Of(FileFormat::VQ60) = WriteVQ60File;
    out.Of(FileFormat::VQD) = WriteVQDFile;
    out.Of(FileFormat::Stationery) = WriteStationeryFile;
    out.Of(FileFormat::DXF) = [](CSolvaneDoc& doc, const QString& path, FileProblem& problem) {
        return WriteDXFFile(doc, path, problem);
    };
    // DWG through our DXF writer and the DWG writer's helper, with the
    // progress dialog "Writing DWG File".
    out.Of(FileFormat::DWG) = [](CSolvaneDoc& doc, const QString& path, FileProblem& problem) {
        COutHostAppServicesEx host;
        return ExportDWG(doc, path, host, problem);
    };
    out.Of(FileFormat::Bitmap) = SaveDrawingAsBitmap;
    return out;
}
