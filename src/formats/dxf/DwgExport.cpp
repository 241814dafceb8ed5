// The DWG export: the drawing as our DXF writer writes it, made a DWG by the
// DWG writer's helper, put in place of the target whole.

#include "formats/dxf/OpenDWGio.h"

#include "document/SolvaneDoc.h"
#include "formats/dxf/DwgImportHost.h"
#include "formats/dxf/DwgWriter.h"
#include "formats/dxf/DxfWriter.h"
#include "platform/AtomicSave.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The meter's steps: one when the DXF is written, the helper's (it writes
// the DWG and reads it back), our DXF reader's on what it read back, one
// before the DWG is put in place.
constexpr int kHelperSteps = 98;
constexpr int kReadBackSteps = 100;
constexpr int kExportSteps = kHelperSteps + kReadBackSteps + 2;

// The export's temporary files are known by their names, which carry the
// process that made them: the DXF in the system's temporary folder
// ("dxf.solvane.<process>.XXXXXX.dxf"), the DWG beside its target until it
// takes the target's place (".solvane-dwg.<process>.XXXXXX"). Their length
// does not depend on the target's name. What a process that was killed
// left of them is removed by the next export that uses the folder.
constexpr const char* kDxfPattern = R"(^dxf\.solvane\.([0-9]+)\.[A-Za-z0-9]{6}\.dxf$)";
constexpr const char* kDwgPattern = R"(^\.solvane-dwg\.([0-9]+)\.[A-Za-z0-9]{6}$)";

QString TemporaryDxfName()
{
    return QStringLiteral("dxf.solvane.%1.XXXXXX.dxf").arg(::getpid());
}

QString TemporaryDwgName()
{
    return QStringLiteral(".solvane-dwg.%1.XXXXXX").arg(::getpid());
}

// Removes the files of the folder whose names are ours (pattern) and whose
// process has ended: plain files of this user only, never one that a live
// process (this one included) may still be writing.
void RemoveStaleFiles(const QString& folder, const char* pattern)
{
    const QRegularExpression ours(QString::fromLatin1(pattern));
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qlonglong pid = match.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > INT_MAX || pid == ::getpid())
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        ::unlink(path.constData());
    }
}

// Whether the file system of the target's folder takes a name as long as
// the target's.
bool NameFits(const QFileInfo& target)
{
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    const qsizetype length = QFile::encodeName(target.fileName()).size();
    return length <= (limit > 0 ? limit : NAME_MAX)
           && folder.size() + 1 + length < PATH_MAX;
}

bool IsDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// The file a save at path writes: a link is followed, so that the file it
// names takes the drawing and the link stays, as the other saves do.
QString SaveTarget(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return QFileInfo(target).absoluteFilePath();
    }
    return info.absoluteFilePath();
}

// Why no file could be made at target: a disk that takes no writing is
// named as the other writers name it.
FileProblem CreateProblem(const QFileInfo& target)
{
    if (!target.dir().exists())
        return FileProblem(FileProblem::Cause::BadPath);
    if (const std::optional<FileProblem> disk = DiskProblem(target.absoluteFilePath());
        disk && disk->m_cause == FileProblem::Cause::ReadOnlyDisk)
        return *disk;
    if (target.isDir() || (target.exists() && !target.isWritable()) || !QFileInfo(target.absolutePath()).isWritable())
        return FileProblem(FileProblem::Cause::AccessDenied);
    return FileProblem();
}

// A full disk of the temporary folder.
FileProblem TemporaryDiskFull()
{
    FileProblem problem(FileProblem::Cause::DwgDiskFull);
    problem.m_kind = QDir::toNativeSeparators(QDir::tempPath()).toStdString();
    return problem;
}

// The drawing as DXF into the temporary file; false with the cause.
bool WriteTemporaryDxf(const CSolvaneDoc& doc, QTemporaryFile& dxf, FileProblem& problem)
{
    try {
        CFile file(&dxf);
        WriteDXF(doc, file);
        file.Flush();
    } catch (const UnwritableContent& e) {
        problem = FileProblem(FileProblem::Cause::ContentNotWritable);
        problem.m_kind = e.m_kind;
        problem.m_kindText = e.m_kindText;
        return false;
    } catch (const CFileException& e) {
        const int error = errno;
        problem = IsDiskFull(error) ? TemporaryDiskFull() : FileProblem::FromFileException(e);
        return false;
    } catch (const CException&) {
        problem = FileProblem();
        return false;
    }
    errno = 0;
    dxf.close();
    if (dxf.error() != QFileDevice::NoError) {
        problem = IsDiskFull(errno) ? TemporaryDiskFull() : FileProblem();
        return false;
    }
    return true;
}

// Whether the file holds a DWG of the version the writer writes.
bool IsWrittenDwg(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(qint64(sizeof kDwgExportVersion) - 1);
    return head == QByteArray(kDwgExportVersion) && file.size() > 128;
}

