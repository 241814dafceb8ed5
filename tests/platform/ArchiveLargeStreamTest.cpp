// Large archives: many objects of several classes with back-references on
// both sides of the long-index escape, strings straddling buffer refills, and
// memory files that grow through many steps and are read in place. The bytes
// are checked against an encoder written out here from the archive form, so
// the writer's lookups and the reader's in-place reads cannot drift from it.

#include "platform/ArchiveTestSupport.h"

#include <QFile>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// What the stream holds, step by step.
struct Step {
    enum Kind { Null, New, Back } kind;
    CObject* object;   // New and Back
};

// The stream written out from the rules of the archive form, with a
// std::map for identity.
class ReferenceEncoder {
public:
    void Put(const Step& step)
    {
        if (step.kind == Step::Null) {
            m_bytes.w(0);
            return;
        }
        if (step.kind == Step::Back) {
            Tag(m_indices.at(step.object), false);
            return;
        }
        const CRuntimeClass* cls = step.object->GetRuntimeClass();
        if (const auto found = m_indices.find(cls); found != m_indices.end()) {
            Tag(found->second, true);
        } else {
            m_bytes.newClass(cls->m_lpszClassName);
            m_indices[cls] = m_next++;
        }
        m_indices[step.object] = m_next++;
        if (const auto* item = dynamic_cast<const ArItem*>(step.object))
            m_bytes.d(DWORD(item->m_value));
    }
    const QByteArray& Bytes_() const { return m_bytes.data; }

private:
    void Tag(DWORD index, bool isClass)
    {
        if (index < 0x7FFF)
            m_bytes.w(WORD(isClass ? 0x8000 | index : index));
        else
            m_bytes.w(0x7FFF).d(isClass ? 0x80000000u | index : index);
    }

    Bytes m_bytes;
    std::map<const void*, DWORD> m_indices;
    DWORD m_next = 1;
};

// Index of the first differing byte, or -1.
qsizetype FirstDifference(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? -1 : n;
}

// About 0x9000 new objects in runs of three classes, with nulls and
// back-references to objects written early (small indices) and late
// (escaped indices) mixed in.
class LargeStream : public ArchiveTest {
protected:
    void TearDown() override
    {
        m_owned.clear();
        ArchiveTest::TearDown();
    }
    void Build()
    {
        std::mt19937 random(11);
        int run = 0;
        int kind = 0;
        for (int i = 0; i < 0x9000; ++i) {
            if (run-- <= 0) {
                kind = int(random() % 3);
                run = int(random() % 40);
            }
            CObject* object = nullptr;
            if (kind == 0)
                object = m_owned.emplace_back(std::make_unique<ArItem>(i)).get();
            else if (kind == 1)
                object = m_owned.emplace_back(std::make_unique<ArOther>()).get();
            else
                object = m_owned.emplace_back(std::make_unique<ArShape>()).get();
            m_steps.push_back({Step::New, object});
            const unsigned roll = random() % 16;
            if (roll == 0)
                m_steps.push_back({Step::Null, nullptr});
            else if (roll < 4)
                m_steps.push_back({Step::Back, m_owned[random() % m_owned.size()].get()});
        }
        // The first and the last object again, and the ones about the escape.
        for (const size_t i : {size_t(0), m_owned.size() - 1, size_t(0x3FF0), size_t(0x4100)})
            m_steps.push_back({Step::Back, m_owned[i].get()});
    }

    std::vector<std::unique_ptr<ArTracked>> m_owned;
    std::vector<Step> m_steps;
};

