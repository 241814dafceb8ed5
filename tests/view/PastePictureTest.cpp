// Pictures pasted from other programs: a placed bitmap of one drawing unit
// per pixel at the paste point, selected alone, one undo step; a picture
// too large for a bitmap is refused with a message before its pixels are
// read, and one that cannot be read says so; the largest a bitmap holds is
// pasted; the Paste commands are offered for a picture alone.

#include "ViewTestSupport.h"

#include "document/ShapeList.h"
#include "ids/CommandIds.h"
#include "model/VQBitmap.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "support/ViewCommandRoute.h"
#include "undo/UndoHistory.h"
#include "view/ClipboardOperations.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QByteArray PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The PNG with the width its header states changed, the header's check
// sum made right again.
QByteArray WithStatedWidth(QByteArray png, std::uint32_t width)
{
    for (int i = 0; i < 4; ++i)
        png[16 + i] = char(BYTE(width >> (24 - 8 * i)));
    std::uint32_t crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= BYTE(png[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(BYTE(crc >> (24 - 8 * i)));
    return png;
}

std::uint32_t Crc32(const char* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= BYTE(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void AppendBigEndian(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char(BYTE(v >> (24 - 8 * i))));
}

void AppendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    AppendBigEndian(png, std::uint32_t(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    png += body;
    AppendBigEndian(png, Crc32(body.constData(), std::size_t(body.size())));
}

// The zlib stream of `count` zero bytes, small and made at once: one block
// of the fixed codes, a literal 0 and then copies of 258 bytes from one
// byte back.
QByteArray ZerosStream(std::uint64_t count)
{
    QByteArray out("\x78\x01", 2);
    std::uint32_t bits = 0;
    int held = 0;
    const auto put = [&](std::uint32_t value, int n) {
        bits |= value << held;
        held += n;
        while (held >= 8) {
            out.append(char(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    };
    // A code of the fixed tables goes out from its highest bit.
    const auto code = [&](std::uint32_t value, int n) {
        std::uint32_t reversed = 0;
        for (int i = 0; i < n; ++i)
            reversed |= ((value >> i) & 1u) << (n - 1 - i);
        put(reversed, n);
    };
    put(1, 1);   // the last block
    put(1, 2);   // of the fixed codes
    std::uint64_t left = count;
    const auto literalZero = [&] {
        code(0x30, 8);
        --left;
    };
    literalZero();
    for (; left >= 258; left -= 258) {
        code(0xC5, 8);   // length 258
        code(0, 5);      // distance 1
    }
    while (left > 0)
        literalZero();
    code(0, 7);   // end of block
    if (held > 0)
        out.append(char(bits & 0xFF));
    // Adler-32 of zeros: the first sum stays 1, the second counts them.
    AppendBigEndian(out, std::uint32_t((count % 65521) << 16 | 1));
    return out;
}

// A black PNG of 8-bit RGB of the size, made without its pixels in memory.
QByteArray BlackPng(std::uint32_t width, std::uint32_t height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    header.append("\x08\x02\x00\x00\x00", 5);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", ZerosStream(std::uint64_t(height) * (1 + std::uint64_t(width) * 3)));
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

void PutOnClipboard(const QByteArray& png)
{
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(mime);
}

class EnableRecorder : public CCmdUI {
public:
    void Enable(bool on) override { enabled = on; }
    bool enabled = false;
};

class PastePicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        QGuiApplication::clipboard()->clear();
        m_previous = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        MakeInchDrawing(m_doc, 2, 2);
        m_doc.GetActiveLayer()->m_gridIndex = 0;
        m_view = std::make_unique<CSolvaneView>(&m_doc);
        m_view->resize(800, 600);
        m_view->OnInitialUpdate();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        SetMessageBoxHandler(m_previous);
    }
    POINT PageOf(double x, double y)
    {
        POINT out;
        m_view->Services().GetMapper().LPtoDPPoint(out, LongPoint{Pt(x), Pt(y)});
        return out;
    }

    CSolvaneDoc m_doc;
    std::unique_ptr<CSolvaneView> m_view;
    std::vector<QString> m_messages;
    MessageBoxHandler m_previous;
};

TEST_F(PastePicture, APictureBecomesABitmapAtThePastePoint)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 255));
    image.setPixel(29, 19, qRgb(255, 0, 0));
    PutOnClipboard(PngOf(image));

    EnableRecorder paste, unscaled;
    RunUpdate(*m_view, kCmdEditPaste, paste);
    RunUpdate(*m_view, kCmdPasteOptions, unscaled);
    EXPECT_TRUE(paste.enabled);
    EXPECT_TRUE(unscaled.enabled);

    const POINT at = PageOf(100, 50);
    for (bool unscaledPaste : {false, true}) {
        SCOPED_TRACE(unscaledPaste);
        ASSERT_TRUE(m_view->Clipboard().PasteFromClipboard(unscaledPaste, &at));
        CLayer* layer = m_doc.GetActiveLayer();
        auto* bitmap = dynamic_cast<CVQBitmap*>(layer->m_shapes[0]);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->m_destination, (LongRect{Pt(100), Pt(50), Pt(130), Pt(70)}));
        EXPECT_EQ(bitmap->m_source.right, 30);
        EXPECT_EQ(bitmap->m_source.bottom, 20);
        EXPECT_EQ(bitmap->GetDib()->ToImage().pixel(29, 19), qRgb(255, 0, 0));
        EXPECT_EQ(m_view->GetSelection(), (std::vector<CVQShape*>{bitmap}));
    }
    EXPECT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), 2);
    EXPECT_TRUE(m_messages.empty());
    // One undo step per paste.
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), 1);
}

