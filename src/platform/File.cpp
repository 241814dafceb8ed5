/*
 * Gives readers and writers one byte-stream interface over two kinds of storage: a Qt device,
 * opened here or lent by the caller, and a byte array in memory. Device operations fetch the open
 * device through one checked accessor, and a failure becomes an exception carrying the path. The
 * memory kind overrides the virtual operations and works on its own array and position, so it
 * needs no open step. Its position may lie past the end, which its reads and writes allow for.
 */
#include "platform/File.h"

#include "platform/LargeBlock.h"
#include "platform/NoCoverage.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <limits>

// ---- CFile

CFile::CFile(const QString& path, UINT flags)
{
    // Open fills this in on both of its failure paths, so what is thrown names the cause and the
    // path, not this empty start value.
    CFileException error(CFileException::none, {});
    if (!Open(path, flags, &error))
        throw error;
}

CFile::CFile(QIODevice* device) : m_device(device)
{
    if (auto* file = qobject_cast<QFileDevice*>(device))
        m_path = file->fileName();
}

CFile::~CFile()
{
    // Abort rather than Close, because Close can throw, and an exception leaving a destructor ends
    // the program. The call reaches CFile's own version here even for a CMemFile, whose array
    // frees itself.
    Abort();
}

// Whatever was open before is dropped first, without reporting its errors. The new file reaches
// the members only once it is open, so a failed call leaves the object closed, though m_path
// already names the path that was tried.
bool CFile::Open(const QString& path, UINT flags, CFileException* error)
{
    Abort();
    m_path = path;
    const bool create = flags & modeCreate;
    const bool truncate = create && !(flags & modeNoTruncate);
    QIODevice::OpenMode mode;
    // The two lowest bits hold the access mode; the other flags lie above them. For example
    // 0x1001, modeCreate with modeWrite, opens write-only and empties the file, while 0x3001 adds
    // modeNoTruncate and opens for reading and writing with the contents kept.
    switch (flags & 3) {
    case modeRead:
        mode = QIODevice::ReadOnly;
        break;
    case modeWrite:
        // Qt empties a file opened write-only; reading access keeps it whole.
        mode = truncate ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite;
        break;
    default:
        mode = QIODevice::ReadWrite | (truncate ? QIODevice::Truncate : QIODevice::OpenMode());
        break;
    }
    // Qt would create a missing file when opening for writing; ExistingOnly makes that fail unless
    // creation was asked for.
    if (!create && (flags & 3) != modeRead)
        mode |= QIODevice::ExistingOnly;

    auto file = std::make_unique<QFile>(path);
    // A file opened to be read is a regular one: a pipe or a device of that
    // name would hold the program waiting.
    if ((flags & 3) == modeRead && !create) {
        FileProblem problem;
        if (!OpenRegularFile(*file, problem)) {
            if (error) {
                const CFileException::Cause cause =
                    problem.m_cause == FileProblem::Cause::NotFound
                        ? (path.isEmpty() || !QFileInfo(path).dir().exists() ? CFileException::badPath
                                                                              : CFileException::fileNotFound)
                    : problem.m_cause == FileProblem::Cause::AccessDenied ? CFileException::accessDenied
                                                                          : CFileException::genericException;
                *error = CFileException(cause, path.toStdString());
            }
            return false;
        }
    } else if (!file->open(mode)) {
        if (error) {
            const QFileInfo info(path);
            // The folder is tested first: a file in a missing folder does not exist either and
            // would otherwise be reported as fileNotFound.
            CFileException::Cause cause = CFileException::genericException;
            if (path.isEmpty() || !info.dir().exists())
                cause = CFileException::badPath;
            else if (file->error() == QFileDevice::PermissionsError)
                cause = CFileException::accessDenied;
            else if (!info.exists())
                cause = CFileException::fileNotFound;
            *error = CFileException(cause, path.toStdString());
        }
        return false;
    }
    m_file = std::move(file);
    m_device = m_file.get();
    return true;
}

void CFile::Fail(CFileException::Cause cause) const
{
    throw CFileException(cause, m_path.toStdString());
}

QIODevice* CFile::Device() const
{
    // A lent device can be closed by its owner, so a pointer alone is not enough.
    if (!m_device || !m_device->isOpen())
        Fail(CFileException::genericException);
    return m_device;
}

UINT CFile::ReadInPlace(UINT, const BYTE** data)
{
    *data = nullptr;
    return 0;
}

