#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>

bool ReadWholeFile(const QString& path, QByteArray& bytes, FileProblem& problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QFileInfo info(path);
        problem = FileProblem(!info.exists() ? FileProblem::Cause::NotFound
                              : !info.isReadable() ? FileProblem::Cause::AccessDenied
                                                   : FileProblem::Cause::Unknown);
        return false;
    }
    if (file.size() > qint64(0xFFFFFFFFu)) {
        problem = FileProblem(FileProblem::Cause::NotADrawing);
        return false;
    }
    bytes = file.readAll();
    if (bytes.size() != file.size()) {
        problem = FileProblem();
        return false;
    }
    return true;
}
