/*
 * Turns a failed open or save into the words the user sees. Framework exceptions are reduced to a
 * FileProblem, whose cause selects a string id and, for some causes, a second piece of text such
 * as a position or a name. The file's display name and that piece are put into the loaded string,
 * a first line can be set above it, and the result goes to a message box. Nothing is kept between
 * calls, so the action and the path are passed along with the problem.
 */
#include "platform/FileProblem.h"

#include "platform/MessageBox.h"
#include "platform/NestingLimits.h"
#include "platform/FileNoteStringIds.h"
#include "platform/PlatformStringIds.h"
#include "platform/Resources.h"

#include <QFileInfo>

namespace {

// Messages show the file name without its folder. A path ending in a slash has no file name and is
// shown whole: "/a/plan" gives "plan", while "/a/" stays "/a/".
QString DisplayName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

}  // namespace

FileProblem FileProblem::FromFileException(const CFileException& e)
{
    // An early end of file means that contents are missing, so it is reported as damage. There is
    // no default label: the causes without a closer match are named, and they end in the default
    // problem below.
    switch (e.m_cause) {
    case CFileException::fileNotFound:
        return FileProblem(Cause::NotFound);
    case CFileException::badPath:
        return FileProblem(Cause::BadPath);
    case CFileException::accessDenied:
        return FileProblem(Cause::AccessDenied);
    case CFileException::endOfFile:
        return FileProblem(Cause::Damaged);
    case CFileException::none:
    case CFileException::genericException:
        break;
    }
    return FileProblem();
}

FileProblem FileProblem::FromArchiveException(const CArchiveException& e, ULONGLONG offset)
{
    // Tested before the cause, because a CNestingException carries genericException and would
    // otherwise be reported as plain damage.
    if (dynamic_cast<const CNestingException*>(&e))
        return FileProblem(Cause::NestedTooDeep);
    FileProblem problem(Cause::Damaged);
    // Only a class the archive names makes this an unsupported kind; badClass with an empty
    // m_unknownClass stays Damaged.
    if (e.m_cause == CArchiveException::badClass && !e.m_unknownClass.empty()) {
        problem.m_cause = Cause::KindNotSupported;
        problem.m_kind = e.m_unknownClass;
    }
    // Stored for both causes, though the text for KindNotSupported shows the name and not the
    // offset.
    problem.m_offset = offset;
    return problem;
}

