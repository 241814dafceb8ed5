// Saving drawings: in place or through the Save As dialog, with the writer
// of the chosen file type, and what a save changes in the document.

#include "app/SolvaneApp.h"

#include "app/ChildFrame.h"
#include "ids/StringIds.h"
#include "widgets/FileDialogEx.h"
#include "app/MainFrame.h"
#include "document/SolvaneDoc.h"
#include "formats/FileFormats.h"
#include "formats/classic/ClassicWriter.h"
#include "platform/ModalDialog.h"
#include "platform/CmdUI.h"
#include "platform/DocTemplate.h"
#include "platform/FileProblem.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The type offered whose extension the file name ends in, without regard
// to case; null when none is.
const CSolvaneApp::SaveAsType* TypeOfExtension(const std::vector<CSolvaneApp::SaveAsType>& types,
                                               const QString& fileName)
{
    for (const CSolvaneApp::SaveAsType& t : types) {
        const QString extension = PatternExtension(t.pattern);
        if (!extension.isEmpty() && fileName.endsWith(extension, Qt::CaseInsensitive))
            return &t;
    }
    return nullptr;
}

// Before a .s55 or .vqd save, which keeps names in the system code page
// and in slots of their own: the names that would lose characters are
// said, and a .vq60 save, which keeps them, is offered.
enum class NamesAnswer { Write, AsVq60, Stop };
NamesAnswer AskAboutNamesNotKept(const CSolvaneDoc& document, FileFormat format)
{
    if (format != FileFormat::S55 && format != FileFormat::VQD)
        return NamesAnswer::Write;
    const std::vector<ClassicNameNotKept> names = ClassicNamesNotKept(document);
    if (names.empty())
        return NamesAnswer::Write;
    QStringList lines;
    for (const ClassicNameNotKept& n : names) {
        const UINT label = n.kind == ClassicNameNotKept::kLayer       ? kNotKeptLayerName
                           : n.kind == ClassicNameNotKept::kFieldName ? kNotKeptFieldName
                                                                      : kNotKeptReportName;
        lines << LoadQString(label).arg(n.name);
    }
    const QString text = LoadQString(kNamesNotKeptInType)
                             .arg(FileFormatExtension(format), lines.join(QLatin1Char('\n')));
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES:
        return NamesAnswer::AsVq60;
    case IDNO:
        return NamesAnswer::Write;
    default:
        return NamesAnswer::Stop;
    }
}

}  // namespace

std::vector<CSolvaneApp::SaveAsType> CSolvaneApp::SaveAsTypes() const
{
    std::vector<SaveAsType> out;
    for (const FileType* type : SaveAsFileTypes()) {
        if (m_writers.Of(type->format))
            out.push_back(SaveAsType{type->SaveName(), type->Pattern(), type->format});
    }
    return out;
}

QString CSolvaneApp::ProposedSaveName(const CSolvaneDoc& document)
{
    QString name = document.GetTitle();
    // A drawing opened from a .vq60 file is proposed as one again.
    const bool vq60 =
        document.NativeFile() && !document.Stationery() && FileKindOfName(name).Format() == FileFormat::VQ60;
    // Stationery and files of another kind lose their own extension first.
    if (document.Stationery() || !document.NativeFile()) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name + FileFormatExtension(vq60 ? FileFormat::VQ60 : FileFormat::S55);
}

bool CSolvaneApp::SaveDrawing(CSolvaneDoc& document, bool saveAs)
{
    // An edit in progress belongs to what is saved.
    document.UpdateAllViews(nullptr, kHintEndTextEdit);
    const QString path = saveAs ? QString() : document.GetPathName();
    // A file of another kind (a .vqd or .slf drawing opened) is saved anew
    // under a name of the user's choice; so is a drawing never saved.
    FileKind named = FileKindOfName(path);
    // A drawing of the program's own under a name that says none of them
    // (saved so, or renamed) keeps what it is.
    if (!(named.Serves(kSavedInPlace) || named.Serves(kSavedUnderNewName))) {
        if (const FileKind held = FileKindOfFileContent(path))
            named = held;
    }
    const bool foreign = named.Serves(kSavedUnderNewName);
    if (path.isEmpty() || foreign || !document.NativeFile())
        return SaveDrawingAs(document);
    // In place, the file keeps its own kind, whatever the drawing was made
    // from: stationery stays stationery and a drawing saved from stationery
    // under a drawing's name stays a drawing; any other name is written as
    // a .s55 drawing.
    const FileFormat format = named.Serves(kSavedInPlace) ? named.Format() : FileFormat::S55;
    if (!m_writers.Of(format))
        return SaveDrawingAs(document);
    if (const NamesAnswer names = AskAboutNamesNotKept(document, format); names != NamesAnswer::Write)
        return names == NamesAnswer::AsVq60 && SaveDrawingAs(document, true);
    return WriteDrawing(document, format, path);
}

