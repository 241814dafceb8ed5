// Every text the user reads comes from the string tables in the interface's
// language: each dialog, palette and window is built once in English and
// once in Japanese, and no text of the Japanese one may be an English text
// that the tables do not give in Japanese. A label whose letter is a
// keyboard mnemonic must lead somewhere, or it shows its "&".

#include "AppTestSupport.h"

#include "app/AboutDlg.h"
#include "app/CustomMiniDockFrameWnd.h"
#include "app/DrawingSizeDlg.h"
#include "app/EditLineStyleDlg.h"
#include "app/EditPatternDlg.h"
#include "app/GradientDlg.h"
#include "app/LayerSetupDlg.h"
#include "app/LoadLayerDlg.h"
#include "app/MainFrame.h"
#include "app/PositionDlg.h"
#include "app/PreferenceDlgs.h"
#include "app/RenameDlg.h"
#include "app/ResizePalette.h"
#include "app/ScaleUnitsDlg.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "kernel/ParallelAttr.h"
#include "model/AttributeSet.h"
#include "platform/CommandRouter.h"
#include "platform/Language.h"
#include "platform/QtTranslations.h"
#include "render/DashStyle.h"
#include "render/GradientPack.h"
#include "reports/ReportChoiceDlg.h"
#include "reports/ReportFormatsDlg.h"
#include "reports/ReportOutputDlg.h"
#include "tools/AlignmentOptionsDlg.h"
#include "tools/ChamferContext.h"
#include "tools/ChamferSetupDlg.h"
#include "tools/ContractExpandDlg.h"
#include "tools/DuplicationDlgs.h"
#include "tools/ExtendLineDlg.h"
#include "tools/ExtrudeBreakUpDlg.h"
#include "tools/FigureToolDlgs.h"
#include "tools/FilletContext.h"
#include "tools/FilletSetupDlg.h"
#include "tools/MirrorSetupDlg.h"
#include "tools/MoveObjectDlg.h"
#include "tools/ParallelLineDlg.h"
#include "tools/RotateOptionsDlg.h"
#include "tools/TrimSetupDlg.h"
#include "view/PrintSlidesDlg.h"
#include "view/SavedViewDlgs.h"
#include "view/SlideShow.h"
#include "widgets/AttributeOptionsDlg.h"
#include "widgets/DimFormatDlgs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// The texts a window shows, each with where it is: its title, then every
// child's text, title, items, tooltip and actions in a fixed order.
struct Shown {
    QString where;
    QString text;
};

