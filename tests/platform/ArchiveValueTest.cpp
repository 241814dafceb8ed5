// Values, strings, counts, raw blocks and collections of plain records.

#include "platform/ArchiveTestSupport.h"
#include "platform/CodePage.h"

#include <QBuffer>

#include <cmath>
#include <cstdint>

namespace {

// One record takes 76 bytes and carries no type tags, so a reader must extract the same types in
// the same order. The index i changes just the BYTE and the int; the BYTE wraps to 0 at i = 85
// (0xAB + 85 = 256), which is why the reader compares with the same cast.
void WriteAllKinds(CArchive& ar, int i)
{
    ar << BYTE(0xAB + i) << char('x') << WORD(0x1234) << short(-2) << int(0x12345678 + i)
       << DWORD(0xFEDCBA98) << LONGLONG(-3) << ULONGLONG(0x0102030405060708ull) << 1.5f
       << -0.25 << true << false << POINT{-1, 2} << SIZE{3, 4} << RECT{5, -6, 7, 8};
}

TEST(ArchiveValues, ExactBytesOfEveryKind)
{
    const QByteArray bytes = Store([](CArchive& ar) { WriteAllKinds(ar, 0); });
    // Multi-byte values are little-endian: 1.5f is 0x3FC00000 and comes out as 00 00 C0 3F. The
    // two floating-point literals need an explicit length, because a plain C string would end at
    // its first zero byte.
    const QByteArray expected = Bytes()
                                    .b(0xAB)
                                    .b('x')
                                    .raw("\x34\x12")
                                    .raw("\xFE\xFF")
                                    .raw("\x78\x56\x34\x12")
                                    .raw("\x98\xBA\xDC\xFE")
                                    .q(ULONGLONG(-3))
                                    .raw("\x08\x07\x06\x05\x04\x03\x02\x01")
                                    .raw(std::string_view("\x00\x00\xC0\x3F", 4))
                                    .raw(std::string_view("\x00\x00\x00\x00\x00\x00\xD0\xBF", 8))
                                    .b(1)
                                    .b(0)
                                    .d(DWORD(-1)).d(2).d(3).d(4)
                                    .d(5).d(DWORD(-6)).d(7).d(8);
    EXPECT_EQ(Hex(bytes), Hex(expected));
}

// Many records read through a tiny buffer: values straddle its refills.
TEST(ArchiveValues, RoundTripAcrossBufferRefills)
{
    // With 64 passed as the buffer size and 76 bytes to a record, no record fits whole, and the
    // split falls on different members as the records go by.
    constexpr int kRecords = 300;
    const QByteArray bytes = Store(
        [](CArchive& ar) {
            for (int i = 0; i < kRecords; ++i)
                WriteAllKinds(ar, i);
        },
        64);
    Load(
        bytes,
        [](CArchive& ar) {
            for (int i = 0; i < kRecords; ++i) {
                BYTE b; char c; WORD w; short s; int n; DWORD d; LONGLONG ll; ULONGLONG ull;
                float f; double x; bool t, u; POINT p; SIZE sz; RECT r;
                ar >> b >> c >> w >> s >> n >> d >> ll >> ull >> f >> x >> t >> u >> p >> sz >> r;
                ASSERT_EQ(b, BYTE(0xAB + i));
                ASSERT_EQ(c, 'x');
                ASSERT_EQ(w, 0x1234);
                ASSERT_EQ(s, -2);
                ASSERT_EQ(n, 0x12345678 + i);
                ASSERT_EQ(d, 0xFEDCBA98u);
                ASSERT_EQ(ll, -3);
                ASSERT_EQ(ull, 0x0102030405060708ull);
                ASSERT_EQ(f, 1.5f);
                ASSERT_EQ(x, -0.25);
                ASSERT_TRUE(t);
                ASSERT_FALSE(u);
                ASSERT_EQ(p, (POINT{-1, 2}));
                ASSERT_EQ(sz, (SIZE{3, 4}));
                ASSERT_EQ(r, (RECT{5, -6, 7, 8}));
            }
            // Nothing may be left over: a reader that took fewer bytes than were written would
            // show here even if the values had matched.
            EXPECT_EQ(ar.BytesLeft(), 0u);
        },
        64);
}

TEST(ArchiveValues, OnlyOneIsTrue)
{
    // Just the byte 1 loads as true. The bytes 2 and 0xFF must give false, where an ordinary C++
    // conversion from a non-zero number would give true.
    Load(Bytes().b(1).b(2).b(0).b(0xFF), [](CArchive& ar) {
        bool v[4];
        ar >> v[0] >> v[1] >> v[2] >> v[3];
        EXPECT_TRUE(v[0]);
        EXPECT_FALSE(v[1]);
        EXPECT_FALSE(v[2]);
        EXPECT_FALSE(v[3]);
    });
}

TEST(ArchiveValues, ShortDataThrowsEndOfFile)
{
    // Three bytes cannot fill a four-byte int. Typed extraction and ReadExact both throw on such a
    // shortfall instead of handing back a partial value.
    EXPECT_EQ(LoadError(Bytes().b(1).b(2).b(3), [](CArchive& ar) { int v; ar >> v; }),
              CArchiveException::endOfFile);
    EXPECT_EQ(LoadError(Bytes().raw("abc"), [](CArchive& ar) { char buf[4]; ar.ReadExact(buf, 4); }),
              CArchiveException::endOfFile);
    // The plain read returns what there is.
    Load(Bytes().raw("abc"), [](CArchive& ar) {
        // Zero-filled and longer than the data, so the three bytes read are followed by a
        // terminator for the string comparison. A further read at the end returns 0 and does not
        // throw.
        char buf[8] = {};
        EXPECT_EQ(ar.Read(buf, 8), 3u);
        EXPECT_STREQ(buf, "abc");
        EXPECT_EQ(ar.Read(buf, 8), 0u);
    });
}

TEST(ArchiveValues, RawBlocksLargerThanTheBuffer)
{
    QByteArray block(10000, '\0');
    // The pattern repeats after 256 bytes, not after 64, so a piece copied from one buffer length
    // too early or too late does not compare equal.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 7);
    const QByteArray bytes = Store(
        [&](CArchive& ar) {
            // The single bytes before and between the blocks check the order: if a large block
            // reached the file ahead of a byte still held in the buffer, the sequence 1, block, 2,
            // block would break.
            ar << BYTE(1);
            ar.Write(block.constData(), UINT(block.size()));
            ar << BYTE(2);
            ar.Write(block.constData(), 100);
        },
        64);
    ASSERT_EQ(bytes.size(), 1 + 10000 + 1 + 100);
    Load(
        bytes,
        [&](CArchive& ar) {
            BYTE b = 0;
            QByteArray got(10000, '\0');
            ar >> b;
            EXPECT_EQ(b, 1);
            ar.ReadExact(got.data(), 10000);
            EXPECT_EQ(got, block);
            ar >> b;
            EXPECT_EQ(b, 2);
            ar.ReadExact(got.data(), 100);
            EXPECT_EQ(got.left(100), block.left(100));
        },
        64);
}

// ---- counts

struct CountCase {
    DWORD count;
    const char* hex;
};

TEST(ArchiveCounts, EncodingAtTheBoundaries)
{
    // A count below 0xFFFF is one WORD. 0xFFFF is the escape to a DWORD, so the count 0xFFFF
    // itself already needs six bytes. A DWORD of 0xFFFFFFFF escapes again to 64 bits, so that
    // count takes 2 + 4 + 8 = 14 bytes.
    const CountCase cases[] = {
        {0, "00 00"},
        {0xFFFE, "fe ff"},
        {0xFFFF, "ff ff ff ff 00 00"},
        {0x12345678, "ff ff 78 56 34 12"},
        {0xFFFFFFFE, "ff ff fe ff ff ff"},
        {0xFFFFFFFF, "ff ff ff ff ff ff ff ff ff ff 00 00 00 00"},
    };
    for (const CountCase& c : cases) {
        const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(Hex(bytes), c.hex) << c.count;
        Load(bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count); });
    }
}

