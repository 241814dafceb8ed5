// The DWG export: the drawing as our DXF writer writes it, made a DWG by the
// DWG writer's helper, put in place of the target whole.

#include "formats/dxf/OpenDWGio.h"

#include "document/SolvaneDoc.h"
#include "formats/dxf/DwgImportHost.h"
#include "formats/dxf/DwgWriter.h"
#include "formats/dxf/DxfWriter.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The meter's steps: one when the DXF is written, the writer's, the
// reader's while it reads the DWG back, one before the DWG is put in place.
constexpr int kHelperSteps = 98;
constexpr int kReadBackSteps = 200;
constexpr int kExportSteps = kHelperSteps + kReadBackSteps + 2;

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

// Why no file could be made at target.
FileProblem CreateProblem(const QFileInfo& target)
{
    if (!target.dir().exists())
        return FileProblem(FileProblem::Cause::BadPath);
    if (target.isDir() || (target.exists() && !target.isWritable()) || !QFileInfo(target.absolutePath()).isWritable())
        return FileProblem(FileProblem::Cause::AccessDenied);
    return FileProblem();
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
        problem = FileProblem::FromFileException(e);
        return false;
    } catch (const CException&) {
        problem = FileProblem();
        return false;
    }
    dxf.close();
    if (dxf.error() != QFileDevice::NoError) {
        problem = FileProblem();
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
        QTemporaryFile dwg(target.dir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
        if (!dwg.open()) {
            problem = CreateProblem(target);
            return false;
        }
        dwg.close();

        // The drawing as our DXF writer writes it, in the system's
        // temporary folder.
        QTemporaryFile dxf(QDir(QDir::tempPath()).filePath(QStringLiteral("dxfXXXXXX.dxf")));
        if (!dxf.open()) {
            problem = FileProblem();
            return false;
        }
        if (!WriteTemporaryDxf(*m_pDoc, dxf, problem))
            return false;
        meter.MeterProgress();

        if (!WriteDwgFromDxf(dxf.fileName(), dwg.fileName(), setup, &meter, kHelperSteps, problem))
            return false;
        dxf.remove();

        // Only a DWG that our import reads back takes the target's place,
        // on the disk, with the target's permissions.
        if (!IsWrittenDwg(dwg.fileName())) {
            problem = FileProblem();
            return false;
        }
        if (!ReadBackDwg(dwg.fileName(), target.fileName(), setup.reader, &meter, problem))
            return false;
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
            problem = FileProblem(errno == EACCES || errno == EPERM || errno == EROFS ? FileProblem::Cause::AccessDenied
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
