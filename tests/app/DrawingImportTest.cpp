// Pictures and layers brought into a drawing window: files dropped on the
// view, Import Image, Load Layer of a picture or of another drawing's
// layer, and Export File's dialog. Each change is one undo step.

#include "AppTestSupport.h"
#include "classic/S55TestFile.h"
#include "support/PipeWithWriter.h"

#include "app/DrawingImport.h"
#include "app/DrawingReaders.h"
#include "app/MainFrame.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "exchange/TiffBuilder.h"
#include "formats/classic/S55File.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQBitmap.h"
#include "model/VQLineShape.h"
#include "platform/ModalDialog.h"
#include "view/SolvaneView.h"
#include "view/ClipboardOperations.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace {


class DrawingImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetInterfaceLanguage(UiLanguage::English);
        m_app = StartApp();
        ASSERT_TRUE(m_app);
        m_doc = m_app->NewDrawing();
        ASSERT_NE(m_doc, nullptr);
        m_view = m_app->GetMainFrame()->GetActiveDrawingView();
        ASSERT_NE(m_view, nullptr);
    }
    void TearDown() override
    {
        SetModalDialogRunner({});
        if (m_app)
            m_app->CloseAllDocuments();
        m_app.reset();
    }

    QString Picture(const char* name, int width, int height, const char* format)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(10, 200, 30));
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    QString Tiff(const char* name)
    {
        const std::vector<BYTE> rows{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};
        TiffBuilder tiff;
        const DWORD at = tiff.AddData(rows);
        tiff.AddDirectory({TiffBuilder::Short(256, {4}), TiffBuilder::Short(257, {3}), TiffBuilder::Short(258, {8}),
                           TiffBuilder::Short(259, {1}), TiffBuilder::Short(262, {1}), TiffBuilder::Long(273, {at}),
                           TiffBuilder::Short(277, {1}), TiffBuilder::Short(278, {3}),
                           TiffBuilder::Long(279, {DWORD(rows.size())})});
        return WriteFile(m_dir.filePath(name), QByteArray(reinterpret_cast<const char*>(tiff.Bytes().data()),
                                                          qsizetype(tiff.Bytes().size())));
    }
    int Objects() const
    {
        int n = 0;
        for (const CLayer* layer : m_doc->Layers())
            n += layer->m_shapes.GetSize();
        return n;
    }
    void Undo()
    {
        m_app->GetRouter().Execute(kCmdEditUndo);
        QCoreApplication::processEvents();
    }
    const CVQBitmap* Front() const
    {
        const CLayer* layer = m_doc->GetActiveLayer();
        return layer && layer->m_shapes.GetSize() > 0 ? dynamic_cast<const CVQBitmap*>(layer->m_shapes[0]) : nullptr;
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
    std::unique_ptr<CSolvaneApp> m_app;
    CSolvaneDoc* m_doc = nullptr;
    CSolvaneView* m_view = nullptr;
};

// A .BMP (capitals) lands at its size on the screen, a .tif at one point
// per pixel, both at the grid-snapped drop point; a .gif is passed over.
// The last stays selected alone, and one Undo takes both away.
TEST_F(DrawingImport, DroppedPicturesLandAtTheSnappedPoint)
{
    const QString bmp = Picture("photo.BMP", 40, 20, "BMP");
    const QString gif = m_dir.filePath("anim.gif");
    WriteFile(gif, "GIF89a");
    const QString tif = Tiff("scan.tif");
    const POINT client{30, 40};
    const LongPoint snapped = m_view->ClientToDrawing(client, true);
    DropFilesOnView(*m_view, client, {bmp, gif, tif});
    ASSERT_EQ(Objects(), 2);
    const CLayer& layer = *m_doc->GetActiveLayer();
    const auto* tiffed = dynamic_cast<const CVQBitmap*>(layer.m_shapes[0]);
    const auto* bitmap = dynamic_cast<const CVQBitmap*>(layer.m_shapes[1]);
    ASSERT_TRUE(tiffed && bitmap);
    EXPECT_EQ(tiffed->m_destination, (LongRect{snapped.x, snapped.y, snapped.x + 4 * 0x10000, snapped.y + 3 * 0x10000}));
    // Screen size: 40 pixels at the view's zoom.
    Fixed width = 0;
    m_view->Services().GetMapper().DPtoLPLength(width, 40);
    EXPECT_EQ(bitmap->m_destination.left, snapped.x);
    EXPECT_EQ(bitmap->m_destination.right - bitmap->m_destination.left, width);
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    EXPECT_EQ(m_view->GetSelection()[0], tiffed);
    EXPECT_TRUE(m_doc->IsModified());
    Undo();
    EXPECT_EQ(Objects(), 0);
}