TEST(ArchiveCounts, SixtyFourBitCountTooLargeIsRefused)
{
    // The 64-bit value is one more than a DWORD can hold. All its bytes are present, so the
    // refusal is about range and must be genericException, not endOfFile.
    const QByteArray bytes = Bytes().w(0xFFFF).d(0xFFFFFFFF).q(0x100000000ull);
    EXPECT_EQ(LoadError(bytes, [](CArchive& ar) { ar.ReadCount(); }),
              CArchiveException::genericException);
}

// ---- strings

struct StringCase {
    size_t length;
    const char* prefixHex;
};

TEST(ArchiveStrings, LengthPrefixes)
{
    // Up to 254 the length is one byte; from 255 it is 0xFF and a WORD. The WORD form stops at
    // 65533 because 0xFFFE marks Unicode text and 0xFFFF leads to a DWORD, so 65534 already takes
    // the seven-byte prefix. 70000 is 0x11170, hence 70 11 01 00.
    const StringCase cases[] = {
        {0, "00"},
        {254, "fe"},
        {255, "ff ff 00"},
        {65533, "ff fd ff"},
        {65534, "ff ff ff fe ff 00 00"},
        {70000, "ff ff ff 70 11 01 00"},
    };
    for (const StringCase& c : cases) {
        CString text;
        for (size_t i = 0; i < c.length; ++i)
            text.push_back(char('a' + i % 26));
        const QByteArray bytes = Store([&](CArchive& ar) { ar << text; });
        // What remains after taking off the text is the prefix, so a prefix of the wrong size
        // fails the comparison too.
        const qsizetype prefix = bytes.size() - qsizetype(c.length);
        EXPECT_EQ(Hex(bytes.left(prefix)), c.prefixHex) << c.length;
        EXPECT_EQ(bytes.mid(prefix).toStdString(), text);
        Load(bytes, [&](CArchive& ar) {
            CString back;
            ar >> back;
            EXPECT_EQ(back, text);
        });
    }
}