void Collect(QWidget* widget, const QString& where, std::vector<Shown>& out)
{
    auto add = [&](const QString& what, const QString& text) {
        if (!text.isEmpty())
            out.push_back({where + what, text});
    };
    if (widget->isWindow())
        add(QStringLiteral(" title"), widget->windowTitle());
    if (auto* label = qobject_cast<QLabel*>(widget))
        add(QStringLiteral(" label"), label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        add(QStringLiteral(" button"), button->text());
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        add(QStringLiteral(" group"), group->title());
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        for (int i = 0; i < combo->count(); ++i)
            add(QStringLiteral(" item %1").arg(i), combo->itemText(i));
    add(QStringLiteral(" tooltip"), widget->toolTip());
    const QList<QAction*> actions = widget->actions();
    for (int i = 0; i < actions.size(); ++i)
        add(QStringLiteral(" action %1").arg(i), actions[i]->text());
    int index = 0;
    for (QObject* child : widget->children()) {
        if (auto* w = qobject_cast<QWidget*>(child))
            Collect(w, where + QStringLiteral("/%1:%2").arg(index++).arg(w->metaObject()->className()), out);
    }
}

// Words of three or more Latin letters: what an English caption shows. The
// names of products and file types read the same in every language.
bool ShowsEnglish(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    static const QStringList kSameEverywhere = {
        QStringLiteral("Solvane"), QStringLiteral("Excel"), QStringLiteral("PNG"), QStringLiteral("JPEG"),
        QStringLiteral("DXF"), QStringLiteral("DWG"), QStringLiteral("ANSI"), QStringLiteral("HTML"),
        // Key names are written as on the keys.
        QStringLiteral("Alt"), QStringLiteral("Ctrl"), QStringLiteral("Shift"),
    };
    QString rest = text;
    for (const QString& name : kSameEverywhere)
        rest.remove(name);
    // The places choices show their digits as X ("0.XXX").
    static const QRegularExpression places(QStringLiteral("\\bX+\\b"));
    rest.remove(places);
    return word.match(rest).hasMatch();
}

// A window made for a drawing made in the language under test: its title,
// layer names and field names are the language's own too.
// Each text shown under Japanese that is the English build's text in the
// same place, or has no counterpart there, shows no English.
void ExpectNoEnglish(const std::vector<Shown>& english, const std::vector<Shown>& japanese)
{
    QHash<QString, QString> englishAt;
    for (const Shown& e : english)
        englishAt.insert(e.where, e.text);
    for (const Shown& j : japanese) {
        const auto it = englishAt.constFind(j.where);
        if (it == englishAt.constEnd() || *it == j.text) {
            EXPECT_FALSE(ShowsEnglish(j.text)) << j.where.toStdString() << ": \"" << j.text.toStdString() << "\"";
        }
    }
}

using Factory = std::function<std::unique_ptr<QWidget>(CSolvaneDoc* doc)>;

struct Window {
    const char* name;
    Factory make;
};

class CaptionLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        m_app = StartApp();
        ASSERT_TRUE(m_app);
    }
    void TearDown() override
    {
        UseLanguage(UiLanguage::English);
        if (m_app)
            m_app->CloseAllDocuments();
        m_app.reset();
    }

    static void UseLanguage(UiLanguage language)
    {
        SetInterfaceLanguage(language);
        InstallQtTranslations(language);
    }

    std::vector<Shown> ShownIn(UiLanguage language, const Factory& make)
    {
        UseLanguage(language);
        std::vector<Shown> out;
        CSolvaneDoc* doc = m_app->NewDrawing();
        EXPECT_NE(doc, nullptr);
        std::unique_ptr<QWidget> window = make(doc);
        if (window)
            Collect(window.get(), QString(), out);
        window.reset();
        doc->SetModifiedFlag(false);
        m_app->CloseAllDocuments();
        UseLanguage(UiLanguage::English);
        return out;
    }

    // Each window shows, under Japanese, no English text that its English
    // build shows in the same place.
    void ExpectJapanese(const std::vector<Window>& windows)
    {
        for (const Window& w : windows) {
            SCOPED_TRACE(w.name);
            const std::vector<Shown> english = ShownIn(UiLanguage::English, w.make);
            const std::vector<Shown> japanese = ShownIn(UiLanguage::Japanese, w.make);
            ASSERT_FALSE(english.empty());
            EXPECT_EQ(english.size(), japanese.size());
            ExpectNoEnglish(english, japanese);
        }
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
};

template <class T, class... A>
Factory Make(A&&... args)
{
    return [=](CSolvaneDoc*) -> std::unique_ptr<QWidget> { return std::make_unique<T>(args...); };
}

