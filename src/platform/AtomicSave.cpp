#include "platform/AtomicSave.h"

#include "platform/Exceptions.h"
#include "platform/File.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <new>

namespace {

// Why the temporary file beside path could not be made.
FileProblem CreateProblem(const QString& path, const QSaveFile& save)
{
    const QFileInfo info(path);
    if (!info.dir().exists())
        return FileProblem(FileProblem::Cause::BadPath);
    if (save.error() == QFileDevice::PermissionsError || save.error() == QFileDevice::OpenError
        || (info.exists() && !info.isWritable()) || !QFileInfo(info.absolutePath()).isWritable())
        return FileProblem(FileProblem::Cause::AccessDenied);
    return FileProblem();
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
        save.cancelWriting();
        problem = FileProblem::FromFileException(e);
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
        problem = save.error() == QFileDevice::PermissionsError ? FileProblem(FileProblem::Cause::AccessDenied)
                                                                 : FileProblem();
        return false;
    }
    return true;
}
