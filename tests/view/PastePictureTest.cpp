// Pictures pasted from other programs: a placed bitmap of one drawing unit
// per pixel at the paste point, selected alone, one undo step; a picture
// too large for a bitmap is refused with a message before its pixels are
// read; the Paste commands are offered for a picture alone.

#include "ViewTestSupport.h"

#include "model/VQBitmap.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "view/ShapeList.h"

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
        m_view->GetMapper().LPtoDPPoint(out, LongPoint{Pt(x), Pt(y)});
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
    m_view->OnUpdateEditPaste(&paste);
    m_view->OnUpdateEditPasteUnscaled(&unscaled);
    EXPECT_TRUE(paste.enabled);
    EXPECT_TRUE(unscaled.enabled);

    const POINT at = PageOf(100, 50);
    for (bool unscaledPaste : {false, true}) {
        SCOPED_TRACE(unscaledPaste);
        ASSERT_TRUE(m_view->PasteFromClipboard(unscaledPaste, &at));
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
    m_view->UndoAction();
    EXPECT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), 1);
}

TEST_F(PastePicture, APictureTooLargeIsRefusedWithAMessage)
{
    // The PNG's header states 40000 pixels across; its data is never read.
    PutOnClipboard(WithStatedWidth(PngOf(QImage(7, 5, QImage::Format_RGB32)), 40000));
    const POINT at = PageOf(10, 10);
    EXPECT_TRUE(m_view->PasteFromClipboard(false, &at));
    EXPECT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), 0);
    EXPECT_EQ(m_messages, (std::vector<QString>{LoadQString(62130)}));

    // A damaged picture of a sound size is no picture: nothing, quietly.
    m_messages.clear();
    PutOnClipboard(PngOf(QImage(7, 5, QImage::Format_RGB32)).left(30));
    EXPECT_TRUE(m_view->PasteFromClipboard(false, &at));
    EXPECT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), 0);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PastePicture, WithoutAPictureOrShapesPasteIsNotOffered)
{
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("application/octet-stream"), "bytes");
    QGuiApplication::clipboard()->setMimeData(mime);
    EnableRecorder paste, unscaled;
    m_view->OnUpdateEditPaste(&paste);
    m_view->OnUpdateEditPasteUnscaled(&unscaled);
    EXPECT_FALSE(paste.enabled);
    EXPECT_FALSE(unscaled.enabled);
}

} // namespace