TEST(ArchiveStrings, BytesAreKeptAsTheyStand)
{
    // The length is passed because the text has a zero byte in it; built from a plain C string it
    // would end after four bytes.
    const CString text("caf\xE9\x00\x81\xFF", 7);
    Load(Store([&](CArchive& ar) { ar << text; }), [&](CArchive& ar) {
        CString back;
        ar >> back;
        EXPECT_EQ(back, text);
    });
}

// The system code page is shared state outside the fixture. It is saved before the change and put
// back in TearDown, which runs after a failed assertion as well, so a test may switch it freely.
class ArchiveUnicodeStrings : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = CodePage::System();
        CodePage::SetSystem(CodePage::Western);
    }
    void TearDown() override { CodePage::SetSystem(m_saved); }
    int m_saved = 0;
};

TEST_F(ArchiveUnicodeStrings, MarkerWithByteLength)
{
    // The 3 counts 16-bit units, not bytes: six bytes of text follow. The trailing 0x42 proves it,
    // since a reader taking 3 as a byte count would stop inside the text and return something else
    // for it.
    const QByteArray bytes = Bytes().b(0xFF).w(0xFFFE).b(3).w('a').w('b').w(0xE9).b(0x42);
    Load(bytes, [](CArchive& ar) {
        CString s;
        BYTE after = 0;
        ar >> s >> after;
        EXPECT_EQ(s, "ab\xE9");
        EXPECT_EQ(after, 0x42);
    });
}

TEST_F(ArchiveUnicodeStrings, ConvertedToTheSystemCodePage)
{
    const QByteArray bytes = Bytes().b(0xFF).w(0xFFFE).b(3).w(0x65E5).w(0x672C).w('A');
    // Conversion uses the code page in force when the text is read, so the same bytes give
    // different strings below.
    CodePage::SetSystem(CodePage::Japanese);
    Load(bytes, [](CArchive& ar) {
        CString s;
        ar >> s;
        // Three units become five bytes, as each kanji takes two, so the result can be longer than
        // the announced length. The literal is split because A is a hex digit and would otherwise
        // join the escape before it.
        EXPECT_EQ(s, "\x93\xFA\x96\x7B" "A");
    });
    // The same text under the Western code page has no room for the kanji.
    CodePage::SetSystem(CodePage::Western);
    Load(bytes, [](CArchive& ar) {
        CString s;
        ar >> s;
        EXPECT_EQ(s, "??A");
    });
}

TEST_F(ArchiveUnicodeStrings, MarkerWithWordAndDwordLengths)
{
    Bytes word;
    // 300 does not fit the length byte, so 0xFF there leads on to a WORD.
    word.b(0xFF).w(0xFFFE).b(0xFF).w(300);
    for (int i = 0; i < 300; ++i)
        word.w(u'z');
    Load(word, [](CArchive& ar) {
        CString s;
        ar >> s;
        EXPECT_EQ(s, CString(300, 'z'));
    });

    Bytes dword;
    // A length of 2 in the DWORD form is longer than it need be, and the reader must still accept
    // it.
    dword.b(0xFF).w(0xFFFE).b(0xFF).w(0xFFFF).d(2).w('o').w('k');
    Load(dword, [](CArchive& ar) {
        CString s;
        ar >> s;
        EXPECT_EQ(s, "ok");
    });
}