// A TIFF that cannot be read says so and places nothing; a drop outside
// the view places nothing.
TEST_F(DrawingImport, UnreadableOrMisplacedDropsPlaceNothing)
{
    const QString bad = WriteFile(m_dir.filePath("bad.tiff"), QByteArray("II*\0garbage", 11));
    DropFilesOnView(*m_view, POINT{30, 40}, {bad});
    EXPECT_EQ(Objects(), 0);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_TRUE(m_messages.texts.front().contains("TIFF"));
    DropFilesOnView(*m_view, POINT{-5, 40}, {Picture("a.bmp", 4, 4, "BMP")});
    EXPECT_EQ(Objects(), 0);
}

// The view takes a drag that holds a picture it places (by the name's
// extension, in any case), and leaves one of drawings or other files to the
// main window, which opens them.
TEST_F(DrawingImport, TheViewTakesDragsOfPicturesOnly)
{
    struct Case {
        QStringList names;
        bool taken;
    };
    const Case cases[] = {
        {{"a.bmp"}, true},
        {{"scan.TIF"}, true},
        {{"plan.dxf", "scan.tiff"}, true},
        {{"plan.dxf"}, false},
        {{"plan.s55", "anim.gif"}, false},
        {{"noextension"}, false},
    };
    // A drag the view leaves goes on to its parents: the view has taken it
    // when it reached nothing else.
    struct Receivers : QObject {
        std::vector<QObject*> seen;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::DragEnter)
                seen.push_back(watched);
            return false;
        }
    } receivers;
    QCoreApplication::instance()->installEventFilter(&receivers);
    for (const Case& c : cases) {
        receivers.seen.clear();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& name : c.names)
            urls.push_back(QUrl::fromLocalFile(m_dir.filePath(name)));
        data.setUrls(urls);
        QDragEnterEvent event(QPoint(30, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QCoreApplication::sendEvent(m_view, &event);
        ASSERT_FALSE(receivers.seen.empty());
        EXPECT_EQ(receivers.seen.front(), m_view);
        const bool takenByView = receivers.seen.size() == 1 && event.isAccepted();
        EXPECT_EQ(takenByView, c.taken) << c.names.join(", ").toStdString();
    }
    QCoreApplication::instance()->removeEventFilter(&receivers);
}

// Import Image places a picture of any kind the picture library reads at
// the paste point, unsnapped, one point per pixel; a file it cannot read
// is named in a message and adds nothing.
TEST_F(DrawingImport, ImportedPictureLandsAtThePastePoint)
{
    const QString png = Picture("plan.png", 7, 5, "PNG");
    ASSERT_TRUE(ImportPictureFile(*m_view, png));
    const CVQBitmap* bitmap = Front();
    ASSERT_NE(bitmap, nullptr);
    const LongPoint at = m_view->Clipboard().PastePointInDrawing();
    EXPECT_EQ(bitmap->m_destination, (LongRect{at.x, at.y, at.x + 7 * 0x10000, at.y + 5 * 0x10000}));
    EXPECT_EQ(bitmap->GetDib()->ToImage().pixel(3, 2), qRgb(10, 200, 30));

    const QString junk = WriteFile(m_dir.filePath("junk.png"), "not a picture");
    EXPECT_FALSE(ImportPictureFile(*m_view, junk));
    EXPECT_EQ(Objects(), 1);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_TRUE(m_messages.texts.front().contains("junk.png"));
    Undo();
    EXPECT_EQ(Objects(), 0);
}

