#include "platform/AtomicSave.h"

#include "platform/Exceptions.h"
#include "platform/File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

namespace {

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

// The bytes of the temporary file as they are on the disk, read through its
// own descriptor (or, where that was opened for writing alone, through a
// descriptor of its own); false when they cannot be read whole.
bool ReadWrittenFile(int handle, QByteArray& bytes)
{
    struct stat st {};
    if (handle < 0 || ::fstat(handle, &st) != 0 || st.st_size < 0 || st.st_size > qint64(0x7FFFFFFF))
        return false;
    bytes.resize(qsizetype(st.st_size));
    int fd = handle;
    int own = -1;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EBADF && own < 0) {
            own = ::open(QByteArray("/proc/self/fd/" + QByteArray::number(handle)).constData(), O_RDONLY | O_CLOEXEC);
            if (own >= 0) {
                fd = own;
                continue;
            }
        }
        break;
    }
    if (own >= 0)
        ::close(own);
    return done == bytes.size();
}

} // namespace

bool SaveFileAtomically(const QString& path, FileProblem& problem, const std::function<void(CFile&)>& write)
{
    return SaveFileAtomically(path, problem, write, WrittenFileCheck());
}

bool SaveFileAtomically(const QString& path, FileProblem& problem, const std::function<void(CFile&)>& write,
                        const WrittenFileCheck& readBack)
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
    if (readBack) {
        // What the reader takes is what the file holds: the bytes come back
        // from the disk, not from what the writer meant to write.
        QByteArray written;
        FileProblem said;
        bool taken = false;
        try {
            taken = ReadWrittenFile(save.handle(), written)
                    && readBack({reinterpret_cast<const unsigned char*>(written.constData()),
                                 std::size_t(written.size())},
                                said);
        } catch (const std::bad_alloc&) {
            said = FileProblem();
        } catch (const CException&) {
            said = FileProblem();
        }
        if (!taken) {
            save.cancelWriting();
            // A reader that gave its words whole (NotReadBack) is taken at
            // them; any other cause is said as opening the file says it.
            problem = FileProblem(FileProblem::Cause::NotReadBack);
            problem.m_kind = said.m_cause == FileProblem::Cause::NotReadBack
                                 ? said.m_kind
                                 : FileProblemText(FileAction::Open, path, said).toStdString();
            return false;
        }
    }
    if (!save.commit()) {
        problem = WriteProblem(path, save, FileProblem());
        return false;
    }
    return true;
}