QString FileProblemText(FileAction action, const QString& path, const FileProblem& problem)
{
    const bool open = action == FileAction::Open;
    const QString name = DisplayName(path);
    // The general text for the action, which Unknown and Cancelled keep. extra stays null unless
    // the cause brings a second value, and that decides at the end how the text is filled in.
    UINT id = open ? kFileNotRead : kFileNotWritten;
    QString extra;
    switch (problem.m_cause) {
    case FileProblem::Cause::Unknown:
        break;
    case FileProblem::Cause::NotFound:
        id = kFileNotFound;
        break;
    case FileProblem::Cause::BadPath:
        id = kFileBadPath;
        break;
    case FileProblem::Cause::AccessDenied:
        id = open ? kFileReadDenied : kFileWriteDenied;
        break;
    case FileProblem::Cause::NotAFile:
        id = kFileNotAFile;
        break;
    case FileProblem::Cause::DiskFull:
        id = kFileDiskFull;
        break;
    case FileProblem::Cause::ReadOnlyDisk:
        id = kFileReadOnlyDisk;
        break;
    case FileProblem::Cause::Empty:
        id = kFileEmpty;
        break;
    case FileProblem::Cause::NotADrawing:
        id = kFileNotADrawing;
        break;
    case FileProblem::Cause::Damaged:
        // The test asks whether an offset is present, so an offset of 0 counts as known. With 120
        // and m_offsetIsLine set, the line text is chosen and "120" goes into it; without an
        // offset the text gets the file name alone.
        id = problem.m_offset ? (problem.m_offsetIsLine ? kFileDamagedAtLine : kFileDamagedAt) : kFileDamaged;
        if (problem.m_offset)
            extra = QString::number(*problem.m_offset);
        break;
    case FileProblem::Cause::NewerVersion:
        id = kFileNewerVersion;
        break;
    case FileProblem::Cause::KindNotSupported:
        id = kFileKindNotSupported;
        // Latin-1 has a character for every byte, so a name read from a file converts whatever
        // bytes it holds.
        extra = QString::fromLatin1(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::TypeNotSupported:
        id = open ? kFileCannotOpenType : kFileCannotSaveType;
        break;
    case FileProblem::Cause::NotAPicture:
        id = kFileNotAPicture;
        break;
    case FileProblem::Cause::PicturesNotPlaced:
        id = kFilePicturesNotPlaced;
        break;
    case FileProblem::Cause::ContentNotWritable:
        id = kFileContentNotWritable;
        // A nonzero string id wins over m_kind, so that the words come from the string tables
        // where they have them.
        extra = problem.m_kindText ? LoadQString(problem.m_kindText)
                                   : QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::PictureTooLarge:
        id = kFilePictureTooLarge;
        break;
    case FileProblem::Cause::NothingToShow:
        id = kFileNothingToShow;
        break;
    case FileProblem::Cause::PictureLibraryMissing:
        id = kFilePictureLibraryMissing;
        // Unlike in the other cases, m_kind is taken here to be in the system's own encoding.
        extra = QString::fromLocal8Bit(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::NestedTooDeep:
        id = open ? kFileNestedTooDeepToOpen : kFileNestedTooDeepToSave;
        // The number shown is the program's limit, not the depth found in the file.
        extra = QString::number(kMaxGroupNesting);
        break;
    case FileProblem::Cause::Truncated:
        id = kFileTruncated;
        break;
    case FileProblem::Cause::NotReadBack:
        id = kFileNotReadBack;
        extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::PictureCutShort:
        id = kFilePictureCutShort;
        extra = QString::fromLatin1(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::ColoursReplaced:
        id = kFileColoursReplaced;
        extra = QString::fromLatin1(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::CountTooLarge:
        // Without a position this cause falls back to the general damage text, which takes no
        // number.
        id = !problem.m_offset ? kFileDamaged : problem.m_offsetIsLine ? kFileCountTooLargeAtLine : kFileCountTooLargeAt;
        if (problem.m_offset)
            extra = QString::number(*problem.m_offset);
        break;
    case FileProblem::Cause::BlocksNestedTooDeep:
        id = kFileBlocksNestedTooDeep;
        extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::SelfContainingBlock:
        id = kFileSelfContainingBlock;
        extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::InsertTooLarge:
        id = kFileInsertTooLarge;
        extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::TooManyObjects:
        id = kFileTooManyObjects;
        extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::DwgNodeMissing:
        id = open ? kDwgNodeMissing : kDwgNodeMissingToSave;
        break;
    case FileProblem::Cause::DwgWriterMissing:
    case FileProblem::Cause::DwgWriterFailed:
    case FileProblem::Cause::DwgNotReadBack:
        // The three causes differ only in their text; m_kind is the second value for each.
        id = problem.m_cause == FileProblem::Cause::DwgWriterMissing  ? kDwgWriterMissing
             : problem.m_cause == FileProblem::Cause::DwgWriterFailed ? kDwgWriterFailed
                                                                      : kDwgNotReadBack;
        extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::DwgDiskFull:
        // Whether m_kind is empty tells the two texts apart. When it is, extra must stay null, so
        // that just the file name is substituted.
        id = problem.m_kind.empty() ? kDwgDiskFull : kDwgTempDiskFull;
        if (!problem.m_kind.empty())
            extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::DwgNameTooLong:
        id = kDwgNameTooLong;
        break;
    case FileProblem::Cause::Cancelled:
        break;
    case FileProblem::Cause::RecordsPassedOver:
        id = kFileRecordsPassedOver;
        extra = QString::fromLatin1(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::DwgReaderMissing:
    case FileProblem::Cause::DwgProtected:
    case FileProblem::Cause::DwgUnknownVersion:
    case FileProblem::Cause::DwgRefused:
    case FileProblem::Cause::DwgTimedOut:
    case FileProblem::Cause::DwgReaderFailed:
    case FileProblem::Cause::DwgBadOutput:
    case FileProblem::Cause::DwgTooOld:
    case FileProblem::Cause::DwgOutputTooLarge: {
        // One entry for each case label above. A cause added to the labels but not here would keep
        // the general text, so both lists have to grow together.
        static constexpr struct {
            FileProblem::Cause cause;
            UINT id;
        } kDwgTexts[] = {
            {FileProblem::Cause::DwgReaderMissing, kDwgReaderMissing},
            {FileProblem::Cause::DwgProtected, kDwgProtected},
            {FileProblem::Cause::DwgUnknownVersion, kDwgUnknownVersion},
            {FileProblem::Cause::DwgRefused, kDwgRefused},
            {FileProblem::Cause::DwgTimedOut, kDwgTimedOut},
            {FileProblem::Cause::DwgReaderFailed, kDwgReaderFailed},
            {FileProblem::Cause::DwgBadOutput, kDwgBadOutput},
            {FileProblem::Cause::DwgTooOld, kDwgTooOld},
            {FileProblem::Cause::DwgOutputTooLarge, kDwgOutputTooLarge},
        };
        for (const auto& t : kDwgTexts) {
            if (t.cause == problem.m_cause)
                id = t.id;
        }
        // Has to follow the loop, which has just set the table's text for a timeout; a save
        // replaces it with the writer's.
        if (problem.m_cause == FileProblem::Cause::DwgTimedOut && !open)
            id = kDwgWriterTimedOut;
        // DwgProtected leaves extra null, so its text receives only the file name.
        if (problem.m_cause != FileProblem::Cause::DwgProtected)
            extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    }
    }
    // Below, isNull and not isEmpty decides: an empty m_kind converts to a string that is empty
    // but not null, so "%2" is replaced by nothing and does not stay visible in the message.
    QString text = LoadQString(id);
    // Substituted in one pass, so that a name holding "%2" stays as it is.
    return extra.isNull() ? text.arg(name) : text.arg(name, extra);
}

QString FileFailureText(UINT firstLineId, FileAction action, const QString& path, const FileProblem& problem)
{
    // The first line is used as loaded, with nothing substituted, so a "%1" in it would be shown
    // as it stands. The file name appears in the text after the line break.
    return LoadQString(firstLineId) + QLatin1Char('\n') + FileProblemText(action, path, problem);
}

QString FileFailureText(FileAction action, const QString& path, const FileProblem& problem)
{
    // Any action other than Open gets the wording for saving, as in FileProblemText.
    return FileFailureText(action == FileAction::Open ? kFailedToOpen : kFailedToSave, action, path, problem);
}

void ShowFileFailure(UINT firstLineId, FileAction action, const QString& path, const FileProblem& problem)
{
    AfxMessageBox(FileFailureText(firstLineId, action, path, problem), MB_OK);
}

void ShowFileFailure(FileAction action, const QString& path, const FileProblem& problem)
{
    AfxMessageBox(FileFailureText(action, path, problem), MB_OK);
}
