// The File menu's ways for pictures and layers in and out of a drawing:
// Import Image, Load Layer and Export File; and files dropped on a drawing.

#include "app/MainFrame.h"

#include "app/DrawingImport.h"
#include "app/DrawingPictures.h"
#include "app/LoadLayerDlg.h"
#include "app/SolvaneApp.h"
#include "document/SolvaneDoc.h"
#include "formats/FileFormats.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/CmdUI.h"
#include "platform/FileProblem.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "view/SolvaneView.h"
#include "widgets/FileDialogEx.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kImportFolder = QStringLiteral("ImageImportFolder");
const QString kExportFolder = QStringLiteral("ImageExportFolder");

// A file-type list "name|pattern|name|pattern||" as the dialog's filters;
// patterns parted by ';'.
QStringList NameFilters(UINT id)
{
    QStringList filters;
    const QStringList fields = LoadQString(id).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].isEmpty())
            break;
        filters.append(QtNameFilter(fields[i], fields[i + 1]));
    }
    return filters;
}

// A drawing's title without the extension of the file it came from:
// "plan.vq60" gives "plan".
QString WithoutExtension(const QString& title)
{
    const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? title.left(dot) : title;
}

// The folder the setting names, by default the user's pictures; where that
// is not there, the folder of the last file opened or saved.
QString Folder(const QString& key)
{
    return FileDialogFolder(
        GetProfileString(kSettings, key, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)));
}

void KeepFolder(const QString& key, const QString& path)
{
    WriteProfileString(kSettings, key, QFileInfo(path).absolutePath());
}

// The file chosen in an open dialog, or empty.
QString ChooseFileToOpen(QWidget* parent, const QString& folder, const QStringList& filters)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The types' names carry their patterns already.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDirectory(folder);
    dialog.setNameFilters(filters);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

}  // namespace

void CMainFrame::AddPictureCommands(CCommandMap& map)
{
    using F = CMainFrame;
    map.Command(kCmdImportImage, &F::OnImportImage)
        .Update(kCmdImportImage, &F::OnUpdateDrawingCommand)
        .Command(kCmdLoadLayer, &F::OnLoadLayer)
        .Update(kCmdLoadLayer, &F::OnUpdateDrawingCommand)
        .Command(kCmdExportFile, &F::OnExportFile)
        .Update(kCmdExportFile, &F::OnUpdateDrawingCommand);
}

void CMainFrame::OnImportImage()
{
    CSolvaneView* view = GetActiveDrawingView();
    if (!view)
        return;
    const QString path = ChooseFileToOpen(this, Folder(kImportFolder), NameFilters(kImportTypes));
    if (path.isEmpty())
        return;
    KeepFolder(kImportFolder, path);
    ImportPictureFile(*view, path);
}

void CMainFrame::OnLoadLayer()
{
    CSolvaneView* view = GetActiveDrawingView();
    if (!view)
        return;
    const QString path = ChooseFileToOpen(this, FileDialogFolder(), NameFilters(kLoadLayerTypes));
    if (path.isEmpty())
        return;
    KeepFileDialogFolder(path);
    LoadLayerFromFile(*view, path, [this](const CSolvaneDoc& source) {
        CLoadLayerDlg dialog(source, this);
        return RunModalDialog(dialog) == QDialog::Accepted ? dialog.GetChosenRow() : -1;
    });
}

void CMainFrame::OnExportFile()
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    if (!doc)
        return;
    // Asked again until the name is of a kind it can write, or the user
    // gives up.
    for (;;) {
        QFileDialog dialog(this, LoadQString(kExportTitle));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("png"));
        // The types' names carry their patterns already.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilters(NameFilters(kExportTypes));
        dialog.setDirectory(Folder(kExportFolder));
        dialog.selectFile(WithoutExtension(doc->GetTitle()) + QStringLiteral(".png"));
        if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const QString path = dialog.selectedFiles().front();
        KeepFolder(kExportFolder, path);
        FileProblem problem;
        if (ExportDrawingPicture(*doc, path, problem))
            return;
        // A name of a kind it does not write: nothing was written.
        if (problem.m_cause == FileProblem::Cause::TypeNotSupported) {
            // A drawing type's name is no unknown kind: the user is sent to
            // where it is written.
            const FileFormat named = FileKindOfName(path).Format();
            if (named == FileFormat::DXF || named == FileFormat::DWG)
                AfxMessageBox(LoadQString(kExportDrawingTypeUnderSaveAs).arg(QFileInfo(path).suffix().toUpper()),
                              MB_OK);
            else
                AfxMessageBox(kUnknownPictureKind, MB_OK);
            continue;
        }
        ShowFileFailure(FileAction::Save, path, problem);
        return;
    }
}
