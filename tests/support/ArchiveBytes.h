#pragma once
// Archive helpers shared by the subsystem tests: hand-built little-endian
// byte sequences, and storing into and loading from memory.

#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <QByteArray>

#include <cstring>
#include <string_view>

// Little-endian bytes, built by hand.
struct Bytes {
    QByteArray data;

    Bytes& b(BYTE v)
    {
        data.append(char(v));
        return *this;
    }
    Bytes& w(WORD v) { return b(BYTE(v)).b(BYTE(v >> 8)); }
    Bytes& d(DWORD v) { return w(WORD(v)).w(WORD(v >> 16)); }
    Bytes& q(ULONGLONG v) { return d(DWORD(v)).d(DWORD(v >> 32)); }
    Bytes& f(double v)
    {
        ULONGLONG bits;
        std::memcpy(&bits, &v, sizeof bits);
        return q(bits);
    }
    Bytes& raw(std::string_view s)
    {
        data.append(s.data(), qsizetype(s.size()));
        return *this;
    }
    Bytes& raw(const void* p, size_t n)
    {
        data.append(static_cast<const char*>(p), qsizetype(n));
        return *this;
    }
    // A short archive string: one length byte, then the bytes.
    Bytes& str(std::string_view s) { return b(BYTE(s.size())).raw(s); }
    // A new-class record: tag, schema, name length, name.
    Bytes& newClass(std::string_view name, WORD schema = 1)
    {
        return w(0xFFFF).w(schema).w(WORD(name.size())).raw(name);
    }
    operator QByteArray() const { return data; }
};

template <class F>
QByteArray Store(F&& write, int bufferSize = 4096)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store, bufferSize);
    write(ar);
    ar.Close();
    return file.Detach();
}

template <class F>
void Load(const QByteArray& bytes, F&& read, int bufferSize = 4096)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load, bufferSize);
    read(ar);
    ar.Close();
}

// The cause of the archive exception that loading throws, or none.
template <class F>
CArchiveException::Cause LoadError(const QByteArray& bytes, F&& read)
{
    try {
        Load(bytes, read);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}
