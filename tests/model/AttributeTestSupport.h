#pragma once
// Helpers for the attribute-record tests: archives in memory attached to a
// document of a chosen version (or to none), hand-built bytes, small
// bitmaps, and a fixture that checks no bitmap of the table leaks.

#include "document/VersionDoc.h"
#include "platform/Archive.h"
#include "platform/BitmapTable.h"
#include "platform/Dib.h"
#include "platform/File.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string_view>

// The document an archive is attached to.
enum class DocVersion { None, V1, V2 };

inline std::ostream& operator<<(std::ostream& os, DocVersion v)
{
    return os << (v == DocVersion::None ? "no document" : v == DocVersion::V1 ? "version 1" : "version 2");
}

// Little-endian bytes, built by hand.
struct LeBytes {
    QByteArray data;
    LeBytes& b(BYTE v)
    {
        data.append(char(v));
        return *this;
    }
    LeBytes& w(WORD v) { return b(BYTE(v)).b(BYTE(v >> 8)); }
    LeBytes& d(DWORD v) { return w(WORD(v)).w(WORD(v >> 16)); }
    LeBytes& raw(const QByteArray& bytes)
    {
        data.append(bytes);
        return *this;
    }
    operator QByteArray() const { return data; }
};

inline void AttachDocument(CArchive& ar, CVersionDoc& doc, DocVersion version)
{
    if (version == DocVersion::None)
        return;
    doc.Tables().m_archiveVersion = version == DocVersion::V1 ? 1 : 2;
    ar.m_pDocument = &doc;
}

template <class F>
QByteArray StoreAs(DocVersion version, F&& write)
{
    CVersionDoc doc;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    AttachDocument(ar, doc, version);
    write(ar);
    ar.Close();
    return file.Detach();
}

// Reads with a small buffer so that values straddle refills.
template <class F>
void LoadAs(DocVersion version, const QByteArray& bytes, F&& read)
{
    CVersionDoc doc;
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load, 16);
    AttachDocument(ar, doc, version);
    read(ar);
    ar.Close();
}

template <class F>
CArchiveException::Cause LoadErrorAs(DocVersion version, const QByteArray& bytes, F&& read)
{
    try {
        LoadAs(version, bytes, read);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

// An 8-bit 5 x 3 bitmap with a 16-colour table and every pixel different.
inline Dib SmallPaletteDib()
{
    Dib dib = Dib::Create(5, 3, 8);
    dib.colors.resize(16);
    dib.header.biClrUsed = 16;
    for (int i = 0; i < 16; ++i)
        dib.colors[size_t(i)] = RGBQUAD{BYTE(i * 16), BYTE(255 - i), BYTE(i * 7), 0};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            dib.ScanLine(y)[x] = BYTE((y * 5 + x) % 16);
    return dib;
}

inline bool SameDib(const Dib& a, const Dib& b)
{
    return std::memcmp(&a.header, &b.header, sizeof(BITMAPINFOHEADER)) == 0 && a.masks == b.masks &&
           a.colors == b.colors && a.bits == b.bits;
}

// Fails a test that leaves bitmaps in the table.
class BitmapLeakTest : public ::testing::Test {
protected:
    void SetUp() override { m_baseline = BitmapTable::Count(); }
    void TearDown() override { EXPECT_EQ(BitmapTable::Count(), m_baseline) << "bitmaps leaked"; }
    std::size_t Live() const { return BitmapTable::Count() - m_baseline; }
    std::size_t m_baseline = 0;
};