TEST_F(LargeStream, BytesMatchTheArchiveFormAndReadBackAsTheSameGraph)
{
    Build();
    ReferenceEncoder reference;
    for (const Step& step : m_steps)
        reference.Put(step);
    const QByteArray expected = reference.Bytes_();
    ASSERT_GT(expected.size(), 0x20000);

    for (const int bufferSize : {64, 4096}) {
        SCOPED_TRACE(bufferSize);
        const QByteArray bytes = Store(
            [&](CArchive& ar) {
                for (const Step& step : m_steps)
                    ar.WriteObject(step.kind == Step::Null ? nullptr : step.object);
            },
            bufferSize);
        EXPECT_EQ(bytes.size(), expected.size());
        EXPECT_EQ(FirstDifference(bytes, expected), -1);

        // Read back: the same graph, each back-reference naming the object
        // read at the same place.
        std::map<const CObject*, CObject*> readAs;
        std::vector<std::unique_ptr<CObject>> back;
        Load(
            bytes,
            [&](CArchive& ar) {
                for (const Step& step : m_steps) {
                    CObject* read = step.kind == Step::New ? ar.ReadObject(nullptr) : ar.ReadReference(nullptr);
                    if (step.kind == Step::Null) {
                        ASSERT_EQ(read, nullptr);
                    } else if (step.kind == Step::New) {
                        ASSERT_NE(read, nullptr);
                        back.emplace_back(read);
                        ASSERT_EQ(read->GetRuntimeClass(), step.object->GetRuntimeClass());
                        if (const auto* item = dynamic_cast<const ArItem*>(step.object)) {
                            ASSERT_EQ(static_cast<ArItem*>(read)->m_value, item->m_value);
                        }
                        readAs[step.object] = read;
                    } else {
                        ASSERT_EQ(read, readAs.at(step.object));
                    }
                }
                EXPECT_EQ(ar.BytesLeft(), 0u);
            },
            bufferSize);
        EXPECT_EQ(back.size(), m_owned.size());
    }
}

// Strings of every short length and the lengths about each escape, written
// through a buffer too small for some of them, so that each prefix and body
// falls across a refill somewhere.
TEST(ArchiveLargeStrings, EveryLengthAcrossRefills)
{
    std::vector<CString> strings;
    for (size_t n = 0; n < 300; ++n)
        strings.emplace_back(n, char('a' + n % 26));
    for (const size_t n : {size_t(0xFFFD), size_t(0xFFFE), size_t(0x10005)})
        strings.emplace_back(n, 'z');

    // Each string is followed by an odd byte that shifts the next one.
    Bytes expected;
    for (size_t i = 0; i < strings.size(); ++i) {
        const CString& s = strings[i];
        if (s.size() < 0xFF)
            expected.b(BYTE(s.size()));
        else if (s.size() < 0xFFFE)
            expected.b(0xFF).w(WORD(s.size()));
        else
            expected.b(0xFF).w(0xFFFF).d(DWORD(s.size()));
        expected.raw(s).b(BYTE(i));
    }

    for (const int bufferSize : {64, 100, 4096}) {
        SCOPED_TRACE(bufferSize);
        const QByteArray bytes = Store(
            [&](CArchive& ar) {
                for (size_t i = 0; i < strings.size(); ++i)
                    ar << strings[i] << BYTE(i);
            },
            bufferSize);
        EXPECT_EQ(FirstDifference(bytes, expected), -1);

        Load(
            bytes,
            [&](CArchive& ar) {
                CString s("previous contents");
                for (size_t i = 0; i < strings.size(); ++i) {
                    BYTE b = 0;
                    ar >> s >> b;
                    ASSERT_EQ(s, strings[i]);
                    ASSERT_EQ(b, BYTE(i));
                }
                EXPECT_EQ(ar.BytesLeft(), 0u);
            },
            bufferSize);
    }
}

// A string whose length is in the buffer but whose bytes are not all there
// is short data, in place or not.
TEST(ArchiveLargeStrings, TruncatedBodyThrowsEndOfFile)
{
    const QByteArray bytes = Bytes().b(10).raw("abc");
    CString s;
    EXPECT_EQ(LoadError(bytes, [&](CArchive& ar) { ar >> s; }), CArchiveException::endOfFile);
}

BYTE PatternByte(qsizetype offset)
{
    return BYTE(offset * 7 + (offset >> 9));
}

