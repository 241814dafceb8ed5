#include "platform/FileProblem.h"

#include "platform/MessageBox.h"
#include "platform/NestingLimits.h"
#include "platform/Resources.h"

#include <QFileInfo>

namespace {

// The framework's first lines.
constexpr UINT kFailedToOpen = 61697;   // "Failed to open document."
constexpr UINT kFailedToSave = 61698;   // "Failed to save document."

// The second lines: %1 the file's name, %2 a byte offset or an object kind.
constexpr UINT kNotFound = 62100;
constexpr UINT kBadPath = 62101;
constexpr UINT kReadDenied = 62102;
constexpr UINT kWriteDenied = 62103;
constexpr UINT kEmpty = 62104;
constexpr UINT kNotADrawing = 62105;
constexpr UINT kDamagedAt = 62106;
constexpr UINT kDamaged = 62107;
constexpr UINT kNewerVersion = 62108;
constexpr UINT kKindNotSupported = 62109;
constexpr UINT kCannotOpenType = 62110;
constexpr UINT kCannotSaveType = 62111;
constexpr UINT kNotAPicture = 62112;
constexpr UINT kPicturesNotPlaced = 62113;
constexpr UINT kNotRead = 62114;
constexpr UINT kNotWritten = 62115;
constexpr UINT kContentNotWritable = 62116;
constexpr UINT kPictureTooLarge = 62125;
constexpr UINT kNothingToShow = 62126;
constexpr UINT kPictureLibraryMissing = 62710;
constexpr UINT kNestedTooDeepToOpen = 62117;
constexpr UINT kNestedTooDeepToSave = 62118;
constexpr UINT kDamagedAtLine = 62400;
constexpr UINT kTruncated = 62401;
constexpr UINT kCountTooLargeAtLine = 62402;
constexpr UINT kCountTooLargeAt = 62403;
constexpr UINT kBlocksNestedTooDeep = 62404;
constexpr UINT kSelfContainingBlock = 62405;
constexpr UINT kInsertTooLarge = 62406;
constexpr UINT kTooManyObjects = 62407;
constexpr UINT kDwgNodeMissing = 62540;
constexpr UINT kDwgReaderMissing = 62541;
constexpr UINT kDwgProtected = 62542;
constexpr UINT kDwgRefused = 62543;
constexpr UINT kDwgTimedOut = 62544;
constexpr UINT kDwgReaderFailed = 62545;
constexpr UINT kDwgUnknownVersion = 62546;
constexpr UINT kDwgBadOutput = 62547;
constexpr UINT kDwgTooOld = 62548;
constexpr UINT kDwgOutputTooLarge = 62549;
constexpr UINT kDwgNodeMissingToSave = 62550;
constexpr UINT kDwgWriterMissing = 62551;
constexpr UINT kDwgWriterFailed = 62552;
constexpr UINT kDwgWriterTimedOut = 62553;
constexpr UINT kDwgNotReadBack = 62554;
constexpr UINT kDwgDiskFull = 13000;
constexpr UINT kDwgNameTooLong = 13001;
constexpr UINT kDwgTempDiskFull = 13002;
constexpr UINT kNotAFile = 13060;
constexpr UINT kDiskFull = 13061;
constexpr UINT kReadOnlyDisk = 13062;
constexpr UINT kRecordsPassedOver = 13063;

QString DisplayName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

}  // namespace

FileProblem FileProblem::FromFileException(const CFileException& e)
{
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
    if (dynamic_cast<const CNestingException*>(&e))
        return FileProblem(Cause::NestedTooDeep);
    FileProblem problem(Cause::Damaged);
    if (e.m_cause == CArchiveException::badClass && !e.m_unknownClass.empty()) {
        problem.m_cause = Cause::KindNotSupported;
        problem.m_kind = e.m_unknownClass;
    }
    problem.m_offset = offset;
    return problem;
}

