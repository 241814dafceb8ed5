#pragma once
// Byte files for archives and writers: CFile over a disk file or any open
// QIODevice, and CMemFile, a growable file in memory (undo snapshots, the
// clipboard, settings blobs). Failures throw CFileException.

#include "platform/Exceptions.h"
#include "platform/Win32.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;
class QIODevice;

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        // Sharing and text modes have no meaning here; accepted and ignored.
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,      // create, or empty an existing file...
        modeNoTruncate = 0x2000,  // ...unless this is given too
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens the file or throws CFileException.
    CFile(const QString& path, UINT flags);
    // Reads and writes an open device owned by the caller (for example a
    // QSaveFile that is committed after the archive is closed).
    explicit CFile(QIODevice* device);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // False with the cause in *error (when given) when the file cannot be opened.
    bool Open(const QString& path, UINT flags, CFileException* error = nullptr);

    // Reads up to count bytes; fewer only at the end of the file.
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    // For files whose bytes lie in memory, so that a reader need not copy
    // them: sets *data to up to count bytes from the position on and moves
    // the position past them; the bytes stay valid until the file is next
    // written, resized or closed. Other files leave *data null and return 0,
    // and are read through Read.
    virtual UINT ReadInPlace(UINT count, const BYTE** data);
    // Returns the new position.
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();
    // Closes a file this object opened; a wrapped device is only let go.
    virtual void Close();
    // Close without reporting errors.
    virtual void Abort();

    const QString& GetFilePath() const { return m_path; }

protected:
    [[noreturn]] void Fail(CFileException::Cause cause) const;
    QIODevice* Device() const;   // the open device, or throws

    QString m_path;

private:
    std::unique_ptr<QFile> m_file;   // set when this object opened the file
    QIODevice* m_device = nullptr;
};

// A file in memory that grows as it is written. The contents live in a
// QByteArray, so handing them to Qt (clipboard, settings) and back costs no
// copy until one side writes.
class CMemFile : public CFile {
public:
    // growBytes is the smallest step by which the memory grows; it grows
    // faster as the file gets larger.
    explicit CMemFile(UINT growBytes = 1024);
    // A file holding these bytes, positioned at the start.
    explicit CMemFile(const QByteArray& data, UINT growBytes = 1024);
    // A file over the caller's bytes, which must stay alive and unchanged
    // while it is read; writing first copies them.
    CMemFile(const BYTE* data, size_t size, UINT growBytes = 1024);

    void Attach(const QByteArray& data);
    void Attach(const BYTE* data, size_t size);
    // Hands over the contents and leaves the file empty.
    QByteArray Detach();

    // The contents: GetLength() bytes, valid until the next write.
    const BYTE* GetData() const { return reinterpret_cast<const BYTE*>(m_data.constData()); }
    // The contents as a shared byte array (no copy).
    const QByteArray& GetBytes() const { return m_data; }

    UINT Read(void* buffer, UINT count) override;
    UINT ReadInPlace(UINT count, const BYTE** data) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override { return ULONGLONG(m_data.size()); }
    ULONGLONG GetPosition() const override { return m_position; }
    void SetLength(ULONGLONG length) override;
    void Flush() override {}
    // Frees the contents.
    void Close() override;
    void Abort() override { Close(); }

private:
    void Grow(qsizetype length);

    QByteArray m_data;
    qsizetype m_position = 0;
    qsizetype m_growBytes;
};
