/*
 * Counts written bytes while they agree with the expected ones; whether m_file is set tells which
 * of the two states the object is in. Reading, seeking or setting a length also goes through
 * Diverge, which makes the file even when no byte differed. Take comes last, as it empties the
 * object.
 */
#include "undo/SnapshotOverFile.h"

// The base file owns a QFile when it opens one by path.
#include <QFile>

#include <algorithm>
#include <cstring>
#include <utility>

CSnapshotOverFile::CSnapshotOverFile(QByteArray expected, std::function<std::unique_ptr<CMemFile>()> newFile)
    : m_expected(std::move(expected)), m_newFile(std::move(newFile))
{
}

void CSnapshotOverFile::Write(const void* buffer, UINT count)
{
    if (!m_file) {
        // The size test keeps the compare inside the expected bytes: with 10 expected and 8
        // matched, a write of 3 diverges unread.
        if (qsizetype(count) <= m_expected.size() - m_matched
            && std::memcmp(m_expected.constData() + m_matched, buffer, count) == 0) {
            m_matched += qsizetype(count);
            return;
        }
        Diverge();
    }
    m_file->Write(buffer, count);
}

UINT CSnapshotOverFile::Read(void* buffer, UINT count)
{
    return Diverge().Read(buffer, count);
}

UINT CSnapshotOverFile::ReadInPlace(UINT count, const BYTE** data)
{
    return Diverge().ReadInPlace(count, data);
}

ULONGLONG CSnapshotOverFile::Seek(LONGLONG offset, UINT from)
{
    return Diverge().Seek(offset, from);
}

ULONGLONG CSnapshotOverFile::GetLength() const
{
    // Without a file there have only been appends, so the matched count is both length and
    // position.
    return m_file ? m_file->GetLength() : ULONGLONG(m_matched);
}

ULONGLONG CSnapshotOverFile::GetPosition() const
{
    return m_file ? m_file->GetPosition() : ULONGLONG(m_matched);
}

void CSnapshotOverFile::SetLength(ULONGLONG length)
{
    Diverge().SetLength(length);
}

std::unique_ptr<CMemFile> CSnapshotOverFile::Take()
{
    // A mere prefix of the expected bytes is copied out, since sharing them would add the
    // unwritten tail.
    if (!m_file && m_matched == m_expected.size())
        m_file = std::make_unique<CMemFile>(m_expected);
    else
        Diverge();
    m_expected = QByteArray();
    m_matched = 0;
    m_file->SeekToBegin();
    return std::move(m_file);
}

CMemFile& CSnapshotOverFile::Diverge()
{
    if (!m_file) {
        m_file = m_newFile();
        // Write takes a UINT count, so 2.5 GiB goes as 1, 1 and 0.5.
        constexpr qsizetype kStep = qsizetype(1) << 30;
        for (qsizetype at = 0; at < m_matched; at += kStep)
            m_file->Write(m_expected.constData() + at, UINT(std::min(kStep, m_matched - at)));
    }
    return *m_file;
}
