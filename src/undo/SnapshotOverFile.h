#pragma once
// A snapshot written over the bytes it is expected to equal. While what is
// written matches them nothing is stored; at the first difference the bytes
// matched so far are copied into a file of its own and writing goes on
// there. A step that changed nothing since the expected snapshot was taken
// (an undo right after Select All on a large drawing) then needs no memory
// for the present state: its bytes are the expected ones, shared.

#include "platform/File.h"

#include <QByteArray>

#include <functional>
#include <memory>

class CSnapshotOverFile : public CFile {
public:
    // newFile makes the file that takes the bytes once they differ.
    CSnapshotOverFile(QByteArray expected, std::function<std::unique_ptr<CMemFile>()> newFile);

    void Write(const void* buffer, UINT count) override;
    UINT Read(void* buffer, UINT count) override;
    UINT ReadInPlace(UINT count, const BYTE** data) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    ULONGLONG GetPosition() const override;
    void SetLength(ULONGLONG length) override;
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

    // Whether everything written so far equals the expected bytes from
    // their start.
    bool Matching() const { return !m_file; }
    // The bytes written, positioned at the start: the expected bytes
    // themselves when exactly those were written, else the file that took
    // them. The object is spent.
    std::unique_ptr<CMemFile> Take();

private:
    // Moves the bytes matched so far into a file of their own.
    CMemFile& Diverge();

    QByteArray m_expected;
    std::function<std::unique_ptr<CMemFile>()> m_newFile;
    qsizetype m_matched = 0;
    std::unique_ptr<CMemFile> m_file;
};
