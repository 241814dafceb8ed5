// The application object's settings: the application defaults, the
// document-defaults switches and sections, and the two Set Defaults dialogs.

#include "app/SolvaneApp.h"

#include "app/AppDocumentDefaults.h"
#include "app/SystemResources.h"
#include "app/UntitledTitle.h"
#include "document/SolvaneDoc.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/Profile.h"

#include <new>

namespace {

constexpr UINT kSectionGrowBytes = 1024;
constexpr int kSectionArchiveBuffer = 4096;

// What the drawing itself says of snapping to objects: the value written
// for "SnapToObject", whatever the dialog's box said.
int DocumentSnapToObject(const CSolvaneDoc& document)
{
    return document.SnapToObject() ? 1 : 0;
}

const DocDefaultEntry& EntryOf(DocDefault which)
{
    return DocumentDefaultsTable()[size_t(which)];
}

}  // namespace

void CSolvaneApp::ReadApplicationDefaults()
{
    for (const ApplicationDefaultsEntry& e : ApplicationDefaultsTable())
        m_appDefaults.*e.member = GetProfileInt(kApplicationDefaultsSection, QString::fromLatin1(e.key), e.defaultValue);
    ApplyDrawingPreferences();
}

void CSolvaneApp::WriteApplicationDefaults() const
{
    for (const ApplicationDefaultsEntry& e : ApplicationDefaultsTable())
        WriteProfileInt(kApplicationDefaultsSection, QString::fromLatin1(e.key), m_appDefaults.*e.member);
}

void CSolvaneApp::ReadDocumentDefaultsFlags()
{
    for (const DocDefaultEntry& e : DocumentDefaultsTable())
        m_docDefaults[e.which] = GetProfileInt(kDocumentDefaultsSection, QString::fromLatin1(e.key), e.defaultValue);
}

bool CSolvaneApp::EditApplicationDefaults()
{
    if (!m_pDefaultsDialogs)
        return false;
    ApplicationDefaults edited = m_appDefaults;
    if (!m_pDefaultsDialogs->RunApplicationDefaults(edited))
        return false;
    // The dialog has controls for all but the click-to-start choice.
    const int clickToStartPoly = m_appDefaults.clickToStartPoly;
    m_appDefaults = edited;
    m_appDefaults.clickToStartPoly = clickToStartPoly;
    ApplyDrawingPreferences();
    WriteApplicationDefaults();
    return true;
}

void CSolvaneApp::EditDocumentDefaults(CSolvaneDoc& document)
{
    if (!m_pDefaultsDialogs)
        return;
    CDefaultsDialogs::DocumentChoice choice;
    choice.openAtCenter = m_docDefaults[DocDefault::OpenAtCenter];
    choice.hidePageBreaks = m_docDefaults[DocDefault::HidePageBreaks];
    choice.hideGridLines = m_docDefaults[DocDefault::HideGridLines];
    choice.showRulers = m_docDefaults[DocDefault::ShowRulers];
    if (!m_pDefaultsDialogs->RunDocumentDefaults(choice, [this] { return EditApplicationDefaults(); }))
        return;
    // A checked box sets its switch; the dialog never clears one.
    for (const DocDefaultEntry& e : DocumentDefaultsTable()) {
        if (e.kind != DocDefaultKind::Display && choice.checked[size_t(e.which)])
            m_docDefaults[e.which] = 1;
    }
    m_docDefaults[DocDefault::OpenAtCenter] = choice.openAtCenter;
    m_docDefaults[DocDefault::HidePageBreaks] = choice.hidePageBreaks;
    m_docDefaults[DocDefault::HideGridLines] = choice.hideGridLines;
    m_docDefaults[DocDefault::ShowRulers] = choice.showRulers;
    WriteDocumentDefaults(document);
}

void CSolvaneApp::WriteDocumentDefaults(CSolvaneDoc& document)
{
    for (const DocDefaultEntry& e : DocumentDefaultsTable()) {
        const QString key = QString::fromLatin1(e.key);
        int value = m_docDefaults[e.which];
        if (e.kind == DocDefaultKind::SnapToObject)
            value = DocumentSnapToObject(document);
        WriteProfileInt(kDocumentDefaultsSection, key, value);
        if (e.kind == DocDefaultKind::Section && value == 1) {
            if (const DefaultsSectionIO* io = GetDocumentDefaultsSectionIO(e.which))
                WriteDocumentDefaultsSection(key, document, *io);
        }
    }
}

void CSolvaneApp::WriteDocumentDefaultsSection(const QString& section, CSolvaneDoc& document,
                                               const DefaultsSectionIO& writer)
{
    CMemFile file(kSectionGrowBytes);
    {
        CArchive ar(&file, CArchive::store, kSectionArchiveBuffer);
        writer(document, ar);
        ar.Close();
    }
    WriteProfileBinary(kDocumentDefaultsSection, DocumentDefaultsDataKey(section), file.Detach());
}

bool CSolvaneApp::LoadDocumentDefaults(const QString& section, CSolvaneDoc& document, const DefaultsSectionIO& reader)
{
    const QByteArray bytes = GetProfileBinary(kDocumentDefaultsSection, DocumentDefaultsDataKey(section));
    if (bytes.isEmpty())
        return false;
    // A saved value is read as hostile as a file: one that does not read
    // whole counts as missing, and the section's factory values are taken.
    try {
        CMemFile file(bytes, 0);
        CArchive ar(&file, CArchive::load, kSectionArchiveBuffer);
        reader(document, ar);
        ar.Close();
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const DocumentDefaultsSource& CSolvaneApp::GetDocumentDefaults() const
{
    return *m_pDocumentDefaults;
}

bool CSolvaneApp::InitNewDrawing(CSolvaneDoc& document)
{
    if (!CheckSystemResources())
        return false;
    document.SetTitle(MakeUntitledTitle());
    return document.OnNewDocument(m_pDocumentDefaults.get());
}

bool CSolvaneApp::OpenArchiveDrawing(CSolvaneDoc& document, const QString& path)
{
    if (!CheckSystemResources())
        return false;
    // The drawing keeps the title it has: a file read takes its name from
    // the file, stationery stays the untitled drawing it was made as.
    return document.OnOpenDocument(path, m_pDocumentDefaults.get(), m_appDefaults.removeLinks != 0);
}

void CSolvaneApp::SetDocumentDefaultsSectionIO(DocDefault section, DefaultsSectionIO io)
{
    if (EntryOf(section).kind == DocDefaultKind::Section)
        m_sectionIO[size_t(section)] = std::move(io);
}

const CSolvaneApp::DefaultsSectionIO* CSolvaneApp::GetDocumentDefaultsSectionIO(DocDefault section) const
{
    const DefaultsSectionIO& io = m_sectionIO[size_t(section)];
    return io ? &io : nullptr;
}