TEST_F(PastePicture, APictureTooLargeIsRefusedWithAMessage)
{
    // The PNG's header states 40000 pixels across; its data is never read.
    PutOnClipboard(WithStatedWidth(PngOf(QImage(7, 5, QImage::Format_RGB32)), 40000));
    const POINT at = PageOf(10, 10);
    EXPECT_TRUE(m_view->Clipboard().PasteFromClipboard(false, &at));
    EXPECT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), 0);
    EXPECT_EQ(m_messages, (std::vector<QString>{LoadQString(62130)}));

    // A damaged or cut-short picture of a sound size says so too.
    QImage small(7, 5, QImage::Format_RGB32);
    small.fill(qRgb(20, 40, 60));
    const QByteArray whole = PngOf(small);
    QByteArray garbled = whole;
    garbled[whole.size() - 20] = char(garbled[whole.size() - 20] ^ 0x5A);
    for (const QByteArray& damaged : {whole.left(30), whole.left(whole.size() - 16), garbled}) {
        m_messages.clear();
        PutOnClipboard(damaged);
        EXPECT_TRUE(m_view->Clipboard().PasteFromClipboard(false, &at));
        EXPECT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), 0);
        EXPECT_EQ(m_messages, (std::vector<QString>{LoadQString(62478)}));
    }
}

// The largest picture a bitmap holds (2^26 pixels) is pasted, whatever the
// image reader would hold back on its own.
TEST_F(PastePicture, APictureAsLargeAsABitmapHoldsIsPasted)
{
    PutOnClipboard(BlackPng(8192, 8192));
    const POINT at = PageOf(0, 0);
    EXPECT_TRUE(m_view->Clipboard().PasteFromClipboard(false, &at));
    EXPECT_TRUE(m_messages.empty());
    ASSERT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), 1);
    auto* bitmap = dynamic_cast<CVQBitmap*>(m_doc.GetActiveLayer()->m_shapes[0]);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetDib()->Width(), 8192);
    EXPECT_EQ(bitmap->GetDib()->Height(), 8192);
}

TEST_F(PastePicture, WithoutAPictureOrShapesPasteIsNotOffered)
{
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("application/octet-stream"), "bytes");
    QGuiApplication::clipboard()->setMimeData(mime);
    EnableRecorder paste, unscaled;
    RunUpdate(*m_view, kCmdEditPaste, paste);
    RunUpdate(*m_view, kCmdPasteOptions, unscaled);
    EXPECT_FALSE(paste.enabled);
    EXPECT_FALSE(unscaled.enabled);
}

} // namespace
