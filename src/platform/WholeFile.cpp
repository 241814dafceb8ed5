#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

bool ReadWholeFile(const QString& path, QByteArray& bytes, FileProblem& problem, const FileExtentCheck& check,
                   std::size_t headSize, std::size_t tailSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QFileInfo info(path);
        problem = FileProblem(!info.exists() ? FileProblem::Cause::NotFound
                              : !info.isReadable() ? FileProblem::Cause::AccessDenied
                                                   : FileProblem::Cause::Unknown);
        return false;
    }
    const qint64 size = file.size();
    if (size == 0) {
        problem = FileProblem(FileProblem::Cause::Empty);
        return false;
    }
    if (size > qint64(0xFFFFFFFFu)) {
        problem = FileProblem(FileProblem::Cause::NotADrawing);
        return false;
    }
    const qint64 tailLength = std::min<qint64>(qint64(tailSize), size);
    QByteArray tail;
    if (file.seek(size - tailLength))
        tail = file.read(tailLength);
    if (tail.size() != tailLength || !file.seek(0)) {
        problem = FileProblem();
        return false;
    }
    // From the start, as far as the reader asks; without a check, all of it.
    qint64 wanted = check ? std::min<qint64>(qint64(headSize), size) : size;
    bytes.clear();
    for (;;) {
        if (wanted > bytes.size()) {
            const QByteArray more = file.read(wanted - bytes.size());
            bytes.append(more);
            if (bytes.size() != wanted) {
                problem = FileProblem();
                return false;
            }
        }
        if (!check)
            return true;
        const std::optional<unsigned long long> extent =
            check(FileEnds{FileBytes(bytes), FileBytes(tail), static_cast<unsigned long long>(size)}, problem);
        if (!extent)
            return false;
        const qint64 next = qint64(std::min<unsigned long long>(*extent, static_cast<unsigned long long>(size)));
        if (next <= bytes.size()) {
            bytes.truncate(std::max<qint64>(next, 0));
            return true;
        }
        wanted = next;
    }
}