TEST_F(CaptionLanguage, TheDialogsShowNoEnglishUnderJapanese)
{
    static std::array<DimFormat, 3> formats;
    for (short i = 0; i < 3; ++i)
        formats[size_t(i)].Init(i, 0);
    static DimStandard standard;
    static DashStyle dash;
    static AttributeSet attributes;
    static ParallelAttr parallel(1);
    static CGradientPack gradient;
    static CFilletContext fillet;
    static CChamferContext chamfer;
    static CTrimContext trim;
    static CDefaultsDialogs::DocumentChoice choice;
    const std::vector<Window> windows = {
        {"Scale & Units", [](CSolvaneDoc* doc) { return std::make_unique<CScaleUnitsDlg>(*doc, false); }},
        {"Application Defaults", Make<CApplicationDefaultsDlg>()},
        {"New Document Defaults",
         [](CSolvaneDoc*) { return std::make_unique<CDocDefaultsDlg>(choice, std::function<bool()>()); }},
        {"Field Names", Make<CFieldNamesDlg>()},
        {"Pick a Color", Make<CChooseColorDlg>(COLORREF(0x00FF00))},
        {"Dimension Format", [](CSolvaneDoc*) { return std::make_unique<CDimFormatDlg>(short(0), 0, formats.data()); }},
        {"Edit Dimension Format",
         [](CSolvaneDoc* doc) { return std::make_unique<CEditDimFormatDlg>(&formats[0], &standard, doc); }},
        {"Dimension Standard", [](CSolvaneDoc*) { return std::make_unique<CDimStandardDlg>(&standard); }},
        {"Edit Dimension Standard", [](CSolvaneDoc*) { return std::make_unique<CEditDimStandardDlg>(&standard); }},
        {"Drawing Size", Make<CDrawingSizeDlg>()},
        {"Edit Pattern", [](CSolvaneDoc* doc) { return std::make_unique<CEditPatternDlg>(QImage(8, 8, QImage::Format_Mono), doc); }},
        {"Position", [](CSolvaneDoc* doc) { return std::make_unique<CPositionDlg>(*doc); }},
        {"Rename", [](CSolvaneDoc*) { return std::make_unique<CRenameDlg>(QStringLiteral("x"), UINT(1161)); }},
        {"Gradient", [](CSolvaneDoc* doc) { return std::make_unique<CGradientDlg>(doc, &gradient, true); }},
        {"Edit Line Style", [](CSolvaneDoc*) { return std::make_unique<CEditLineStyleDlg>(dash); }},
        {"Attribute Options", [](CSolvaneDoc* doc) { return std::make_unique<CAttributeOptionsDlg>(doc, attributes, false); }},
        {"Linear Duplication", [](CSolvaneDoc* doc) { return std::make_unique<CLinearDupDlg>(doc); }},
        {"Circular Duplication", [](CSolvaneDoc* doc) { return std::make_unique<CCircleDupDlg>(doc); }},
        {"Extend", Make<CExtendLineDlg>()},
        {"Contract", Make<CContractExpandDlg>(true)},
        {"Parallel Line", [](CSolvaneDoc* doc) { return std::make_unique<CParallelLineDlg>(&parallel, doc); }},
        {"Regular Polygon", Make<CRegularPolyDlg>(6)},
        {"Star", Make<CStarDialog>(5, 50)},
        {"Mirror", Make<CMirrorSetupDlg>()},
        {"Fillet", [](CSolvaneDoc* doc) { return std::make_unique<CFilletSetupDlg>(doc, &fillet); }},
        {"Extrude", Make<CExtrudeBreakUpDlg>()},
        {"Rotate", [](CSolvaneDoc* doc) { return std::make_unique<CRotateOptionsDlg>(Fixed(0), doc); }},
        {"Alignment", Make<CAlignmentOptionsDlg>(0, 0, 0)},
        {"Chamfer", [](CSolvaneDoc* doc) { return std::make_unique<CChamferSetupDlg>(doc, &chamfer); }},
        {"Trim", [](CSolvaneDoc*) { return std::make_unique<CTrimSetupDlg>(&trim); }},
        {"Move Object",
         [](CSolvaneDoc* doc) { return std::make_unique<CMoveObjectDlg>(doc, LongPoint{0, 0}, CMoveObjectDlg::Actions{}); }},
        {"Save View", [](CSolvaneDoc* doc) { return std::make_unique<CSaveViewDlg>(*doc); }},
        {"Select View", [](CSolvaneDoc* doc) { return std::make_unique<CSelectViewDlg>(*doc); }},
        {"Print Slides", Make<CPrintSlidesDlg>(3)},
        {"Slide Show", [](CSolvaneDoc* doc) { return std::make_unique<CSlideShowDlg>(*doc); }},
        {"Clone Units", Make<CCloneUnitsDlg>()},
        {"Clone Feet and Inches", Make<CCloneFtInUnitDlg>()},
        {"Clone Options", Make<CCloneOptionsDlg>()},
        {"Clone Again", Make<CCloneAgainDlg>()},
        {"Report Formats", [](CSolvaneDoc* doc) { return std::make_unique<CReportFormatsDlg>(doc); }},
        {"Load Report", [](CSolvaneDoc* doc) { return std::make_unique<CLoadReportDlg>(*doc); }},
        {"Print Report To", Make<CReportOutputDlg>()},
        {"Load Layer", [](CSolvaneDoc* doc) { return std::make_unique<CLoadLayerDlg>(*doc); }},
        {"About", Make<CAboutDlg>()},
    };
    ExpectJapanese(windows);
}