TEST_F(ArchiveUnicodeStrings, MalformedAndShortTextIsRefused)
{
    auto read = [](CArchive& ar) {
        CString s;
        ar >> s;
    };
    // A second marker where the length belongs.
    EXPECT_EQ(LoadError(Bytes().b(0xFF).w(0xFFFE).b(0xFF).w(0xFFFE).w('a'), read),
              CArchiveException::genericException);
    // Fewer units than announced.
    EXPECT_EQ(LoadError(Bytes().b(0xFF).w(0xFFFE).b(4).w('a').w('b'), read),
              CArchiveException::endOfFile);
    // A huge length with nothing behind it fails before anything is allocated.
    EXPECT_EQ(LoadError(Bytes().b(0xFF).w(0xFFFE).b(0xFF).w(0xFFFF).d(0xFFFFFFF0), read),
              CArchiveException::endOfFile);
    // There is no Unicode marker here: the plain length prefix is escaped twice, and the three
    // bytes behind it cannot satisfy it.
    EXPECT_EQ(LoadError(Bytes().b(0xFF).w(0xFFFF).d(0xFFFFFFFF).raw("abc"), read),
              CArchiveException::endOfFile);
}

// ---- plain records

#pragma pack(push, 1)
struct PackedRecord {
    // Packing to one byte leaves no padding before value, so a record is 5 bytes. The records are
    // stored as they lie in memory, and padding would end up in the stream.
    BYTE kind;
    int value;
};
#pragma pack(pop)

TEST(ArchiveRecords, CountThenRawBytes)
{
    std::vector<PackedRecord> records = {{1, 0x01020304}, {2, -1}};
    const QByteArray bytes = Store([&](CArchive& ar) { SerializeRecords(ar, records); });
    // A count of two in one WORD, then 2 * 5 bytes: 12 in all.
    EXPECT_EQ(Hex(bytes), "02 00 01 04 03 02 01 02 ff ff ff ff");

    // Three stale records to begin with: loading must replace the contents, leaving two, and not
    // append to them.
    std::vector<PackedRecord> back = {{9, 9}, {9, 9}, {9, 9}};
    Load(bytes, [&](CArchive& ar) { SerializeRecords(ar, back); });
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].kind, 2);
    // A packed member is read by value: a reference to it would be misaligned.
    EXPECT_EQ(int{back[1].value}, -1);
}

TEST(ArchiveRecords, CountBeyondTheDataIsRefusedBeforeAllocating)
{
    // 0x7FFFFFFF records of 5 bytes would need over 10 GB, while ten bytes follow.
    const QByteArray bytes = Bytes().w(0xFFFF).d(0x7FFFFFFF).raw("0123456789");
    std::vector<PackedRecord> back;
    EXPECT_EQ(LoadError(bytes, [&](CArchive& ar) { SerializeRecords(ar, back); }),
              CArchiveException::endOfFile);
    // A capacity of zero shows that the count was held against the remaining data before the
    // vector was resized.
    EXPECT_EQ(back.capacity(), 0u);
    // Exactly enough data is fine.
    Load(Bytes().w(2).raw("0123456789"), [&](CArchive& ar) { SerializeRecords(ar, back); });
    EXPECT_EQ(back.size(), 2u);
}

// ---- modes and closing

TEST(ArchiveModes, WrongDirectionThrows)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        int v = 0;
        // Written out instead of using EXPECT_THROW so that the cause can be checked; FAIL leaves
        // the test if nothing is thrown.
        try {
            ar >> v;
            FAIL() << "read from a storing archive";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
        }
        try {
            ar.ReadObject(nullptr);
            FAIL() << "object read from a storing archive";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
        }
        // The refused reads must leave the archive usable for writing. After Close even the right
        // direction throws.
        ar << 1;
        ar.Close();
        EXPECT_THROW(ar << 2, CArchiveException);
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    try {
        ar << 1;
        FAIL() << "write to a loading archive";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
    // Writing null needs no object, yet the direction is still checked.
    EXPECT_THROW(ar.WriteObject(nullptr), CArchiveException);
    ar.Close();
}

TEST(ArchiveModes, CloseAfterLoadingLeavesTheFileAfterTheLastByteRead)
{
    CMemFile file(Bytes().d(1).d(2).d(3));
    {
        CArchive ar(&file, CArchive::load);
        int v = 0;
        ar >> v;
        EXPECT_EQ(v, 1);
        ar.Close();
    }
    // Twelve bytes were available, but Close must leave the position after the 4 consumed,
    // whatever was read ahead. The next archive therefore starts at the second value and has 12 -
    // 8 = 4 bytes left after it.
    EXPECT_EQ(file.GetPosition(), 4u);
    CArchive ar(&file, CArchive::load);
    int v = 0;
    ar >> v;
    EXPECT_EQ(v, 2);
    EXPECT_EQ(ar.BytesLeft(), 4u);
    ar.Close();
}