// A memory file written in pieces of many sizes through many growth steps,
// with the storage moving as it grows, then read back in place by an
// archive and by plain reads.
TEST(MemFileGrowth, ManyStepsKeepEveryByte)
{
    for (const UINT growth : {64u, 0x40000u}) {
        SCOPED_TRACE(growth);
        CMemFile file(growth);
        std::vector<BYTE> piece;
        qsizetype written = 0;
        std::mt19937 random(5);
        while (written < 3 * 0x100000) {
            const size_t n = random() % 9000;
            piece.resize(n);
            for (size_t k = 0; k < n; ++k)
                piece[k] = PatternByte(written + qsizetype(k));
            file.Write(piece.data(), UINT(n));
            written += qsizetype(n);
            ASSERT_EQ(file.GetLength(), ULONGLONG(written));
            ASSERT_EQ(file.GetPosition(), ULONGLONG(written));
        }
        const BYTE* data = file.GetData();
        for (qsizetype i = 0; i < written; ++i)
            ASSERT_EQ(data[i], PatternByte(i)) << i;

        // Read in place through an archive from the middle on; Flush and
        // Close leave the file after the last byte read.
        const qsizetype start = written / 3;
        file.Seek(start, CFile::begin);
        {
            CArchive ar(&file, CArchive::load, 4096);
            for (qsizetype i = start; i < start + 10000; ++i) {
                BYTE b = 0;
                ar >> b;
                ASSERT_EQ(b, PatternByte(i));
            }
            ar.Flush();
            EXPECT_EQ(file.GetPosition(), ULONGLONG(start + 10000));
            std::vector<BYTE> block(100000);
            ar.ReadExact(block.data(), UINT(block.size()));
            for (size_t k = 0; k < block.size(); ++k)
                ASSERT_EQ(block[k], PatternByte(start + 10000 + qsizetype(k)));
            EXPECT_EQ(ar.BytesLeft(), ULONGLONG(written - start - 110000));
            ar.Close();
        }
        EXPECT_EQ(file.GetPosition(), ULONGLONG(start + 110000));

        // Reads at and past the end give nothing.
        file.Seek(written + 10, CFile::begin);
        BYTE b = 0;
        EXPECT_EQ(file.Read(&b, 1), 0u);
        const BYTE* in = nullptr;
        EXPECT_EQ(file.ReadInPlace(16, &in), 0u);
        EXPECT_NE(in, nullptr);
        EXPECT_EQ(file.GetPosition(), ULONGLONG(written + 10));
        {
            CArchive ar(&file, CArchive::load);
            EXPECT_THROW(ar >> b, CArchiveException);
            ar.Abort();
        }

        // Writing past the end after all that leaves a zeroed gap.
        file.Write("!", 1);
        EXPECT_EQ(file.GetLength(), ULONGLONG(written + 11));
        for (qsizetype i = written; i < written + 10; ++i)
            ASSERT_EQ(file.GetData()[i], 0);
        EXPECT_EQ(file.GetData()[written + 10], '!');
    }
}

// Files that are not in memory lend nothing; archives read them through
// their buffer as before.
TEST(MemFileGrowth, OtherFilesLendNothing)
{
    CFile plain;
    const BYTE* in = reinterpret_cast<const BYTE*>(&plain);
    EXPECT_EQ(plain.ReadInPlace(16, &in), 0u);
    EXPECT_EQ(in, nullptr);
}

// Bytes in place stay the caller's: reading them through an archive copies
// nothing and changes nothing.
TEST(MemFileGrowth, AttachedBytesAreReadInPlace)
{
    const BYTE source[] = {3, 'a', 'b', 'c', 0x78, 0x56, 0x34, 0x12};
    CMemFile file(source, sizeof source);
    CArchive ar(&file, CArchive::load);
    CString s;
    int v = 0;
    ar >> s >> v;
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(v, 0x12345678);
    ar.Close();
    EXPECT_EQ(file.GetPosition(), sizeof source);
    EXPECT_EQ(file.GetData(), source);
}

} // namespace