// The permissions the DWG takes: those of the file it replaces, else those
// of a new file under the process's mask.
QFile::Permissions NewFilePermissions(const QFileInfo& target)
{
    if (target.exists())
        return target.permissions();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFile::Permissions p;
    if (mode & S_IRUSR)
        p |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & S_IWUSR)
        p |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & S_IRGRP)
        p |= QFile::ReadGroup;
    if (mode & S_IWGRP)
        p |= QFile::WriteGroup;
    if (mode & S_IROTH)
        p |= QFile::ReadOther;
    if (mode & S_IWOTH)
        p |= QFile::WriteOther;
    return p;
}

// The written DWG on the disk before it takes the target's name, so that a
// crash after the rename never leaves the name on an empty file.
bool SyncToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

bool COpenDWGio::Export(CSolvaneDoc& doc, const QString& path, const DwgWriterSetup& setup, FileProblem& problem)
{
    m_pDoc = &doc;
    m_abort = false;
    try {
        cad::ProgressMeter& meter = m_host.ProgressMeter();
        meter.SetLimit(kExportSteps);
        const cad::MeterRun running(meter);

        // The DWG goes into a new file beside the target, which keeps what
        // it holds until the DWG is whole.
        const QFileInfo target(SaveTarget(path));
        if (!target.dir().exists() || target.isDir() || (target.exists() && !target.isWritable())) {
            problem = CreateProblem(target);
            return false;
        }
        if (!NameFits(target)) {
            problem = FileProblem(FileProblem::Cause::DwgNameTooLong);
            return false;
        }
        RemoveStaleFiles(target.absolutePath(), kDwgPattern);
        QTemporaryFile dwg(target.dir().filePath(TemporaryDwgName()));
        if (!dwg.open()) {
            problem = IsDiskFull(errno) ? FileProblem(FileProblem::Cause::DwgDiskFull) : CreateProblem(target);
            return false;
        }
        dwg.close();

        // The drawing as our DXF writer writes it, in the system's
        // temporary folder.
        RemoveStaleFiles(QDir::tempPath(), kDxfPattern);
        QTemporaryFile dxf(QDir(QDir::tempPath()).filePath(TemporaryDxfName()));
        if (!dxf.open()) {
            problem = IsDiskFull(errno) ? TemporaryDiskFull() : FileProblem();
            return false;
        }
        if (!WriteTemporaryDxf(*m_pDoc, dxf, problem))
            return false;
        meter.MeterProgress();

        // The helper writes the DWG and hands over what it reads back of it.
        QByteArray readBack;
        if (!WriteDwgFromDxf(dxf.fileName(), dwg.fileName(), target.fileName(), setup, &meter, kHelperSteps, readBack,
                             problem))
            return false;
        dxf.remove();

        // Only a DWG that our import reads back takes the target's place,
        // on the disk, with the target's permissions.
        if (!IsWrittenDwg(dwg.fileName())) {
            problem = FileProblem();
            return false;
        }
        if (!ReadBackDxf(readBack, target.fileName(), &meter, problem))
            return false;
        readBack = QByteArray();
        if (!QFile::setPermissions(dwg.fileName(), NewFilePermissions(target)) || !SyncToDisk(dwg.fileName())) {
            problem = FileProblem();
            return false;
        }
        // The last step, before the file is in place: a Cancel from here on
        // would come too late to keep it out.
        meter.MeterProgress();
        if (std::rename(QFile::encodeName(dwg.fileName()).constData(),
                        QFile::encodeName(target.absoluteFilePath()).constData())
            != 0) {
            const int error = errno;
            problem = FileProblem(error == EROFS                                  ? FileProblem::Cause::ReadOnlyDisk
                                  : error == EACCES || error == EPERM           ? FileProblem::Cause::AccessDenied
                                  : error == ENAMETOOLONG                             ? FileProblem::Cause::DwgNameTooLong
                                  : IsDiskFull(error)                                 ? FileProblem::Cause::DwgDiskFull
                                                                                      : FileProblem::Cause::Unknown);
            return false;
        }
        dwg.setAutoRemove(false);
        return true;
    } catch (const cad::UserBreak&) {
        m_abort = true;
        problem = FileProblem(FileProblem::Cause::Cancelled);
    } catch (const std::bad_alloc&) {
        problem = FileProblem();
    } catch (...) {
        // Anything else: the file could not be written, for no cause we can name.
        problem = FileProblem();
    }
    return false;
}

bool ExportDWG(CSolvaneDoc& doc, const QString& path, DwgImportHost& host, FileProblem& problem,
               const DwgWriterSetup* setup)
{
    COpenDWGio io(doc, host);
    return io.Export(doc, path, setup ? *setup : FindDwgWriter(), problem);
}