bool CSolvaneApp::SaveDrawingAs(CSolvaneDoc& document, bool asVq60)
{
    const std::vector<SaveAsType> types = SaveAsTypes();
    if (types.empty()) {
        ShowFileFailure(FileAction::Save, document.GetTitle(), FileProblem(FileProblem::Cause::TypeNotSupported));
        return false;
    }
    std::vector<std::pair<QString, QString>> filters;
    for (const SaveAsType& t : types)
        filters.emplace_back(t.name, t.pattern);
    // In the drawing's own folder, else where the last file was opened or
    // saved.
    QString proposed = ProposedSaveName(document);
    if (asVq60 && m_writers.Of(FileFormat::VQ60))
        proposed = QFileInfo(proposed).completeBaseName() + FileFormatExtension(FileFormat::VQ60);
    const QString folder = document.GetPathName().isEmpty() ? QString()
                                                            : QFileInfo(document.GetPathName()).absolutePath();
    proposed = QDir(FileDialogFolder(folder)).filePath(proposed);
    CFileDialogEx dialog(m_pMainFrame.get(), LoadQString(kSaveAsTitle), proposed, filters);
    // The type of the name proposed is the one selected.
    const FileFormat proposedFormat = FileKindOfName(proposed).Format();
    for (const SaveAsType& t : types) {
        if (t.format == proposedFormat) {
            dialog.selectNameFilter(QtNameFilter(t.name, t.pattern));
            break;
        }
    }
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const int index = dialog.SelectedFilterIndex();
    const SaveAsType* type = &types[size_t(std::max(index, 0))];
    QString chosen = dialog.selectedFiles().front();
    // A name without any '.' takes the type's extension; a name typed with
    // the extension of another type offered is written as that type, so
    // that the file is what its name says.
    if (!QFileInfo(chosen).fileName().contains(QLatin1Char('.')))
        chosen += PatternExtension(type->pattern);
    else if (const SaveAsType* typed = TypeOfExtension(types, QFileInfo(chosen).fileName()))
        type = typed;
    const QString target = FullDocumentPath(chosen);
    KeepFileDialogFolder(target);
    if (const NamesAnswer names = AskAboutNamesNotKept(document, type->format); names != NamesAnswer::Write)
        return names == NamesAnswer::AsVq60 && SaveDrawingAs(document, true);
    // A file another window has open is replaced only when the user says
    // so, and that window then goes: left open it would show, and save
    // over, what the file no longer holds.
    CSolvaneDoc* other = DrawingWithPath(target, &document);
    if (other) {
        QString text = LoadQString(kOpenInAnotherWindow);
        text.replace(QStringLiteral("%s"), QDir::toNativeSeparators(target));
        if (AfxMessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return false;
    }
    if (!WriteDrawing(document, type->format, target))
        return false;
    if (other && DrawingWithPath(target, &document) == other)
        m_pDrawingTemplate->CloseDocument(other);
    return true;
}

bool CSolvaneApp::WriteDrawing(CSolvaneDoc& document, FileFormat format, const QString& path)
{
    const DrawingWriters::Writer& writer = m_writers.Of(format);
    FileProblem problem(FileProblem::Cause::TypeNotSupported);
    // The file that was there stays as it was when writing fails: nothing
    // is removed.
    bool written = false;
    if (writer) {
        const CWaitCursor busy;
        written = writer(document, path, problem);
    }
    if (!written) {
        // The user's Cancel in the writer's progress dialog needs no word.
        if (problem.m_cause != FileProblem::Cause::Cancelled)
            ShowFileFailure(FileAction::Save, path, problem);
        return false;
    }
    // A save in the program's own formats names the drawing after the
    // file; an export (DXF, DWG, a picture) leaves it as it was.
    switch (format) {
    case FileFormat::S55:
    case FileFormat::VQ60:
    case FileFormat::VQD:
    case FileFormat::Stationery:
        // The window names the file just written, as it would had the
        // drawing been opened from it; a .vqd drawing's next Save asks for
        // a name again, as for any drawing opened from one.
        // Clearing the modified mark moves the drawing's change stamp, as a
        // change would: the undo levels that follow the live drawing by
        // moves take their bytes first, as before a change no level records,
        // so that a change made after the save is undone with them.
        document.BeforeUnrecordedChange();
        document.SetModifiedFlag(false);
        document.SetPathName(path);
        document.SetTitle(QFileInfo(path).fileName());
        m_recentFiles.Add(path);
        NoteFileOnDisk(document);
        if (format == FileFormat::Stationery)
            document.SetStationery(1);
        else
            document.SetNativeFile(1);
        UpdateDrawingTitles(document);
        break;
    default:
        break;
    }
    return true;
}

void CSolvaneApp::UpdateDrawingTitles(CSolvaneDoc& document)
{
    if (!m_pDrawingTemplate)
        return;
    for (CFrameWnd* frame : m_pDrawingTemplate->GetFrames(&document)) {
        if (auto* child = dynamic_cast<CChildFrame*>(frame))
            child->OnUpdateFrameTitle(true);
    }
}

void CSolvaneApp::OnFileSave()
{
    if (CSolvaneDoc* document = GetActiveDrawingDoc())
        SaveDrawing(*document, false);
}

void CSolvaneApp::OnFileSaveAs()
{
    if (CSolvaneDoc* document = GetActiveDrawingDoc())
        SaveDrawing(*document, true);
}

void CSolvaneApp::OnUpdateFileSave(CCmdUI* ui)
{
    ui->Enable(GetActiveDrawingDoc() != nullptr);
}
