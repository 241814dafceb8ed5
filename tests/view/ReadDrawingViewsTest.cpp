// The classic files store where the drawing's first view is scrolled, and a
// drawing read from them scrolls its views back there. The document reaches
// its drawing views through the services they sign on with, so a view that
// has gone must never be asked.

#include "ViewTestSupport.h"

#include "formats/classic/S55File.h"
#include "formats/vqd/VqdFile.h"
#include "platform/File.h"
#include "platform/FileProblem.h"

#include <functional>

namespace {

using Writer = std::function<void(CSolvaneDoc&, CFile&)>;

struct Format {
    const char* name;
    Writer write;
    std::function<bool(CSolvaneDoc&, std::span<const BYTE>, FileProblem&)> read;
};

const Format kFormats[] = {
    {"s55", [](CSolvaneDoc& d, CFile& f) { WriteS55(d, f); },
     [](CSolvaneDoc& d, std::span<const BYTE> b, FileProblem& p) { return ReadS55(d, b, false, p); }},
    {"vqd", [](CSolvaneDoc& d, CFile& f) { WriteVQD(d, f); },
     [](CSolvaneDoc& d, std::span<const BYTE> b, FileProblem& p) { return ReadVQD(d, b, false, p); }},
};

QByteArray Written(CSolvaneDoc& doc, const Format& format)
{
    CMemFile file;
    format.write(doc, file);
    return file.Detach();
}

// The scroll position in the header both classic formats share: a point at
// 138, vertical half first, as the files keep their points.
POINT StoredScroll(const QByteArray& bytes)
{
    const auto be16 = [&](int at) { return int(std::int16_t(std::uint16_t(BYTE(bytes[at])) << 8 | BYTE(bytes[at + 1]))); };
    return POINT{be16(140), be16(138)};
}

class ReadDrawingViews : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        MakeInchDrawing(m_doc, 3, 3);
        m_doc.SetPageSizeFromPrinter(0);
    }
};

TEST_F(ReadDrawingViews, TheFirstViewsScrollIsStoredAndReadBackIntoTheViews)
{
    Show();
    m_view->ScrollTo(300, 500);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const QByteArray bytes = Written(m_doc, format);
        const POINT stored = StoredScroll(bytes);
        EXPECT_EQ(stored.x, 300);
        EXPECT_EQ(stored.y, 500);

        // The reading drawing's view is there before the file is read, as
        // when a file is opened in a new window.
        CSolvaneDoc read;
        ASSERT_TRUE(read.OnNewDocument(nullptr));
        read.SetPageSizeFromPrinter(0);
        CSolvaneView view(&read);
        view.resize(800, 600);
        view.show();
        view.OnInitialUpdate();
        FileProblem problem;
        ASSERT_TRUE(format.read(read, std::span(reinterpret_cast<const BYTE*>(bytes.constData()), size_t(bytes.size())),
                                problem));
        EXPECT_EQ(view.Services().GetScrollOrigin(true).x, 300);
        EXPECT_EQ(view.Services().GetScrollOrigin(true).y, 500);
    }
}

TEST_F(ReadDrawingViews, AViewThatWentIsNeverAskedAndTheNextOneAnswers)
{
    Show();
    m_view->ScrollTo(300, 500);
    auto second = std::make_unique<CSolvaneView>(&m_doc);
    second->resize(800, 600);
    second->show();
    second->OnInitialUpdate();
    second->ScrollTo(120, 240);
    ASSERT_EQ(m_doc.FirstViewServices(), static_cast<IShapeViewServices*>(m_view.get()));

    // The first view goes: the second one's position is stored.
    m_view.reset();
    EXPECT_EQ(m_doc.FirstViewServices(), static_cast<IShapeViewServices*>(second.get()));
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const POINT stored = StoredScroll(Written(m_doc, format));
        EXPECT_EQ(stored.x, 120);
        EXPECT_EQ(stored.y, 240);
    }

    // Without a drawing view the drawing is stored unscrolled.
    second.reset();
    EXPECT_EQ(m_doc.FirstViewServices(), nullptr);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const POINT stored = StoredScroll(Written(m_doc, format));
        EXPECT_EQ(stored.x, 0);
        EXPECT_EQ(stored.y, 0);
    }
}

TEST_F(ReadDrawingViews, AViewOutlivingItsDrawingLeavesQuietly)
{
    auto doc = std::make_unique<CSolvaneDoc>();
    ASSERT_TRUE(doc->OnNewDocument(nullptr));
    auto view = std::make_unique<CSolvaneView>(doc.get());
    EXPECT_EQ(doc->FirstViewServices(), static_cast<IShapeViewServices*>(view.get()));
    doc.reset();
    view.reset();   // under the address sanitizer a reach into the freed drawing fails here
}

}  // namespace