TEST(ArchiveModes, UnclosedStoreFlushesUnlessUnwinding)
{
    CMemFile file;
    {
        // No Close here: leaving the scope normally makes the destructor write out the pending
        // four bytes.
        CArchive ar(&file, CArchive::store);
        ar << 5;
    }
    EXPECT_EQ(file.GetLength(), 4u);

    CMemFile other;
    try {
        // This archive is destroyed while the exception is in flight, so its pending bytes are
        // dropped and the file stays empty.
        CArchive ar(&other, CArchive::store);
        ar << 5;
        throw CUserException();
    } catch (const CUserException&) {
    }
    EXPECT_EQ(other.GetLength(), 0u);
}

// Archives open at once on one thread, some of them made and ended while
// the others hold values not yet written out or not yet read: each keeps
// its own buffer, whichever archive's buffer a later one takes up.
TEST(ArchiveBuffers, ArchivesOpenAtOnceKeepTheirOwnBytes)
{
    // Values of archive k, value i: unlike any other archive's.
    const auto value = [](int k, int i) { return int(0x01000000 * (k + 1) + i); };
    constexpr int kValues = 1500;   // some 6 KB: the buffer fills and empties
    // The reference stream of archive k, 6000 bytes. The top byte tells archives apart: value(0,
    // 7) is 0x01000007 and value(2, 7) is 0x03000007, so bytes from a wrong buffer are easy to
    // spot.
    const auto expected = [&](int k) {
        return Store([&](CArchive& ar) {
            for (int i = 0; i < kValues; ++i)
                ar << value(k, i);
        });
    };

    // Storing: the outer two write in turns; archives are made and ended
    // between their values.
    CMemFile first, second;
    QByteArray inner;
    {
        // Held by pointer so that each archive can be ended at a chosen moment, not in the reverse
        // order of a scope.
        auto a = std::make_unique<CArchive>(&first, CArchive::store);
        auto b = std::make_unique<CArchive>(&second, CArchive::store);
        for (int i = 0; i < kValues; ++i) {
            *a << value(0, i);
            // True at i = 7, 507 and 1007, when a has already taken a value that b has not.
            if (i % 500 == 7)
                inner = Store([&](CArchive& ar) { ar << value(2, i); });
            *b << value(1, i);
        }
        a.reset();
        // a's buffer is free to be taken now; b still holds values.
        inner = Store([&](CArchive& ar) {
            for (int i = 0; i < kValues; ++i)
                ar << value(2, i);
        });
        // b ends last, after another archive has filled and emptied its buffer many times over;
        // what b still held must come out unchanged.
        b.reset();
    }
    EXPECT_EQ(Hex(first.Detach()), Hex(expected(0)));
    EXPECT_EQ(Hex(second.Detach()), Hex(expected(1)));
    EXPECT_EQ(Hex(inner), Hex(expected(2)));

    // Loading from files read through the buffer (not in memory): two read
    // in turns while others are made and ended between their values.
    QByteArray bytes0 = expected(0), bytes1 = expected(1);
    // The devices refer to these byte arrays and the files to the devices, so they are declared in
    // this order and outlive the archives made from them.
    QBuffer device0(&bytes0), device1(&bytes1);
    ASSERT_TRUE(device0.open(QIODevice::ReadOnly));
    ASSERT_TRUE(device1.open(QIODevice::ReadOnly));
    CFile file0(&device0), file1(&device1);
    auto a = std::make_unique<CArchive>(&file0, CArchive::load);
    auto b = std::make_unique<CArchive>(&file1, CArchive::load);
    for (int i = 0; i < kValues; ++i) {
        int x = 0, y = 0;
        *a >> x;
        ASSERT_EQ(x, value(0, i)) << i;
        if (i % 500 == 7)
            (void)Store([&](CArchive& ar) { ar << value(2, i); });
        // At i = 750, a has read 751 values and b 750, so both are in mid-stream. The third reader
        // runs through all its values and ends with this block, and the next reads from b and a
        // must carry on where they were.
        if (i == kValues / 2) {
            // A third reader comes and goes while both hold unread bytes.
            QByteArray bytes2 = expected(2);
            QBuffer device2(&bytes2);
            ASSERT_TRUE(device2.open(QIODevice::ReadOnly));
            CFile file2(&device2);
            CArchive c(&file2, CArchive::load);
            for (int k = 0; k < kValues; ++k) {
                int z = 0;
                c >> z;
                ASSERT_EQ(z, value(2, k)) << k;
            }
        }
        *b >> y;
        ASSERT_EQ(y, value(1, i)) << i;
    }
}

} // namespace