// A pipe named as a picture (or a link to one) is no file to read: a drop,
// Import Image and Load Layer each refuse it at once, naming it, and place
// nothing. Were it opened as a file, reading it would wait for a writer that
// may never come; here a writer stands ready with a picture, so that a
// reader that took it reads the picture rather than waiting.
TEST_F(DrawingImport, APipeNamedAsAPictureIsRefusedWithoutBeingRead)
{
    enum class Way { Drop, ImportPicture, LoadLayer };
    struct Case {
        const char* what;
        Way way;
        const char* name;   // of the pipe
        bool linked;        // given through a link named as the pipe is
        const char* picture;
    };
    const Case cases[] = {
        {"a dropped .bmp", Way::Drop, "drop.bmp", false, "bmp"},
        {"a dropped .tif", Way::Drop, "drop.tif", false, "tif"},
        {"a dropped link to a .bmp", Way::Drop, "dropped.bmp", true, "bmp"},
        {"an imported .bmp", Way::ImportPicture, "import.bmp", false, "bmp"},
        {"an imported .tif", Way::ImportPicture, "import.tif", false, "tif"},
        {"an imported link to a .tif", Way::ImportPicture, "imported.tif", true, "tif"},
        {"a .bmp loaded as a layer", Way::LoadLayer, "layer.bmp", false, "bmp"},
        {"a .tif loaded as a layer", Way::LoadLayer, "layer.tif", false, "tif"},
        {"a link to a .tif loaded as a layer", Way::LoadLayer, "layered.tif", true, "tif"},
    };
    const QByteArray bmp = [&] {
        QFile file(Picture("source.bmp", 6, 4, "BMP"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    const QByteArray tif = [&] {
        QFile file(Tiff("source.tif"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pipe = m_dir.filePath(QString::fromLatin1(c.linked ? "pipe-" : "") + QLatin1String(c.name));
        PipeWithWriter writer(pipe, QByteArray(c.picture) == "bmp" ? bmp : tif);
        ASSERT_TRUE(writer.Made());
        QString path = pipe;
        if (c.linked) {
            path = m_dir.filePath(QLatin1String(c.name));
            ASSERT_TRUE(QFile::link(pipe, path));
        }
        const int layers = m_doc->GetLayerCount();
        m_messages.texts.clear();
        switch (c.way) {
        case Way::Drop:
            DropFilesOnView(*m_view, POINT{30, 40}, {path});
            break;
        case Way::ImportPicture:
            EXPECT_FALSE(ImportPictureFile(*m_view, path));
            break;
        case Way::LoadLayer:
            EXPECT_FALSE(LoadLayerFromFile(*m_view, path, {}));
            break;
        }
        EXPECT_EQ(Objects(), 0);
        EXPECT_EQ(m_doc->GetLayerCount(), layers);
        ASSERT_EQ(m_messages.texts.size(), 1u);
        EXPECT_TRUE(m_messages.texts.front().contains(LoadQString(13060).arg(QLatin1String(c.name))))
            << m_messages.texts.front().toStdString();
    }
    EXPECT_FALSE(m_doc->IsModified());
}

// A Windows bitmap cut short is refused whichever way it comes, saying how
// many of its rows are missing (the picture readers would show the missing
// rows blank, without a word); the whole file opens. A compressed bitmap
// cut short is refused as cut short.
TEST_F(DrawingImport, ABitmapCutShortIsRefusedSayingHowManyRowsAreMissing)
{
    const QByteArray whole = [&] {
        QFile file(Picture("whole.bmp", 6, 20, "BMP"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    const auto le = [&](int at, int bytes) {
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = v << 8 | std::uint8_t(whole[at + i]);
        return v;
    };
    // The rows as the format lays them out: from the pixel offset, each
    // padded to four bytes.
    const qsizetype pixelsAt = qsizetype(le(10, 4));
    const qsizetype stride = qsizetype((6 * le(28, 2) + 31) / 32 * 4);
    ASSERT_EQ(whole.size(), pixelsAt + 20 * stride);
    struct Cut {
        const char* what;
        qsizetype size;
        int missing;
    };
    const qsizetype atPercent38 = whole.size() * 38 / 100;
    const Cut cuts[] = {
        {"at 38% of its bytes", atPercent38, int(20 - (atPercent38 - pixelsAt) / stride)},
        {"one byte short", whole.size() - 1, 1},
        {"after its headers", pixelsAt, 20},
    };
    enum class Way { Open, ImportPicture, Drop, LoadLayer };
    for (const Cut& cut : cuts) {
        for (const Way way : {Way::Open, Way::ImportPicture, Way::Drop, Way::LoadLayer}) {
            SCOPED_TRACE(std::string(cut.what) + " way " + std::to_string(int(way)));
            const QString path = WriteFile(m_dir.filePath("cut.bmp"), whole.left(cut.size));
            m_messages.texts.clear();
            const int layers = m_doc->GetLayerCount();
            switch (way) {
            case Way::Open:
                EXPECT_EQ(m_app->OpenDocumentFile(path), nullptr);
                break;
            case Way::ImportPicture:
                EXPECT_FALSE(ImportPictureFile(*m_view, path));
                break;
            case Way::Drop:
                DropFilesOnView(*m_view, POINT{30, 40}, {path});
                break;
            case Way::LoadLayer:
                EXPECT_FALSE(LoadLayerFromFile(*m_view, path, {}));
                break;
            }
            EXPECT_EQ(Objects(), 0);
            EXPECT_EQ(m_doc->GetLayerCount(), layers);
            ASSERT_EQ(m_messages.texts.size(), 1u);
            EXPECT_TRUE(m_messages.texts.front().contains(
                LoadQString(13502).arg(QStringLiteral("cut.bmp"), QString::number(cut.missing))))
                << m_messages.texts.front().toStdString();
        }
    }
    // An 8-bit run-length bitmap of 4 x 2 pixels whose runs the header
    // counts as 10 bytes, of which the file holds 6.
    QByteArray rle("BM", 2);
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            rle.append(char((v >> (8 * i)) & 0xFF));
    };
    put(14 + 40 + 8 + 10, 4), put(0, 4), put(14 + 40 + 8, 4);
    put(40, 4), put(4, 4), put(2, 4), put(1, 2), put(8, 2), put(1, 4), put(10, 4), put(0, 4), put(0, 4), put(2, 4),
        put(0, 4);
    put(0, 4), put(0x00FFFFFF, 4);
    rle.append(QByteArray("\x04\x01\x00\x00\x04\x00", 6));
    const QString path = WriteFile(m_dir.filePath("runs.bmp"), rle);
    m_messages.texts.clear();
    EXPECT_FALSE(ImportPictureFile(*m_view, path));
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_TRUE(m_messages.texts.front().contains(LoadQString(62401).arg(QStringLiteral("runs.bmp"))))
        << m_messages.texts.front().toStdString();
    // The whole file opens, without a word.
    m_messages.texts.clear();
    EXPECT_TRUE(ImportPictureFile(*m_view, WriteFile(m_dir.filePath("whole.bmp"), whole)));
    EXPECT_NE(m_app->OpenDocumentFile(m_dir.filePath("whole.bmp")), nullptr);
    EXPECT_TRUE(m_messages.texts.empty());
}

// Load Layer of a picture: a new layer named after the file, the picture
// at the drawing's origin; undone as one step with its layer.
TEST_F(DrawingImport, LoadLayerOfAPicture)
{
    const int layers = m_doc->GetLayerCount();
    ASSERT_TRUE(LoadLayerFromFile(*m_view, Tiff("Keller.tif"), {}));
    ASSERT_EQ(m_doc->GetLayerCount(), layers + 1);
    EXPECT_EQ(m_doc->GetActiveLayer()->m_name, "Keller");
    const CVQBitmap* bitmap = Front();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->m_destination, (LongRect{0, 0, 4 * 0x10000, 3 * 0x10000}));
    Undo();
    EXPECT_EQ(m_doc->GetLayerCount(), layers);
    EXPECT_EQ(Objects(), 0);
}

// Load Layer of a drawing: the layer chosen comes over with its objects,
// named as it was, shown and greyed; declining the choice adds nothing.
TEST_F(DrawingImport, LoadLayerOfAnotherDrawing)
{
    CSolvaneDoc source;
    ASSERT_TRUE(source.OnNewDocument(nullptr));
    source.GetLayer(0)->m_name = "Erdgeschoss";
    CLayer* upper = source.AddLayer("Dach");
    ASSERT_NE(upper, nullptr);
    for (int i = 0; i < 3; ++i) {
        auto* line = new CVQLineShape(LongPoint{i * 0x10000, 0}, LongPoint{i * 0x10000, 0x100000}, 0);
        line->UpdateExtents();
        upper->m_shapes.Add(line);
    }
    const QString path = m_dir.filePath("haus.s55");
    FileProblem problem;
    ASSERT_TRUE(WriteS55File(source, path, problem));

    const int layers = m_doc->GetLayerCount();
    EXPECT_FALSE(LoadLayerFromFile(*m_view, path, [](const CSolvaneDoc&) { return -1; }));
    EXPECT_EQ(m_doc->GetLayerCount(), layers);

    QStringList offered;
    ASSERT_TRUE(LoadLayerFromFile(*m_view, path, [&](const CSolvaneDoc& read) {
        for (const CLayer* layer : read.Layers())
            offered.push_back(QString::fromStdString(layer->m_name));
        return 1;
    }));
    EXPECT_EQ(offered, (QStringList{"Erdgeschoss", "Dach"}));
    ASSERT_EQ(m_doc->GetLayerCount(), layers + 1);
    const CLayer& loaded = *m_doc->GetLayer(layers);
    EXPECT_EQ(loaded.m_name, "Dach");
    EXPECT_EQ(loaded.m_shapes.GetSize(), 3);
    EXPECT_EQ(loaded.m_hidden, 0);
    EXPECT_EQ(loaded.m_grayed, 1);
    Undo();
    EXPECT_EQ(m_doc->GetLayerCount(), layers);
}

// Export File is titled as the command, proposes the drawing's name without
// the extension of its file, asks again after a name of a kind it cannot
// write, and takes the extensions it knows in any case.
TEST_F(DrawingImport, ExportFileAsksAgainForAnUnknownKind)
{
    auto* line = new CVQLineShape(LongPoint{0, 0}, LongPoint{50 * 0x10000, 0}, 0);
    line->UpdateExtents();
    m_doc->AddShape(line);
    m_doc->SetTitle("doc1.vq60");
    const QStringList answers{m_dir.filePath("plan.gif"), m_dir.filePath("plan.PNG")};
    int asked = 0;
    QStringList titles, proposed;
    SetModalDialogRunner([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files || asked >= answers.size())
            return int(QDialog::Rejected);
        titles.append(files->windowTitle());
        proposed.append(QFileInfo(files->selectedFiles().value(0)).fileName());
        files->selectFile(answers[asked++]);
        return int(QDialog::Accepted);
    });
    m_app->GetRouter().Execute(kCmdExportFile);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(titles, QStringList({"Export File", "Export File"}));
    EXPECT_EQ(proposed.value(0), "doc1.png");
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_TRUE(m_messages.texts.front().contains("PNG or JPEG"));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("plan.gif")));
    EXPECT_FALSE(QImage(m_dir.filePath("plan.PNG"), "PNG").isNull());
}

// A name of a drawing type is no unknown kind: Export File says that DXF
// and DWG drawings are written by Save As, writes nothing, and asks again.
TEST_F(DrawingImport, ExportFileSendsDxfAndDwgNamesToSaveAs)
{
    auto* line = new CVQLineShape(LongPoint{0, 0}, LongPoint{50 * 0x10000, 0}, 0);
    line->UpdateExtents();
    m_doc->AddShape(line);
    const QStringList answers{m_dir.filePath("plan.dxf"), m_dir.filePath("plan.DWG"), m_dir.filePath("plan.gif")};
    int asked = 0;
    SetModalDialogRunner([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files || asked >= answers.size())
            return int(QDialog::Rejected);
        files->selectFile(answers[asked++]);
        return int(QDialog::Accepted);
    });
    m_app->GetRouter().Execute(kCmdExportFile);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(m_messages.texts, (std::vector<QString>{LoadQString(kExportDrawingTypeUnderSaveAs).arg("DXF"),
                                                      LoadQString(kExportDrawingTypeUnderSaveAs).arg("DWG"),
                                                      LoadQString(kUnknownPictureKind)}));
    EXPECT_TRUE(m_messages.texts.front().contains("Save As"));
    for (const QString& answer : answers)
        EXPECT_FALSE(QFileInfo::exists(answer)) << answer.toStdString();
}

// The exported picture says in its header the resolution it is drawn at,
// 72 pixels to the inch; the dialog names each type once.
TEST_F(DrawingImport, ExportedPictureSaysItsResolutionAndTheTypesAreNamedOnce)
{
    auto* line = new CVQLineShape(LongPoint{0, 0}, LongPoint{50 * 0x10000, 0}, 0);
    line->UpdateExtents();
    m_doc->AddShape(line);
    QStringList shownTypes;
    SetModalDialogRunner([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        if (auto* types = files->findChild<QComboBox*>("fileTypeCombo"))
            for (int i = 0; i < types->count(); ++i)
                shownTypes.append(types->itemText(i));
        files->selectFile(m_dir.filePath("plan.png"));
        return int(QDialog::Accepted);
    });
    m_app->GetRouter().Execute(kCmdExportFile);
    EXPECT_EQ(shownTypes, QStringList({"PNG file (*.png)", "JPEG file (*.jpg)"}));
    const QImage picture(m_dir.filePath("plan.png"), "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.dotsPerMeterX(), 2835);
    EXPECT_EQ(picture.dotsPerMeterY(), 2835);
    EXPECT_TRUE(m_messages.texts.empty());
}

// A drawing that opens although records with damaged kind words were
// passed over says so once, naming the file and the count; one whose
// unknown kinds may be a later version's opens without a word.
TEST_F(DrawingImport, ADrawingWithDamagedRecordsSaysHowManyWerePassedOver)
{
    const DrawingReaders readers = DefaultDrawingReaders();
    for (const unsigned kind : {0x8401u, 77u}) {
        SCOPED_TRACE(kind);
        Bytes records;
        for (unsigned i = 0; i < 2; ++i) {
            ByteWriter r;
            r.bytes(Head(2 + i, i == 0 ? kind : 0x8001, ColorPen(1, 2), 0, 0));
            r.be16(0).fpt(0x81, 0, 0).fpt(0x81, kOne, 0);
            const Bytes framed = Framed(r.b);
            records.insert(records.end(), framed.begin(), framed.end());
        }
        const Bytes file = BuildDrawing({LayerBlock{records, 2}});
        const QString path = WriteFile(m_dir.filePath("worn.s55"),
                                       QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        m_messages.texts.clear();
        ASSERT_TRUE(readers.readS55(doc, path, problem));
        EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::Unknown);
        if (kind == 77) {
            EXPECT_TRUE(m_messages.texts.empty());
            continue;
        }
        ASSERT_EQ(m_messages.texts.size(), 1u);
        EXPECT_EQ(m_messages.texts.front(), LoadQString(13063).arg(QStringLiteral("worn.s55"), QStringLiteral("1")));
    }
}

} // namespace