QString FileProblemText(FileAction action, const QString& path, const FileProblem& problem)
{
    const bool open = action == FileAction::Open;
    const QString name = DisplayName(path);
    UINT id = open ? kNotRead : kNotWritten;
    QString extra;
    switch (problem.m_cause) {
    case FileProblem::Cause::Unknown:
        break;
    case FileProblem::Cause::NotFound:
        id = kNotFound;
        break;
    case FileProblem::Cause::BadPath:
        id = kBadPath;
        break;
    case FileProblem::Cause::AccessDenied:
        id = open ? kReadDenied : kWriteDenied;
        break;
    case FileProblem::Cause::NotAFile:
        id = kNotAFile;
        break;
    case FileProblem::Cause::DiskFull:
        id = kDiskFull;
        break;
    case FileProblem::Cause::ReadOnlyDisk:
        id = kReadOnlyDisk;
        break;
    case FileProblem::Cause::Empty:
        id = kEmpty;
        break;
    case FileProblem::Cause::NotADrawing:
        id = kNotADrawing;
        break;
    case FileProblem::Cause::Damaged:
        id = problem.m_offset ? (problem.m_offsetIsLine ? kDamagedAtLine : kDamagedAt) : kDamaged;
        if (problem.m_offset)
            extra = QString::number(*problem.m_offset);
        break;
    case FileProblem::Cause::NewerVersion:
        id = kNewerVersion;
        break;
    case FileProblem::Cause::KindNotSupported:
        id = kKindNotSupported;
        extra = QString::fromLatin1(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::TypeNotSupported:
        id = open ? kCannotOpenType : kCannotSaveType;
        break;
    case FileProblem::Cause::NotAPicture:
        id = kNotAPicture;
        break;
    case FileProblem::Cause::PicturesNotPlaced:
        id = kPicturesNotPlaced;
        break;
    case FileProblem::Cause::ContentNotWritable:
        id = kContentNotWritable;
        extra = problem.m_kindText ? LoadQString(problem.m_kindText)
                                   : QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::PictureTooLarge:
        id = kPictureTooLarge;
        break;
    case FileProblem::Cause::NothingToShow:
        id = kNothingToShow;
        break;
    case FileProblem::Cause::PictureLibraryMissing:
        id = kPictureLibraryMissing;
        extra = QString::fromLocal8Bit(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::NestedTooDeep:
        id = open ? kNestedTooDeepToOpen : kNestedTooDeepToSave;
        extra = QString::number(kMaxGroupNesting);
        break;
    case FileProblem::Cause::Truncated:
        id = kTruncated;
        break;
    case FileProblem::Cause::CountTooLarge:
        id = !problem.m_offset ? kDamaged : problem.m_offsetIsLine ? kCountTooLargeAtLine : kCountTooLargeAt;
        if (problem.m_offset)
            extra = QString::number(*problem.m_offset);
        break;
    case FileProblem::Cause::BlocksNestedTooDeep:
        id = kBlocksNestedTooDeep;
        extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::SelfContainingBlock:
        id = kSelfContainingBlock;
        extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::InsertTooLarge:
        id = kInsertTooLarge;
        extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::TooManyObjects:
        id = kTooManyObjects;
        extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::DwgNodeMissing:
        id = open ? kDwgNodeMissing : kDwgNodeMissingToSave;
        break;
    case FileProblem::Cause::DwgWriterMissing:
    case FileProblem::Cause::DwgWriterFailed:
    case FileProblem::Cause::DwgNotReadBack:
        id = problem.m_cause == FileProblem::Cause::DwgWriterMissing  ? kDwgWriterMissing
             : problem.m_cause == FileProblem::Cause::DwgWriterFailed ? kDwgWriterFailed
                                                                      : kDwgNotReadBack;
        extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    case FileProblem::Cause::DwgDiskFull:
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
        id = kRecordsPassedOver;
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
        if (problem.m_cause == FileProblem::Cause::DwgTimedOut && !open)
            id = kDwgWriterTimedOut;
        if (problem.m_cause != FileProblem::Cause::DwgProtected)
            extra = QString::fromUtf8(problem.m_kind.data(), qsizetype(problem.m_kind.size()));
        break;
    }
    }
    QString text = LoadQString(id);
    // Substituted in one pass, so that a name holding "%2" stays as it is.
    return extra.isNull() ? text.arg(name) : text.arg(name, extra);
}

QString FileFailureText(UINT firstLineId, FileAction action, const QString& path, const FileProblem& problem)
{
    return LoadQString(firstLineId) + QLatin1Char('\n') + FileProblemText(action, path, problem);
}

QString FileFailureText(FileAction action, const QString& path, const FileProblem& problem)
{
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