// The palettes and windows of the main frame, built again under each
// language.
TEST_F(CaptionLanguage, ThePalettesShowNoEnglishUnderJapanese)
{
    CCommandRouter& router = m_app->GetRouter();
    ExpectJapanese({
        {"Resize palette",
         [&router](CSolvaneDoc*) {
             auto palette = std::make_unique<CResizePalette>(router);
             palette->Create();
             return std::unique_ptr<QWidget>(std::move(palette));
         }},
    });
}

// The main window as the program starts in each language: its menu bar,
// status bar, tab strip, palettes and the Layers window.
TEST_F(CaptionLanguage, TheMainWindowShowsNoEnglishUnderJapanese)
{
    m_app->CloseAllDocuments();
    m_app.reset();
    auto windowsOf = [](CSolvaneApp& app) {
        std::vector<Shown> out;
        CMainFrame& frame = *app.GetMainFrame();
        Collect(&frame, QStringLiteral("main"), out);
        // The palettes and the Layers window float as windows of their own.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window == &frame || window->parentWidget() != &frame)
                continue;
            // Named by its class, and a palette's frame by its palette.
            QString name = QString::fromLatin1(window->metaObject()->className());
            if (auto* dock = qobject_cast<CCustomMiniDockFrameWnd*>(window))
                name += QString::number(dock->GetBarId());
            Collect(window, name, out);
        }
        return out;
    };
    std::vector<Shown> shown[2];
    const UiLanguage languages[2] = {UiLanguage::English, UiLanguage::Japanese};
    for (int i = 0; i < 2; ++i) {
        UseLanguage(languages[i]);
        std::unique_ptr<CSolvaneApp> app = StartApp();
        ASSERT_TRUE(app);
        app->GetRouter().Execute(kCmdLayersPalette);
        shown[i] = windowsOf(*app);
        app->CloseAllDocuments();
    }
    UseLanguage(UiLanguage::English);
    ASSERT_GT(shown[0].size(), 20u);
    ExpectNoEnglish(shown[0], shown[1]);
}

// A label with a keyboard letter ("&Page Numbering") shows its "&" unless
// it leads to a control: every such label of the dialogs has one.
TEST_F(CaptionLanguage, LabelsWithAKeyboardLetterLeadToAControl)
{
    const std::vector<Window> windows = {
        {"Drawing Size", Make<CDrawingSizeDlg>()},
        {"Position", [](CSolvaneDoc* doc) { return std::make_unique<CPositionDlg>(*doc); }},
        {"Field Names", Make<CFieldNamesDlg>()},
        {"Move Object",
         [](CSolvaneDoc* doc) { return std::make_unique<CMoveObjectDlg>(doc, LongPoint{0, 0}, CMoveObjectDlg::Actions{}); }},
    };
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Japanese}) {
        UseLanguage(language);
        CSolvaneDoc* doc = m_app->NewDrawing();
        ASSERT_NE(doc, nullptr);
        for (const Window& w : windows) {
            SCOPED_TRACE(w.name);
            std::unique_ptr<QWidget> window = w.make(doc);
            int mnemonics = 0;
            for (QLabel* label : window->findChildren<QLabel*>()) {
                const QString text = label->text();
                const QString single = QString(text).replace(QStringLiteral("&&"), QString());
                if (!single.contains(QLatin1Char('&')))
                    continue;
                ++mnemonics;
                EXPECT_NE(label->buddy(), nullptr) << text.toStdString();
            }
            EXPECT_GT(mnemonics, 0);
        }
        m_app->CloseAllDocuments();
    }
    UseLanguage(UiLanguage::English);
}

}  // namespace