UINT CFile::Read(void* buffer, UINT count)
{
    QIODevice* device = Device();
    auto* out = static_cast<char*>(buffer);
    UINT done = 0;
    // A device may hand over less than was asked, so reading goes on until count is reached or a
    // read yields nothing. Asked for 10 bytes and given 6, then 0, this returns 6.
    while (done < count) {
        const qint64 n = device->read(out + done, qint64(count - done));
        if (n < 0)
            Fail(CFileException::genericException);
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    QIODevice* device = Device();
    const auto* in = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const qint64 n = device->write(in + done, qint64(count - done));
        // Zero counts as failure too: without progress the loop would never end.
        if (n <= 0)
            Fail(CFileException::genericException);
        done += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    QIODevice* device = Device();
    LONGLONG base = 0;
    if (from == current)
        base = device->pos();
    else if (from == end)
        base = device->size();
    LONGLONG target = 0;
    // From the end of a 100-byte file, an offset of -4 gives 96 and one of -101 fails.
    if (__builtin_add_overflow(base, offset, &target) || target < 0 || !device->seek(target))
        Fail(CFileException::genericException);
    return ULONGLONG(target);
}

ULONGLONG CFile::GetLength() const
{
    return ULONGLONG(std::max<qint64>(Device()->size(), 0));
}

ULONGLONG CFile::GetPosition() const
{
    return ULONGLONG(std::max<qint64>(Device()->pos(), 0));
}

void CFile::SetLength(ULONGLONG length)
{
    auto* file = qobject_cast<QFileDevice*>(Device());
    if (!file || !file->resize(qint64(length)))
        Fail(CFileException::genericException);
}

void CFile::Flush()
{
    auto* file = qobject_cast<QFileDevice*>(Device());
    if (file && (file->openMode() & QIODevice::WriteOnly) && !file->flush())
        Fail(CFileException::genericException);
}

void CFile::Close()
{
    if (m_file) {
        const bool writing = m_file->openMode() & QIODevice::WriteOnly;
        // close() returns no result, so the buffered bytes are flushed first to learn whether they
        // went out. The exception waits until the members are reset, so the object is closed even
        // when this throws.
        const bool ok = !writing || m_file->flush();
        m_file->close();
        m_file.reset();
        m_device = nullptr;
        if (!ok)
            Fail(CFileException::genericException);
    }
    m_device = nullptr;
}

void CFile::Abort()
{
    if (m_file)
        m_file->close();
    m_file.reset();
    m_device = nullptr;
}

// ---- CMemFile

CMemFile::CMemFile(UINT growBytes) : m_growBytes(std::max<qsizetype>(growBytes, 64))
{
}

CMemFile::CMemFile(const QByteArray& data, UINT growBytes) : CMemFile(growBytes)
{
    Attach(data);
}

CMemFile::CMemFile(const BYTE* data, size_t size, UINT growBytes) : CMemFile(growBytes)
{
    Attach(data, size);
}

void CMemFile::Attach(const QByteArray& data)
{
    m_data = data;
    m_position = 0;
}

void CMemFile::Attach(const BYTE* data, size_t size)
{
    m_data = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    m_position = 0;
}

QByteArray CMemFile::Detach()
{
    QByteArray out = std::move(m_data);
    m_data = QByteArray();
    m_position = 0;
    return out;
}

void CMemFile::Grow(qsizetype length)
{
    const qsizetype capacity = m_data.capacity();
    if (length > capacity) {
        // Write repeats this growth rule, so the two belong together.
        m_data.reserve(std::max(length, capacity + std::max(capacity / 2, m_growBytes)));
        AdviseLargeBlock(m_data.data(), size_t(m_data.capacity()));
    }
    const qsizetype old = m_data.size();
    m_data.resize(length);
    // resize leaves the new bytes uninitialised, and a lengthened file must read as zeros.
    if (length > old)
        std::memset(m_data.data() + old, 0, size_t(length - old));
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // The position may lie past the end after a seek or a shortening, which counts as nothing
    // left. With 10 bytes and the position at 7, a request for 8 copies 3 and moves to 10.
    const qsizetype left = std::max<qsizetype>(m_data.size() - m_position, 0);
    const qsizetype n = std::min<qsizetype>(count, left);
    if (n > 0) {
        std::memcpy(buffer, m_data.constData() + m_position, size_t(n));
        m_position += n;
    }
    return UINT(n);
}

UINT CMemFile::ReadInPlace(UINT count, const BYTE** data)
{
    const qsizetype left = std::max<qsizetype>(m_data.size() - m_position, 0);
    const qsizetype n = std::min<qsizetype>(count, left);
    *data = reinterpret_cast<const BYTE*>(m_data.constData()) + std::min(m_position, m_data.size());
    m_position += n;
    return UINT(n);
}

// Called for every value a writer puts out: its size tests say nothing
// about the input, so it goes without the fuzzers' instrumentation.
SOLVANE_NO_COVERAGE void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    if (m_position > std::numeric_limits<qsizetype>::max() / 2)
        throw CMemoryException();
    const qsizetype end = m_position + qsizetype(count);
    if (end > m_data.size()) {
        // Only the gap left by a seek past the end is zeroed; the rest is
        // overwritten at once.
        const qsizetype old = m_data.size();
        const qsizetype capacity = m_data.capacity();
        if (end > capacity) {
            // Grows by half the capacity or by m_growBytes, whichever is more, so that small
            // writes seldom reallocate. With a step of 1024, a capacity of 8192 becomes 12288 and
            // one of 1000 becomes 2024.
            m_data.reserve(std::max(end, capacity + std::max(capacity / 2, m_growBytes)));
            AdviseLargeBlock(m_data.data(), size_t(m_data.capacity()));
        }
        m_data.resize(end);
        // With 10 bytes and the position at 15, writing 4 zeroes bytes 10 to 14 and copies into 15
        // to 18.
        if (m_position > old)
            std::memset(m_data.data() + old, 0, size_t(m_position - old));
    }
    // data() detaches a shared array first, so copies held elsewhere keep their contents.
    std::memcpy(m_data.data() + m_position, buffer, count);
    m_position = end;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = 0;
    if (from == current)
        base = m_position;
    else if (from == end)
        base = m_data.size();
    LONGLONG target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        Fail(CFileException::genericException);
    m_position = qsizetype(target);
    return ULONGLONG(target);
}

void CMemFile::SetLength(ULONGLONG length)
{
    if (length > ULONGLONG(std::numeric_limits<qsizetype>::max() / 2))
        throw CMemoryException();
    // The position stays where it is, even if it now lies past the end.
    if (qsizetype(length) > m_data.size())
        Grow(qsizetype(length));
    else
        m_data.truncate(qsizetype(length));
}

void CMemFile::Close()
{
    m_data = QByteArray();
    m_position = 0;
}
