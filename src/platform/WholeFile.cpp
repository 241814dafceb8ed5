#include "platform/WholeFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <deque>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Unreached bytes a file may hold whatever its size: slack a writer may
// leave between its parts.
constexpr unsigned long long kUnreachedSlack = 4ull << 20;

// Reads length bytes at the file's position onto the end of bytes, in
// place: the buffer grows once, to what it will hold.
bool ReadOnto(QFile& file, QByteArray& bytes, qint64 length)
{
    const qint64 had = bytes.size();
    bytes.resize(had + length);
    qint64 done = 0;
    while (done < length) {
        const qint64 got = file.read(bytes.data() + had + done, length - done);
        if (got <= 0)
            break;
        done += got;
    }
    if (done != length) {
        bytes.truncate(had + done);
        return false;
    }
    return true;
}

} // namespace

bool OpenRegularFile(QFile& file, FileProblem& problem)
{
    // Opened without waiting: a pipe opened for reading waits for a
    // writer, and a device may never answer. What was opened is looked at,
    // not the name, so nothing can be put in its place in between.
    const QByteArray name = QFile::encodeName(file.fileName());
    const int fd = name.isEmpty() ? -1 : ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = name.isEmpty() ? ENOENT : errno;
        problem = FileProblem(error == ENOENT || error == ENOTDIR ? FileProblem::Cause::NotFound
                              : error == EACCES || error == EPERM ? FileProblem::Cause::AccessDenied
                                                                  : FileProblem::Cause::Unknown);
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        problem = FileProblem(FileProblem::Cause::NotAFile);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        problem = FileProblem();
        return false;
    }
    return true;
}

bool PartsHoldTogether(FileParts parts, unsigned long long extent, FileProblem& problem)
{
    std::sort(parts.begin(), parts.end());
    unsigned long long reached = 0;
    unsigned long long covered = 0;   // the parts reach [0, covered) without a gap after it
    unsigned long long gapAt = 0;
    unsigned long long widest = 0;
    const auto gap = [&](unsigned long long from, unsigned long long to) {
        if (to > from && to - from > widest) {
            widest = to - from;
            gapAt = from;
        }
    };
    for (const auto& [offset, length] : parts) {
        const unsigned long long start = std::min(offset, extent);
        const unsigned long long end = start + std::min(length, extent - start);
        if (end <= covered)
            continue;
        gap(covered, start);
        reached += end - std::max(start, covered);
        covered = end;
    }
    gap(covered, extent);
    const unsigned long long unreached = extent - reached;
    if (unreached <= kUnreachedSlack || unreached <= reached)
        return true;
    problem = FileProblem(FileProblem::Cause::Damaged);
    problem.m_offset = gapAt;
    return false;
}

bool ReadWholeFile(const QString& path, QByteArray& bytes, FileProblem& problem, const FileExtentCheck& check,
                   std::size_t headSize, std::size_t tailSize)
{
    bytes.clear();
    QFile file(path);
    // A pipe, a device or a folder is said to be one, by every reader
    // alike.
    if (!OpenRegularFile(file, problem))
        return false;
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
    if (!file.seek(size - tailLength) || !ReadOnto(file, tail, tailLength)) {
        problem = FileProblem();
        return false;
    }
    // The parts the check looked at, held while it decides.
    std::deque<QByteArray> parts;
    const auto readPart = [&](unsigned long long offset, std::size_t length) -> std::span<const unsigned char> {
        const unsigned long long whole = static_cast<unsigned long long>(size);
        if (offset > whole || length > whole - offset)
            return {};
        QByteArray& part = parts.emplace_back();
        if (!file.seek(qint64(offset)) || !ReadOnto(file, part, qint64(length)))
            return {};
        return FileBytes(part);
    };
    // From the start, as far as the reader asks; without a check, all of it.
    // The buffer grows in place, so the file is held once.
    qint64 wanted = check ? std::min<qint64>(qint64(headSize), size) : size;
    for (;;) {
        if (wanted > bytes.size()) {
            bytes.reserve(wanted);
            if (!file.seek(bytes.size()) || !ReadOnto(file, bytes, wanted - bytes.size())) {
                problem = FileProblem();
                return false;
            }
        }
        if (!check)
            return true;
        const std::optional<unsigned long long> extent =
            check(FileEnds{FileBytes(bytes), FileBytes(tail), static_cast<unsigned long long>(size), readPart},
                  problem);
        parts.clear();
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
