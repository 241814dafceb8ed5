#include "platform/AtomicSave.h"

#include "platform/Exceptions.h"
#include "platform/File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <new>
#include <optional>

#include <sys/statvfs.h>

namespace {

// What the disk that holds the folder of path says of itself when writing
// there failed: it takes no writing at all, or it has no room left (for
// this user). Nothing when it says neither, or cannot be asked.
std::optional<FileProblem> DiskProblem(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct statvfs disk {};
    if (::statvfs(folder.constData(), &disk) != 0)
        return std::nullopt;
    if (disk.f_flag & ST_RDONLY)
        return FileProblem(FileProblem::Cause::ReadOnlyDisk);
    // A file system that keeps no blocks or no file slots at all (the
    // kernel's own, such as /proc) says none are free: it is not full.
    if ((disk.f_blocks > 0 && (disk.f_bavail == 0 || disk.f_bfree == 0)) || (disk.f_files > 0 && disk.f_favail == 0))
        return FileProblem(FileProblem::Cause::DiskFull);
    return std::nullopt;
}

// Why the temporary file beside path could not be made.
FileProblem CreateProblem(const QString& path, const QSaveFile& save)
{
    const QFileInfo info(path);
    if (!info.dir().exists())
        return FileProblem(FileProblem::Cause::BadPath);
    if (const std::optional<FileProblem> disk = DiskProblem(path))
        return *disk;
    if (save.error() == QFileDevice::PermissionsError || save.error() == QFileDevice::OpenError
        || (info.exists() && !info.isWritable()) || !QFileInfo(info.absolutePath()).isWritable())
        return FileProblem(FileProblem::Cause::AccessDenied);
    return FileProblem();
}

// Why writing or putting the written file in place failed: the disk's
// state is looked at while what was written still takes its room.
FileProblem WriteProblem(const QString& path, const QSaveFile& save, FileProblem known)
{
    if (save.error() == QFileDevice::ResourceError)
        return FileProblem(FileProblem::Cause::DiskFull);
    if (known.m_cause == FileProblem::Cause::Unknown) {
        if (const std::optional<FileProblem> disk = DiskProblem(path))
            return *disk;
        if (save.error() == QFileDevice::PermissionsError)
            return FileProblem(FileProblem::Cause::AccessDenied);
    }
    return known;
}

} // namespace

bool SaveFileAtomically(const QString& path, FileProblem& problem, const std::function<void(CFile&)>& write)
{
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly)) {
        problem = CreateProblem(path, save);
        return false;
    }
    try {
        CFile file(&save);
        write(file);
        file.Flush();
    } catch (const UnwritableContent& e) {
        save.cancelWriting();
        problem = FileProblem(FileProblem::Cause::ContentNotWritable);
        problem.m_kind = e.m_kind;
        problem.m_kindText = e.m_kindText;
        return false;
    } catch (const CFileException& e) {
        problem = WriteProblem(path, save, FileProblem::FromFileException(e));
        save.cancelWriting();
        return false;
    } catch (const CException&) {
        save.cancelWriting();
        problem = FileProblem();
        return false;
    } catch (const std::bad_alloc&) {
        save.cancelWriting();
        problem = FileProblem();
        return false;
    }
    if (!save.commit()) {
        problem = WriteProblem(path, save, FileProblem());
        return false;
    }
    return true;
}
