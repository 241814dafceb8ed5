/*
 * Draws and runs a tabbed command bar from a static table of tabs, groups and items. The
 * constructor turns the table into its own objects; a paint first redoes the layout if it is
 * marked dirty, and the rectangles stored then serve both the drawing and the hit tests.
 * GetTabRect also works out the strip's padding, height and scrolling, so it has to run before
 * code that relies on those values. Clicks select tabs, open menus or post commands to the router,
 * and the update pass brings back the enabled and checked states of the active tab's items.
 */
#include "app/RibbonBar.h"

#include "app/ArrowButton.h"
#include "app/RibbonProperties.h"
#include "ids/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/DC.h"
#include "platform/Language.h"
#include "platform/Resources.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// GDI+ measures a string with a sixth of an em of room at each end: labels
// laid out by their measure keep that much apart.
constexpr int kLabelPadding = 5;

// Japanese and Chinese text has no spaces between its words: the font's
// line breaking would cut a label anywhere between two characters. Such a
// label breaks only where it has a space.
bool BreaksOnlyAtSpaces(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The ranges take in Hiragana and Katakana, the common ideographs with their first
        // extension, and the full-width and half-width forms. One such character is enough to put
        // the whole label under the rule.
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// The label's words packed into lines no wider than the width, as many to
// a line as fit; a word wider than the width has a line of its own. The
// lines are parted by line breaks.
QString PackedLines(const QString& text, float width, const Gdiplus::Font& font, const Gdiplus::StringFormat& noWrap)
{
    // Measured without wrapping, so the width is that of the words on a single line and not of a
    // line the font has broken itself.
    auto measure = [&](const QString& line) {
        return Gdiplus::MeasureString(line, font, Gdiplus::RectF{0, 0, 0, 0}, &noWrap).Width;
    };
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    QString line;
    for (const QString& word : words) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The empty-line test lets the first word in whatever its width; without it an overlong
        // word would put an empty line before itself. If "Bring to" fits and "Bring to Front" does
        // not, the result is "Bring to" and "Front".
        if (line.isEmpty() || measure(longer) <= width) {
            line = longer;
        } else {
            lines.append(line);
            line = word;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

// ---- the table, in order: tabs, their groups, the groups' items

enum ItemFlags : unsigned { kLarge = 0, kDropDown = 1, kKeepWrapped = 2 };

// One button of the table. A command with label 3020 and image 0 takes its picture from 3021; with
// label 0, as for Cut, the image has to be given.
struct ItemDef {
    UINT command;
    UINT label;   // 0: no label
    UINT image;   // 0: the label's id + 1
    unsigned flags = 0;
};

// A run of items that is shrunk to small pictures as a whole and parted from the next group by a
// line. The row count says how many small items are stacked in one column.
struct GroupDef {
    UINT caption;   // 0: none
    int rows;
    bool keepWrapped;   // every item of the group keeps its label wrapped
    std::vector<ItemDef> items;
};

struct TabDef {
    UINT label;
    std::vector<GroupDef> groups;
};

// Short forms that keep the table's rows readable.
constexpr unsigned D = kDropDown;
constexpr unsigned K = kKeepWrapped;

// The View and Window tabs share this group.
GroupDef PalettesGroup()
{
    return {4459, 3, false,
            {{kCmdToolPalette, 4460, 0}, {kCmdDimensionPalette, 4470, 0}, {kCmdAccessoryPalette, 4480, 0},
             {kCmdShowSizePalette, 4490, 0}, {kCmdLibraryPalette, 4500, 0}, {kCmdLayersPalette, 4510, 0}}};
}

// Items whose commands nothing handles yet come out disabled on idle, as
// the route disables a command without a handler: Export Report while no
// report editor window is active; Select Special, Edit Object Info and
// Find & Replace until their dialogs come.
const std::vector<TabDef>& TableDefinition()
{
    // The order here is the order on the screen, and the indexes of tabs, groups and items used
    // throughout the bar follow from it. The last tab has no groups, so the item layout finds
    // nothing to do there.
    static const std::vector<TabDef> table = {
        {3000,
         {{0, 3, true,
           {{kCmdFileNew, 3005, 3011}, {kCmdFileOpen, 3020, 0}, {kCmdLoadLayer, 3025, 0},
            {kCmdOpenRecent, 3027, 0, D}}},
          {0, 3, true, {{kCmdFileSave, 3030, 0}, {kCmdFileSaveAs, 3040, 0}, {kCmdRevert, 3050, 0}}},
          {0, 3, true, {{kCmdImportImage, 3060, 0}, {kCmdExportReport, 3070, 0}, {kCmdExportFile, 3080, 0}}},
          {0, 3, true, {{kCmdSetDefaults, 3090, 0}}},
          {0, 3, true, {{kCmdPageSetup, 3100, 0}, {kCmdPrint, 3110, 0}, {kCmdPrintSpecial, 3120, 0, D}}},
          {0, 3, true, {{kCmdAppExit, 3124, 0}}}}},
        {3201,
         {{0, 3, true,
           {{kCmdPasteOptions, 3210, 0, D}, {kCmdEditCut, 0, 3221}, {kCmdEditCopy, 0, 3231}, {kCmdEditPaste, 0, 3241},
            {kCmdEditClear, 3245, 0}}},
          {0, 3, true,
           {{kCmdCopyAttributes, 3250, 0}, {kCmdApplyAttributes, 3260, 0}, {kCmdAttributeOptions, 3270, 0}}},
          {0, 3, false,
           {{kCmdDuplicate, 3280, 0}, {kCmdLinearDuplication, 3284, 0}, {kCmdCircularDuplication, 3288, 0}}},
          {0, 3, true, {{kCmdSelectAll, 3290, 0}, {kCmdSelectNone, 3300, 0}, {kCmdSelectSpecial, 3310, 0}}},
          {0, 3, false,
           {{kCmdMove, 3320, 0}, {kCmdExpand, 3330, 0}, {kCmdContract, 3340, 0}, {kCmdSmooth, 3350, 0, D}}},
          {0, 3, true, {{kCmdEditDatum, 3360, 0}}}}},
        {3401,
         {{0, 3, true, {{kCmdFontSelect, 3410, 0}}},
          {3419, 3, false,
           {{kCmdAlignTextLeft, 3420, 0}, {kCmdAlignTextCenter, 3430, 0}, {kCmdAlignTextRight, 3440, 0}}},
          {3449, 3, false,
           {{kCmdAlignTextTop, 3450, 0}, {kCmdAlignTextMiddle, 3460, 0}, {kCmdAlignTextBottom, 3470, 0}}},
          {3479, 3, false,
           {{kCmdSpacingSingle, 3480, 0}, {kCmdSpacingOneAndHalf, 3490, 0}, {kCmdSpacingDouble, 3500, 0}}},
          {3509, 3, false, {{kCmdTextUpper, 3510, 0}, {kCmdTextLower, 3520, 0}, {kCmdTextTitle, 3530, 0}}},
          {0, 3, false, {{kCmdSelectAllText, 3540, 0}, {kCmdHideText, 3550, 0}}}}},
        {3601,
         {{3609, 3, false, {{kCmdPenInside, 3610, 0}, {kCmdPenCenter, 3620, 0}, {kCmdPenOutside, 3630, 0}}},
          {3639, 3, false, {{kCmdEndBlade, 3640, 0}, {kCmdEndRound, 3650, 0}}},
          {0, 3, false, {{kCmdZoomLineWeights, 3670, 0}, {kCmdHideLineStyles, 3675, 0}}},
          {0, 3, false, {{kCmdEditLineStyles, 3680, 0, D}}},
          {0, 3, false, {{kCmdNewColor, 3690, 0}, {kCmdNewGradient, 3700, 0}, {kCmdNewPattern, 3710, 0}}},
          {0, 3, false,
           {{kCmdEditColors, 3720, 0, D}, {kCmdEditPatterns, 3730, 0, D}, {kCmdDuplicatePattern, 3740, 0, D},
            {kCmdHideFills, 3750, 0}}},
          {0, 3, false, {{kCmdCrossCursor, 3760, 0}, {kCmdToolOptions, 3770, 0}}}}},
        {3801,
         {{0, 3, true,
           {{kCmdBringToFront, 3810, 0}, {kCmdSendToBack, 3820, 0}, {kCmdMoveForward, 3830, 0},
            {kCmdMoveBack, 3840, 0}}},
          {0, 3, false, {{kCmdGroup, 3850, 0}, {kCmdUngroup, 3860, 0}}},
          {0, 3, true, {{kCmdRotate, 3870, 0}, {kCmdRotateToZero, 3880, 0}, {kCmdRotateOptions, 3890, 0}}},
          {0, 3, true, {{kCmdFlipHorizontal, 3900, 0}, {kCmdFlipVertical, 3910, 0}}},
          {3559, 2, true,
           {{kCmdAlignBottom, 0, 3921}, {kCmdAlignLeft, 0, 3951}, {kCmdAlignTop, 0, 3931}, {kCmdAlignRight, 0, 3961},
            {kCmdAlignMiddleTopBottom, 0, 3971}, {kCmdAlignMiddleLeftRight, 0, 3941},
            {kCmdDistributeHorizontally, 0, 3981}, {kCmdDistributeVertically, 0, 4001},
            {kCmdDistributeDatumsHorizontally, 0, 3991}, {kCmdDistributeDatumsVertically, 0, 4011}}},
          {0, 3, true,
           {{kCmdAlignAgain, 4020, 0}, {kCmdAlignOptions, 4030, 0}, {kCmdDistributeOnLine, 4040, 0}}},
          {0, 3, false, {{kCmdLock, 4050, 0}, {kCmdUnlock, 4060, 0}}}}},
        {4101,
         {{0, 3, true, {{kCmdEditFieldNames, 4110, 0}, {kCmdEditObjectInfo, 4120, 0}, {kCmdFindReplace, 4130, 0}}},
          {0, 3, true, {{kCmdReportFormats, 4140, 0}, {kCmdPrintReport, 4150, 0}}},
          {0, 3, true, {{kCmdUpdateLink, 4160, 0}, {kCmdBreakLink, 4170, 0}}}}},
        {4201,
         {{0, 3, true,
           {{kCmdSetScaleUnits, 4210, 0}, {kCmdGridNone, 4220, 0, D}, {kCmdAngleSnapNone, 4230, 0, D}}},
          {0, 3, true, {{kCmdShowRulers, 4240, 0}, {kCmdScaleRulers, 4250, 0}, {kCmdStandardRulers, 4260, 0}}},
          {0, 3, true, {{kCmdSnapToObject, 4270, 0}}},
          {0, 3, true, {{kCmdHideGridLines, 4280, 0}, {kCmdHidePageBreaks, 4290, 0}}},
          {0, 3, false, {{kCmdDrawingSize, 4300, 0, K}, {kCmdPosition, 4310, 0}}}}},
        {4401,
         {{0, 3, false,
           {{kCmdZoomIn4X, 4410, 0, D}, {kCmdRestorePreviousZoom, 4420, 0, K}, {kCmdHomeView, 4430, 0, K}}},
          {0, 3, true, {{kCmdShowCursorPosition, 4440, 0}}},
          {0, 3, true, {{kCmdToggleArea, 4450, 0}}},
          {0, 3, false, {{kCmdSlideShow, 4452, 0}}},
          PalettesGroup()}},
        {4601,
         {{0, 3, false, {{kCmdHideAllPalettes, 4610, 0, K}}},
          PalettesGroup(),
          {0, 3, false, {{kCmdWindowCascade, 4620, 0}, {kCmdWindowTile, 4630, 0, K}, {kCmdArrangeIcons, 4640, 0, K}}}}},
        {4801, {}},
    };
    return table;
}

// Colours of the painting, alpha first.
constexpr ARGB kBlack = 0xFF000000u;
constexpr ARGB kPaper = 0xFFFAFAFAu;   // (255, 250, 250, 250)
constexpr ARGB kCheckedFill = 0xFFBEBEBEu;
constexpr ARGB kCheckedHoverOutline = 0xFF787878u;
// The four pressed and hover colours are one blue, (40, 120, 230), at different strengths: alpha
// 60 and 180 for the pressed fill and outline, 15 and 80 for the hover ones. The paper shows
// through them.
constexpr ARGB kPressedFill = 0x3C2878E6u;
constexpr ARGB kPressedOutline = 0xB42878E6u;
constexpr ARGB kHoverFill = 0x0F2878E6u;
constexpr ARGB kHoverOutline = 0x502878E6u;
constexpr ARGB kCaptionInk = 0xFF808080u;
constexpr ARGB kSeparator = 0x50808080u;

// The strip's right end kept for the toggle and help buttons.
constexpr int kStripButtonsWidth = 84;
constexpr int kScrollButtonWidth = 10;
// The height of a bar whose window is too narrow for the tab strip.
constexpr int kHiddenHeight = 1;
// The collapsed height when the bar comes back from the hidden state.
constexpr int kRestoredCollapsedHeight = 32;
// The small picture's side.
constexpr int kSmallSide = 20;

std::unique_ptr<Gdiplus::Bitmap> CloneBitmap(const std::unique_ptr<Gdiplus::Bitmap>& source)
{
    // Each item owns its pictures, so a copy needs bitmaps of its own; a null source stays null.
    return source ? std::make_unique<Gdiplus::Bitmap>(*source) : nullptr;
}

int Ceil(float v)
{
    return int(std::ceil(v));
}

bool Contains(const RECT& r, POINT p)
{
    // The right and bottom edges are outside, so of two rectangles that touch only one contains a
    // point on their common edge.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// ---- CItem --------------------------------------------------------------------------------

CRibbonBar::CItem::CItem(const CItem& other)
{
    *this = other;
}

CRibbonBar::CItem& CRibbonBar::CItem::operator=(const CItem& other)
{
    if (this == &other)
        return *this;
    m_nID = other.m_nID;
    m_bEnabled = other.m_bEnabled;
    m_bChecked = other.m_bChecked;
    m_bKeepWrapped = other.m_bKeepWrapped;
    m_bDropDown = other.m_bDropDown;
    m_strLabel = other.m_strLabel;
    m_nImage = other.m_nImage;
    // A picture not decoded yet is decoded by the copy when it needs it.
    m_bLargeImageLoaded = other.m_bLargeImageLoaded;
    m_pLargeImage = CloneBitmap(other.m_pLargeImage);
    m_pSmallImage = CloneBitmap(other.m_pSmallImage);
    // m_pImage does not own anything: it points at one of the two bitmaps of the same item. It is
    // therefore set to the matching clone; copying the pointer would tie this item to the other's
    // bitmap and leave it dangling once that item goes.
    m_pImage = nullptr;
    if (other.m_pImage && other.m_pImage == other.m_pLargeImage.get())
        m_pImage = m_pLargeImage.get();
    else if (other.m_pImage && other.m_pImage == other.m_pSmallImage.get())
        m_pImage = m_pSmallImage.get();
    // A copy is not laid out.
    m_rcItem = m_rcImage = m_rcLabel = RECT{};
    // -1 marks the item as not laid out, which makes LayoutItem compute it afresh.
    m_nNextX = -1;
    m_nNextY = m_nColumnWidth = m_nRow = 0;
    return *this;
}

Gdiplus::Bitmap* CRibbonBar::CItem::LargeImage() const
{
    if (!m_bLargeImageLoaded) {
        // Set before loading, so a picture that cannot be loaded is tried once and stays null, and
        // not looked up again at each layout.
        m_bLargeImageLoaded = true;
        if (m_nImage)
            m_pLargeImage = LoadBitmapFromResource(m_nImage, "IMAGE");
    }
    return m_pLargeImage.get();
}

bool CRibbonBar::CItem::KeepsWrapped() const
{
    if (m_bKeepWrapped)
        return true;
    // Besides the items marked in the table, a drop-down keeps its label wrapped when it has no
    // picture or one narrower than 20 pixels. This may load the picture, since its width decides.
    const Gdiplus::Bitmap* large = LargeImage();
    return m_bDropDown && (!large || large->GetWidth() < kSmallSide);
}

QString CRibbonBar::CItem::DisplayLabel() const
{
    // The arrow is part of the text, so the layout measures it with the label and leaves room for
    // it. Tooltips use m_strLabel and do not show it.
    return m_bDropDown ? m_strLabel + QStringLiteral(" \u25BE") : m_strLabel;
}

// ---- the bar ------------------------------------------------------------------------------

CRibbonBar::CRibbonBar(CCommandRouter& router, QWidget* parent)
    : CBackBufferWnd(parent), m_router(router), m_font("Segoe UI", 13.0f)
{
    m_fmtLabel.alignment = Gdiplus::StringAlignment::Center;
    m_fmtLabel.lineAlignment = Gdiplus::StringAlignment::Near;
    m_fmtLabel.trimming = Gdiplus::StringTrimming::Word;
    m_fmtTab.alignment = Gdiplus::StringAlignment::Center;
    m_fmtTab.lineAlignment = Gdiplus::StringAlignment::Center;
    m_fmtTab.trimming = Gdiplus::StringTrimming::Word;
    m_fmtTab.noWrap = true;
    // Copied after the label format is complete, so both centre the text alike and differ only in
    // wrapping.
    m_fmtLines = m_fmtLabel;
    m_fmtLines.noWrap = true;
    m_helpIcon = LoadBitmapFromResource(378, "IMAGE");
    m_expandIcon = LoadBitmapFromResource(380, "IMAGE");
    m_collapseIcon = LoadBitmapFromResource(379, "IMAGE");
    m_nHeight = m_nExpandedHeight;
    // Without tracking, Qt sends move events only while a button is held, and items would not
    // light up under the pointer.
    setMouseTracking(true);
    // Clicking the bar does not take the keyboard focus from the window being worked in.
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(m_nHeight);
    BuildTable();
}

CRibbonBar::~CRibbonBar() = default;

void CRibbonBar::BuildTable()
{
    for (const TabDef& tabDef : TableDefinition()) {
        CTab tab;
        tab.m_strLabel = LoadQString(tabDef.label);
        for (const GroupDef& groupDef : tabDef.groups) {
            CGroup group;
            group.m_nRows = groupDef.rows;
            if (groupDef.caption)
                group.m_strCaption = LoadQString(groupDef.caption);
            for (const ItemDef& def : groupDef.items) {
                CItem item;
                // Decoded when its tab is first laid out.
                item.m_nImage = def.image ? def.image : def.label + 1;
                if (def.label)
                    item.m_strLabel = LoadQString(def.label);
                item.m_nID = int(def.command);
                item.m_bDropDown = (def.flags & kDropDown) != 0;
                item.m_bKeepWrapped = groupDef.keepWrapped || (def.flags & kKeepWrapped) != 0;
                group.m_arrItems.push_back(std::move(item));
            }
            tab.m_arrGroups.push_back(std::move(group));
        }
        m_arrTabs.push_back(std::move(tab));
    }
}

bool CRibbonBar::Create()
{
    m_bLayoutDirty = true;
    m_pProperties = new CRibbonProperties(*this, m_router);
    if (!m_pProperties->CreateInRibbon()) {
        // Leaves a null pointer behind, which the methods that use the panel test for.
        delete m_pProperties;
        m_pProperties = nullptr;
        return false;
    }
    m_pProperties->hide();
    // Direction 0 is left and 1 is right. The geometry is provisional: GetTabRect places the tab
    // pair and PositionScrollButtons the group pair, and both decide when the buttons are seen.
    const auto makeButton = [this](UINT id, int direction) {
        auto* button = new CArrowButton(this);
        button->SetDirection(direction);
        button->setGeometry(direction == 0 ? QRect(0, 0, 16, 100) : QRect(64, 0, 16, 100));
        button->hide();
        connect(button, &CArrowButton::clicked, this, [this, id] { OnScrollCommand(id); });
        return button;
    };
    m_pTabLeft = makeButton(kCmdTabScrollLeft, 0);
    m_pTabRight = makeButton(kCmdTabScrollRight, 1);
    m_pGroupLeft = makeButton(kCmdGroupScrollLeft, 0);
    m_pGroupRight = makeButton(kCmdGroupScrollRight, 1);
    // The hover timer runs while the pointer is over the bar (enterEvent):
    // a timer running for the life of the window would wake the idle
    // updates ten times a second in a program that waits for the user.
    return true;
}

CArrowButton* CRibbonBar::GetScrollButton(UINT id) const
{
    switch (id) {
    case kCmdTabScrollLeft:
        return m_pTabLeft;
    case kCmdTabScrollRight:
        return m_pTabRight;
    case kCmdGroupScrollLeft:
        return m_pGroupLeft;
    case kCmdGroupScrollRight:
        return m_pGroupRight;
    default:
        return nullptr;
    }
}

const CRibbonBar::CGroup* CRibbonBar::GetGroup(int group) const
{
    // Indexes refer to the active tab. An index out of range, such as the -1 of "nothing hit",
    // gives null, so callers can pass on a hit test's result untested.
    const CTab& tab = m_arrTabs[size_t(m_nActiveTab)];
    if (group < 0 || size_t(group) >= tab.m_arrGroups.size())
        return nullptr;
    return &tab.m_arrGroups[size_t(group)];
}

const CRibbonBar::CItem* CRibbonBar::GetItem(int group, int item) const
{
    const CGroup* g = GetGroup(group);
    if (!g || item < 0 || size_t(item) >= g->m_arrItems.size())
        return nullptr;
    return &g->m_arrItems[size_t(item)];
}

CRibbonBar::CItem* CRibbonBar::MutableItem(int group, int item)
{
    // The items belong to this bar, which is not const here, so the cast only saves a second copy
    // of the range checks.
    return const_cast<CItem*>(GetItem(group, item));
}

bool CRibbonBar::FindItem(UINT id, int& tab, int& group, int& item) const
{
    // Searches every tab and stops at the first match. A palette command stands in both the View
    // and the Window tab, and the View tab's item is the one returned. The three results are left
    // as they were when nothing matches.
    for (size_t t = 0; t < m_arrTabs.size(); ++t) {
        const CTab& tabRef = m_arrTabs[t];
        for (size_t g = 0; g < tabRef.m_arrGroups.size(); ++g) {
            const auto& items = tabRef.m_arrGroups[g].m_arrItems;
            for (size_t i = 0; i < items.size(); ++i) {
                if (UINT(items[i].m_nID) == id) {
                    tab = int(t);
                    group = int(g);
                    item = int(i);
                    return true;
                }
            }
        }
    }
    return false;
}

std::vector<UINT> CRibbonBar::TableCommands() const
{
    std::vector<UINT> out;
    // The set drops repeated commands, such as those of the shared palettes group, while the
    // vector keeps the table's order.
    std::set<UINT> seen;
    for (const CTab& tab : m_arrTabs) {
        for (const CGroup& group : tab.m_arrGroups) {
            for (const CItem& item : group.m_arrItems) {
                if (seen.insert(UINT(item.m_nID)).second)
                    out.push_back(UINT(item.m_nID));
            }
        }
    }
    return out;
}

void CRibbonBar::SetBarHeight(int height)
{
    m_nHeight = height;
    // The frame's layout follows the bar's fixed height.
    setFixedHeight(height);
}

void CRibbonBar::Repaint()
{
    Invalidate();
    update();
}

// ---- tab strip ----------------------------------------------------------------------------

void CRibbonBar::GetTabRect(RECT& rect, int index)
{
    // Besides filling in the rectangle, each call for a tab recomputes m_nTabPadding,
    // m_nStripHeight and, when space is short, m_nTabOverflow from the client width. Index n is
    // the expand and collapse toggle, n + 1 the help button; those two return early and change no
    // state.
    const int n = int(m_arrTabs.size());
    const RECT client = GetClientRect();
    const int W = client.right - client.left;
    if (index == n) {
        rect = RECT{client.right - 64, 4, client.right - 40, 28};
        return;
    }
    if (index == n + 1) {
        rect = RECT{client.right - 32, 4, client.right - 8, 28};
        return;
    }
    // S is the sum of the bare label widths, P the same with full margins, and H the tallest
    // label.
    std::vector<int> widths;
    int S = 0;
    int P = 0;
    int H = 0;
    for (const CTab& tab : m_arrTabs) {
        const Gdiplus::RectF size = Gdiplus::MeasureString(tab.m_strLabel, m_font, Gdiplus::RectF{}, nullptr);
        const int w = Ceil(size.Width + 2);
        widths.push_back(w);
        S += w;
        P += w + m_rcTabMargin.left + m_rcTabMargin.right;
        H = std::max(H, Ceil(size.Height));
    }
    std::vector<int> distinct = widths;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // The third smallest distinct width, or the largest when there are fewer than three. Widths
    // 40, 40, 52, 60 and 75 give 60; five times 60 is more than their sum of 267, so T is 267 and
    // C, the widest a capped tab may be, is 53.
    const int c = distinct.empty() ? 0 : distinct[size_t(std::min<int>(int(distinct.size()) - 1, 2))];
    const int T = std::min(n * c, S);
    const int C = n > 0 ? T / n : 0;
    const int A = W - kStripButtonsWidth;
    int padding;
    bool capped = false;
    bool scrolls = false;
    // Three steps as the window narrows: full margins; then a smaller, even padding of at least 2;
    // then labels capped at C. With the five labels above and 300 pixels available, the second
    // step gives (300 - 267) / 10, a padding of 3 on each side of a label.
    if (A >= P) {
        padding = (m_rcTabMargin.left + m_rcTabMargin.right) / 2;
    } else if (n > 0 && (padding = (A - S) / (2 * n)) >= 2) {
        // Uncapped and unscrolled with the smaller padding.
    } else {
        padding = n > 0 ? (A - T) / (2 * n) : 0;
        capped = true;
        if (padding < 2) {
            m_nTabOverflow = T + 74 - W;
            // Below 300 pixels the padding becomes 0, which Layout takes as the sign to shrink the
            // bar to its hidden height. Wider windows get a padding of 1 and scroll the strip.
            if (W < 300) {
                padding = 0;
            } else {
                padding = 1;
                scrolls = true;
            }
        }
    }
    // The left button takes room at the start of the strip only when it is shown, so the tabs move
    // right by its width once scrolling has begun.
    const bool showLeft = scrolls && m_nTabScroll >= 1;
    if (!scrolls) {
        m_nTabScroll = 0;
        // Only the call for the first tab touches the buttons; otherwise every tab measured in a
        // paint or a click would move and show them again. The test for null covers the time
        // before Create.
        if (index == 0 && m_pTabLeft) {
            m_pTabLeft->hide();
            m_pTabRight->hide();
        }
    } else if (index == 0 && m_pTabLeft) {
        m_pTabLeft->setGeometry(0, 0, kScrollButtonWidth, H + 10);
        m_pTabRight->setGeometry(W - kScrollButtonWidth, 0, kScrollButtonWidth, H + 10);
        m_pTabLeft->setVisible(m_nTabScroll >= 1);
        m_pTabRight->setVisible(m_nTabScroll < m_nTabOverflow);
    }
    m_nTabPadding = padding;
    m_nStripHeight = H + m_rcTabMargin.top + m_rcTabMargin.bottom;
    int x = (showLeft ? kScrollButtonWidth : 0) - m_nTabScroll;
    // Both the sum of the tabs before this one and its own width go through this function, so
    // neighbouring tabs meet without gaps.
    const auto tabWidth = [&](int j) { return (capped ? std::min(widths[size_t(j)], C) : widths[size_t(j)]) + 2 * padding; };
    const int j = std::clamp(index, 0, std::max(n - 1, 0));
    for (int k = 0; k < j; ++k)
        x += tabWidth(k);
    rect = RECT{x, client.top, x + (n > 0 ? tabWidth(j) : 0), client.top + m_nStripHeight};
}

void CRibbonBar::SelectTab(int index)
{
    if (index < 0 || index >= int(m_arrTabs.size()))
        return;
    // Choosing the active tab again keeps its scroll position; a real change clears scrolling,
    // hover and press, whose indexes belong to the old tab's items.
    if (index != m_nActiveTab) {
        m_nActiveTab = index;
        m_nTabScroll = 0;
        m_nGroupScroll = 0;
        m_nHoverGroup = m_nHoverItem = -1;
        m_nPressedGroup = m_nPressedItem = -1;
    }
    RECT r;
    GetTabRect(r, index);
    ShowProperties(index == kPropertiesTab);
    // The layout itself waits for the next paint, so several changes in a row cost one layout.
    m_bLayoutDirty = true;
    Repaint();
}

// ---- layout -------------------------------------------------------------------------------

void CRibbonBar::Layout()
{
    const RECT client = GetClientRect();
    if (client.right <= client.left || client.bottom <= client.top)
        return;
    CTab& tab = m_arrTabs[size_t(m_nActiveTab)];
    // Forgets the saved positions of the tab's items. It has to run before each trial below,
    // because LayoutItem reuses the position of an item that still counts as laid out.
    const auto markAll = [&tab] {
        for (CGroup& g : tab.m_arrGroups)
            for (CItem& item : g.m_arrItems)
                item.m_nNextX = -1;
    };
    markAll();
    RECT r;
    GetTabRect(r, 0);
    // A padding of 0 hides the bar to one pixel. Once the window is wide enough again, the bar
    // returns to the height that matches m_bExpanded.
    if (m_nTabPadding < 1 && m_nHeight != kHiddenHeight) {
        SetBarHeight(kHiddenHeight);
    } else if (m_nTabPadding >= 1 && m_nHeight == kHiddenHeight) {
        SetBarHeight(m_bExpanded ? m_nExpandedHeight : kRestoredCollapsedHeight);
    }
    // Two lines of label; Japanese characters come from a font whose lines
    // are taller than the Western face's, and count under a Japanese
    // interface.
    float lineHeight =
        Gdiplus::MeasureString(QStringLiteral("WApyg"), m_font, Gdiplus::RectF{0, 0, 200, 200}, &m_fmtLabel).Height;
    if (InterfaceLanguage() == UiLanguage::Japanese)
        lineHeight = std::max(lineHeight, Gdiplus::MeasureString(QStringLiteral("WApyg\u6F22\u3042"), m_font,
                                                                 Gdiplus::RectF{0, 0, 200, 200}, &m_fmtLabel)
                                              .Height);
    m_fLabelAreaHeight = 2 * lineHeight;

    const int groups = int(tab.m_arrGroups.size());
    RECT united{};
    // The level is the number of groups, counted from the left, shown with large pictures and
    // labels. It starts with all of them and gives up one at a time from the right: at level 3 of
    // 5, groups 0 to 2 are large and 3 and 4 small. The first level whose items are narrower than
    // the window is kept.
    for (m_nCollapseLevel = groups; m_nCollapseLevel >= 0; --m_nCollapseLevel) {
        markAll();
        united = RECT{};
        bool any = false;
        for (int g = 0; g < groups; ++g) {
            for (int i = 0; i < int(tab.m_arrGroups[size_t(g)].m_arrItems.size()); ++i) {
                RECT outer;
                LayoutItem(g, i, &outer, nullptr, nullptr);
                // The first rectangle is taken as it is; uniting it with the empty one would
                // always draw the left and top edges to 0.
                if (!any) {
                    united = outer;
                    any = true;
                } else {
                    united.left = std::min(united.left, outer.left);
                    united.top = std::min(united.top, outer.top);
                    united.right = std::max(united.right, outer.right);
                    united.bottom = std::max(united.bottom, outer.bottom);
                }
            }
        }
        if (united.right - united.left < client.right - client.left)
            break;
    }
    if (m_nCollapseLevel < 0) {
        // Even all groups small do not fit: keep the level-0 layout.
        m_nCollapseLevel = 0;
        markAll();
        for (int g = 0; g < groups; ++g)
            for (int i = 0; i < int(tab.m_arrGroups[size_t(g)].m_arrItems.size()); ++i)
                LayoutItem(g, i, nullptr, nullptr, nullptr);
        // -1 records that even the small layout is too wide. LayoutItem and the tooltip test raise
        // it to 0 again, so both treat it as "no group is large".
        m_nCollapseLevel = -1;
    }
    int unionWidth = united.right - united.left;
    if (m_nActiveTab == kPropertiesTab && m_pProperties)
        unionWidth = m_pProperties->width();
    // How far the groups can be scrolled, with 10 pixels to spare: items 900 wide in a window of
    // 800 give 110. Zero or less means there is nothing to scroll.
    m_nGroupOverflow = 10 + unionWidth - (client.right - client.left);
    PositionScrollButtons();
}

void CRibbonBar::LayoutItem(int g, int i, RECT* outer, RECT* image, RECT* label)
{
    // Walks from the tab's first item to the wanted one, carrying a cursor of x, y, row and column
    // width. Items already laid out hand back the cursor they saved and are not measured again,
    // but only the wanted item gets its rectangles. Layout therefore calls this for each item in
    // order, so that each call measures one new item.
    CTab& tab = m_arrTabs[size_t(m_nActiveTab)];
    // The level as laid out: -1 keeps the level-0 layout.
    const int level = std::max(m_nCollapseLevel, 0);
    int x = m_nGroupAreaLeft;
    for (int gi = 0; gi <= g; ++gi) {
        CGroup& group = tab.m_arrGroups[size_t(gi)];
        int row = 0;
        int y = 0;
        int columnWidth = 0;
        const int last = gi == g ? i : int(group.m_arrItems.size()) - 1;
        for (int ii = 0; ii <= last; ++ii) {
            CItem& item = group.m_arrItems[size_t(ii)];
            const bool wanted = gi == g && ii == i;
            if (item.IsLaidOut() && !wanted) {
                x = item.m_nNextX;
                y = item.m_nNextY;
                columnWidth = item.m_nColumnWidth;
                row = item.m_nRow;
                // The same group end as at the bottom of the loop, repeated here because a
                // replayed item skips that part.
                if (ii == int(group.m_arrItems.size()) - 1) {
                    group.m_nRight = x + 10;
                    x += 20;
                }
                continue;
            }
            Gdiplus::Bitmap* large = item.LargeImage();
            // The small picture is made once from the large one. A picture that already fits 20 by
            // 20 is copied unscaled; a larger one is forced into the square even if its
            // proportions change.
            if (large && !item.m_pSmallImage) {
                if (large->GetWidth() <= kSmallSide && large->GetHeight() <= kSmallSide) {
                    item.m_pSmallImage = std::make_unique<Gdiplus::Bitmap>(*large);
                } else {
                    auto small = std::make_unique<Gdiplus::Bitmap>(kSmallSide, kSmallSide);
                    QImage& target = small->Image();
                    target = large->Image().scaled(kSmallSide, kSmallSide, Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation);
                    item.m_pSmallImage = std::move(small);
                }
            }
            item.m_pImage = gi < level ? large : item.m_pSmallImage.get();
            const int w = item.m_pImage ? item.m_pImage->GetWidth() : 0;
            const int h = item.m_pImage ? item.m_pImage->GetHeight() : 0;
            // The height of an item: picture, gaps and two label lines. With a 32-pixel picture
            // and a label area of 34 this is 73; small items in three rows get a third of it, 24.
            int R = int(std::max(32, h) + 1 + 1 + 5 + m_fLabelAreaHeight);
            // The picture's size decides, not the group's level. An item whose own picture is at
            // most 20 by 20, or that has none, is stacked in rows even in a group shown large.
            const bool small = w <= kSmallSide && h <= kSmallSide;
            if (small) {
                R /= std::max(group.m_nRows, 1);
            } else {
                // A large item starts a column of its own; a column of small
                // items before it closed at its last row or here.
                if (row != 0) {
                    x += columnWidth;
                }
                row = 0;
                y = 0;
                columnWidth = 0;
            }
            // The narrowest the item can be: its picture and margins. The label below can only
            // widen it.
            int IW = m_rcItemMargin.left + w + m_rcItemMargin.right;
            const int top = m_nStripHeight + m_rcGroupMargin.top + y;
            const int labelTop = top + 5 + h + 1;
            const int labelBottom = top + R - 1;
            if (!item.m_strLabel.isEmpty() && gi < level) {
                const QString text = item.DisplayLabel();
                // Widths tried as the label's layout; a label that breaks
                // only at its spaces is measured as its packed lines.
                const bool byWords = BreaksOnlyAtSpaces(text);
                int H1 = 0;
                int layoutWidth = IW;
                // Tries seven widths in steps of 5, from 42 to 72 when the item starts at 42, and
                // widens the item to what the text needs at each. An item that keeps its label
                // wrapped stops as soon as the text gets lower than at the first width, since it
                // would then lose a line; the others may grow until the label takes fewer lines.
                for (int k = 0; k < 7; ++k, layoutWidth += 5) {
                    const Gdiplus::RectF measured =
                        byWords ? Gdiplus::MeasureString(PackedLines(text, float(layoutWidth), m_font, m_fmtLines),
                                                         m_font, Gdiplus::RectF{0, 0, 0, 0}, &m_fmtLines)
                                : Gdiplus::MeasureString(text, m_font,
                                                         Gdiplus::RectF{float(x), float(labelTop), float(layoutWidth),
                                                                        float(labelBottom - labelTop)},
                                                         &m_fmtLabel);
                    const int height = int(measured.Height);
                    if (k == 0)
                        H1 = height;
                    else if (item.KeepsWrapped() && height < H1)
                        break;
                    IW = std::max(IW, Ceil(measured.Width) + kLabelPadding);
                }
                // Packed once more at the final width, for the painting. An empty string tells
                // OnPaint to draw the whole label with the wrapping format.
                item.m_strShownLabel =
                    byWords ? PackedLines(text, float(IW - kLabelPadding), m_font, m_fmtLines) : QString();
            }
            // A column is as wide as its widest item, so x moves on only when the column closes.
            columnWidth = std::max(columnWidth, IW);
            if (wanted) {
                item.m_rcItem = RECT{x, top, x + IW, top + R};
                // The picture is centred in the item, because a long label can make the item much
                // wider than its picture.
                const int centre = (item.m_rcItem.left + item.m_rcItem.right) / 2;
                item.m_rcImage = RECT{centre - w / 2, top + 5, centre - w / 2 + w, top + 5 + h};
                item.m_rcLabel = RECT{item.m_rcItem.left, labelTop, item.m_rcItem.right, item.m_rcItem.bottom - 1};
            }
            const bool lastOfGroup = ii == int(group.m_arrItems.size()) - 1;
            if (small) {
                ++row;
                // The next row starts 10 pixels below the picture's height: with 20-pixel pictures
                // the rows lie at 0, 30 and 60.
                y += 4 + 1 + 5 + h;
                // A column closes when its rows are used up or the group ends, so a half-filled
                // column does not run on into the next group.
                if (row >= group.m_nRows || lastOfGroup) {
                    x += columnWidth;
                    row = 0;
                    y = 0;
                    columnWidth = 0;
                }
            } else {
                x += columnWidth;
                row = 0;
                y = 0;
                columnWidth = 0;
            }
            // The cursor after this item, from which later calls go on. These fields have to match
            // what the code above has done, or the items that follow would shift.
            item.m_nNextX = x;
            item.m_nNextY = y;
            item.m_nColumnWidth = columnWidth;
            item.m_nRow = row;
            if (lastOfGroup) {
                // The group is at least as wide as its caption, which is
                // shown beneath it from the previous group's edge.
                if (!group.m_strCaption.isEmpty() && gi < level) {
                    const int captionLeft = gi == 0 ? m_nGroupAreaLeft : tab.m_arrGroups[size_t(gi - 1)].m_nRight;
                    const int caption = Ceil(Gdiplus::MeasureString(group.m_strCaption, m_font,
                                                                    Gdiplus::RectF{0, 0, 0, 0}, &m_fmtLines)
                                                 .Width) +
                                        4;
                    // Takes off the 10 pixels that m_nRight adds below. With the caption starting
                    // at 100 and 90 wide, x becomes at least 180 and the group's right edge 190.
                    x = std::max(x, captionLeft + caption - 10);
                    // Saved again because the caption may have moved x; a replay would otherwise
                    // start the next group too far left.
                    item.m_nNextX = x;
                }
                // The separator line falls in the middle of the 20-pixel gap between two groups.
                group.m_nRight = x + 10;
                x += 20;
            }
        }
    }
    // Callers pass null for the rectangles they do not need.
    const CItem& done = tab.m_arrGroups[size_t(g)].m_arrItems[size_t(i)];
    if (outer)
        *outer = done.m_rcItem;
    if (image)
        *image = done.m_rcImage;
    if (label)
        *label = done.m_rcLabel;
}

void CRibbonBar::GetItemRects(int group, int item, RECT& outer, RECT& image, RECT& label) const
{
    // The rectangles are layout positions without the group scrolling; an item that does not exist
    // gives three empty ones.
    const CItem* it = GetItem(group, item);
    outer = it ? it->m_rcItem : RECT{};
    image = it ? it->m_rcImage : RECT{};
    label = it ? it->m_rcLabel : RECT{};
}

void CRibbonBar::PositionScrollButtons()
{
    const RECT client = GetClientRect();
    if (m_nActiveTab == kPropertiesTab && m_pProperties) {
        // The panel is scrolled by moving the whole widget to the left, unlike the items, which
        // are shifted as they are drawn.
        m_pProperties->setGeometry(-m_nGroupScroll, m_nStripHeight, client.right - client.left,
                                   std::max(m_nHeight - m_nStripHeight - 1, 0));
        m_pProperties->raise();
        m_pProperties->show();
    }
    if (!m_pGroupLeft)
        return;
    const int top = m_nStripHeight;
    const int height = std::max(m_nHeight - m_nStripHeight, 0);
    m_pGroupLeft->setGeometry(0, top, kScrollButtonWidth, height);
    m_pGroupRight->setGeometry(client.right - kScrollButtonWidth, top, kScrollButtonWidth, height);
    // When everything fits, the scroll position goes back to 0, so items are not left shifted
    // after the window has grown.
    if (m_nGroupOverflow <= 0) {
        m_nGroupScroll = 0;
        m_pGroupLeft->hide();
        m_pGroupRight->hide();
    } else {
        m_pGroupLeft->setVisible(m_nGroupScroll > 0);
        m_pGroupRight->setVisible(m_nGroupScroll < m_nGroupOverflow);
        // Raised after the panel, which was raised above and would otherwise cover them.
        m_pGroupLeft->raise();
        m_pGroupRight->raise();
    }
}

void CRibbonBar::ShowProperties(bool show)
{
    if (!m_pProperties)
        return;
    if (!show) {
        m_pProperties->hide();
        return;
    }
    RECT tabRect;
    // Called for the strip's bottom edge, where the panel begins; the height left over, less the
    // bottom line, is never taken below 0.
    GetTabRect(tabRect, kPropertiesTab);
    const RECT client = GetClientRect();
    m_pProperties->setGeometry(-m_nGroupScroll, tabRect.bottom, client.right - client.left,
                               std::max(m_nHeight - tabRect.bottom - 1, 0));
    m_pProperties->raise();
    m_pProperties->show();
}

// ---- painting -----------------------------------------------------------------------------

void CRibbonBar::OnPaint(CDC& dc)
{
    if (m_bLayoutDirty) {
        // Cleared before the layout, not after it: Layout may change the bar's height, and the
        // resize that follows sets the flag again for the next paint.
        m_bLayoutDirty = false;
        Layout();
    }
    const RECT client = GetClientRect();
    RECT r;
    // Brings the padding up to date for the current width before it is tested; at 0 the bar stays
    // a plain black line.
    GetTabRect(r, 0);
    dc.FillSolidRect(client, RGB(0, 0, 0));
    if (m_nTabPadding == 0)
        return;
    Gdiplus::Graphics graphics(&dc);
    const int n = int(m_arrTabs.size());
    for (int t = 0; t < n; ++t) {
        GetTabRect(r, t);
        const bool active = t == m_nActiveTab;
        graphics.FillRectangle(Gdiplus::SolidBrush(active ? kPaper : kBlack), r.left, r.top, r.right - r.left,
                               r.bottom - r.top);
        graphics.DrawString(m_arrTabs[size_t(t)].m_strLabel, m_font,
                            Gdiplus::RectF{float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)},
                            &m_fmtTab, active ? kBlack : kPaper);
    }
    RECT toggle;
    GetTabRect(toggle, n);
    RECT help;
    GetTabRect(help, n + 1);
    // Painted after the tabs, so that a tab running under the two buttons on a narrow or scrolled
    // strip is covered there.
    graphics.FillRectangle(Gdiplus::SolidBrush(kBlack), toggle.left, client.top, client.right - toggle.left,
                           m_nStripHeight);
    if (m_helpIcon)
        graphics.DrawImage(*m_helpIcon, help);
    // At any height but the full one only the strip is drawn, with the picture that offers to
    // expand it.
    if (m_nHeight != m_nExpandedHeight) {
        if (m_expandIcon)
            graphics.DrawImage(*m_expandIcon, toggle);
        return;
    }
    if (m_collapseIcon)
        graphics.DrawImage(*m_collapseIcon, toggle);
    graphics.FillRectangle(Gdiplus::SolidBrush(kPaper), client.left, m_nStripHeight, client.right - client.left,
                           m_nHeight - m_nStripHeight);
    graphics.DrawLine(Gdiplus::Pen{kBlack, 1.0f}, POINT{client.left, m_nHeight - 1}, POINT{client.right - 1, m_nHeight - 1});
    if (!m_bExpanded)
        return;
    // Each colour channel becomes a third of the sum of all three, so (200, 100, 0) turns into an
    // even 99. The fourth diagonal entry leaves the alpha alone, which keeps transparent parts
    // transparent.
    Gdiplus::ColorMatrix grey;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            grey.m[k][j] = 0.33f;
    grey.m[3][3] = 1.0f;
    grey.m[4][4] = 1.0f;
    const int shift = m_nGroupScroll;
    // Scrolling is applied only while drawing, so a scroll step needs no new layout. HitTestItem
    // adds the same amount to the pointer's position; the two have to stay in step.
    const auto moved = [shift](RECT rc) {
        rc.left -= shift;
        rc.right -= shift;
        return rc;
    };
    const CTab& tab = m_arrTabs[size_t(m_nActiveTab)];
    const int level = m_nCollapseLevel;
    for (int g = 0; g < int(tab.m_arrGroups.size()); ++g) {
        const CGroup& group = tab.m_arrGroups[size_t(g)];
        for (int i = 0; i < int(group.m_arrItems.size()); ++i) {
            const CItem& item = group.m_arrItems[size_t(i)];
            if (!item.IsLaidOut())
                continue;
            const RECT ri = moved(item.m_rcItem);
            const bool hovered = g == m_nHoverGroup && i == m_nHoverItem;
            const bool pressed = g == m_nPressedGroup && i == m_nPressedItem;
            const auto outline = [&graphics](const RECT& rc, ARGB colour) {
                // One pixel short at the right and bottom, because those edges of a RECT lie
                // outside it; the outline then stays within the filled area.
                const POINT corners[] = {{rc.left, rc.top}, {rc.right - 1, rc.top}, {rc.right - 1, rc.bottom - 1},
                                         {rc.left, rc.bottom - 1}};
                graphics.DrawPolygon(Gdiplus::Pen{colour, 1.0f}, corners, 4);
            };
            // A checked drop-down is not drawn as checked and falls to the hover case. Disabled
            // items get neither background, only the grey picture.
            if (item.m_bEnabled && item.m_bChecked && !item.m_bDropDown) {
                graphics.FillRectangle(Gdiplus::SolidBrush(kCheckedFill), ri.left, ri.top, ri.right - ri.left,
                                       ri.bottom - ri.top);
                outline(ri, hovered ? kCheckedHoverOutline : kCheckedFill);
            } else if (hovered && item.m_bEnabled) {
                graphics.FillRectangle(Gdiplus::SolidBrush(pressed ? kPressedFill : kHoverFill), ri.left, ri.top,
                                       ri.right - ri.left, ri.bottom - ri.top);
                outline(ri, pressed ? kPressedOutline : kHoverOutline);
            }
            if (item.m_pImage)
                graphics.DrawImage(*item.m_pImage, moved(item.m_rcImage), item.m_bEnabled ? nullptr : &grey);
            // Labels belong to the large groups alone; the layout has reserved no width for them
            // in the small ones.
            if (g < level && !item.m_strLabel.isEmpty()) {
                const RECT rl = moved(item.m_rcLabel);
                const bool byWords = !item.m_strShownLabel.isEmpty();
                graphics.DrawString(byWords ? item.m_strShownLabel : item.DisplayLabel(), m_font,
                                    Gdiplus::RectF{float(rl.left), float(rl.top), float(rl.right - rl.left),
                                                   float(rl.bottom - rl.top)},
                                    byWords ? &m_fmtLines : &m_fmtLabel, kBlack);
            }
        }
        if (!group.m_strCaption.isEmpty() && g < level) {
            const int left = (g == 0 ? m_nGroupAreaLeft : tab.m_arrGroups[size_t(g - 1)].m_nRight) - shift;
            const int right = group.m_nRight - shift;
            const Gdiplus::RectF box{float(left), float(m_nHeight - 32), float(right - left), 32.0f};
            // Measured first, so that the caption can stand on the bar's bottom edge whether it
            // takes one line or two.
            const float height = Gdiplus::MeasureString(group.m_strCaption, m_font, box, &m_fmtLabel).Height;
            graphics.DrawString(group.m_strCaption, m_font,
                                Gdiplus::RectF{float(left), m_nHeight - height, float(right - left), height}, &m_fmtLabel,
                                kCaptionInk);
        }
        // The last group has no line after it.
        if (g + 1 < int(tab.m_arrGroups.size())) {
            const int x = group.m_nRight - shift;
            graphics.DrawLine(Gdiplus::Pen{kSeparator, 1.0f}, POINT{x, m_nStripHeight + 16}, POINT{x, m_nHeight - 16});
        }
    }
}

// ---- interaction --------------------------------------------------------------------------

void CRibbonBar::HitTestItem(POINT point, int& group, int& item) const
{
    group = item = -1;
    // Turns the window position into a layout position. With the groups scrolled by 30, a click at
    // 100 is compared with the rectangles at 130.
    const POINT p{point.x + m_nGroupScroll, point.y};
    const CTab& tab = m_arrTabs[size_t(m_nActiveTab)];
    for (int g = 0; g < int(tab.m_arrGroups.size()); ++g) {
        const auto& items = tab.m_arrGroups[size_t(g)].m_arrItems;
        for (int i = 0; i < int(items.size()); ++i) {
            if (items[size_t(i)].IsLaidOut() && Contains(items[size_t(i)].m_rcItem, p)) {
                group = g;
                item = i;
                return;
            }
        }
    }
}

QString CRibbonBar::ItemToolTip(POINT point) const
{
    int group = -1;
    int item = -1;
    HitTestItem(point, group, item);
    // Only an item shrunk to its small picture has lost its label.
    if (group < 0 || item < 0 || group < std::max(m_nCollapseLevel, 0))
        return {};
    const CItem& shown = m_arrTabs[size_t(m_nActiveTab)].m_arrGroups[size_t(group)].m_arrItems[size_t(item)];
    // Joins a label of several lines into one. Items without a label, such as Cut, take the first
    // line of their command's string.
    QString text = shown.m_strLabel.simplified();
    if (text.isEmpty())
        text = LoadQString(UINT(shown.m_nID)).section(QLatin1Char('\n'), 0, 0);
    return text;
}

bool CRibbonBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = ItemToolTip(POINT{help->pos().x(), help->pos().y()});
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // The event is answered here even without a text, after any tip left from another item has
        // been hidden.
        return true;
    }
    return CBackBufferWnd::event(event);
}

void CRibbonBar::OnLButtonDown(POINT point)
{
    const int n = int(m_arrTabs.size());
    for (int index = 0; index < n + 2; ++index) {
        RECT r;
        GetTabRect(r, index);
        if (!Contains(r, point))
            continue;
        if (index == n) {
            // From the full height the bar shrinks to the toggle's bottom edge, 28 pixels. From
            // any other height the state flips, and the height follows it.
            if (m_nHeight == m_nExpandedHeight) {
                m_bExpanded = false;
                SetBarHeight(r.bottom);
            } else {
                m_bExpanded = !m_bExpanded;
                SetBarHeight(m_bExpanded ? m_nExpandedHeight : r.bottom);
            }
        } else if (index == n + 1) {
            if (m_showMenuPopup)
                m_showMenuPopup(kCmdHelpPopup);
        } else {
            SelectTab(index);
            // Clicking a tab on a collapsed bar also opens it, since its items could not be seen
            // otherwise.
            if (!m_bExpanded) {
                m_bExpanded = true;
                SetBarHeight(m_nExpandedHeight);
            }
        }
        break;
    }
    Repaint();
    // Done last because SelectTab clears the pressed item. A press that hits no item stores -1, so
    // the release does nothing.
    HitTestItem(point, m_nPressedGroup, m_nPressedItem);
}

void CRibbonBar::OnLButtonUp(POINT point)
{
    // Kept before the clearing, which is needed for the repaint to drop the pressed look whatever
    // the release hits.
    const int pressedGroup = m_nPressedGroup;
    const int pressedItem = m_nPressedItem;
    m_nPressedGroup = m_nPressedItem = -1;
    Repaint();
    int group;
    int item;
    HitTestItem(point, group, item);
    // The command runs only if the button is released over the item it was pressed on, so dragging
    // off an item cancels the click.
    if (group < 0 || group != pressedGroup || item != pressedItem)
        return;
    const CItem* hit = GetItem(group, item);
    if (!hit)
        return;
    // Drop-down items open a menu under their own command id and are not posted as commands.
    if (hit->m_bDropDown && hit->m_nID > 0) {
        if (m_showMenuPopup)
            m_showMenuPopup(UINT(hit->m_nID));
    } else {
        PostCommand(UINT(hit->m_nID));
    }
}

void CRibbonBar::PostCommand(UINT id)
{
    // Posted: the command runs after the click has been handled, as the
    // other commands of the route do, and the route's update handlers get
    // the last word on whether it runs.
    CCommandRouter* router = &m_router;
    // With the bar as its context, the call is dropped if the bar is destroyed before the event
    // loop gets to it.
    QTimer::singleShot(0, this, [router, id] { router->Execute(id); });
}

void CRibbonBar::OnMouseMove(POINT point)
{
    int group;
    int item;
    HitTestItem(point, group, item);
    // The hover timer calls this again and again with the pointer at rest; without this return the
    // bar would be repainted on each tick.
    if (group == m_nHoverGroup && item == m_nHoverItem)
        return;
    m_nHoverGroup = group;
    m_nHoverItem = item;
    // A drop-down sends 0, and moving to an empty place sends nothing.
    if (const CItem* hovered = GetItem(group, item); hovered && m_setMessage)
        m_setMessage(hovered->m_bDropDown ? 0 : UINT(hovered->m_nID));
    Repaint();
}

void CRibbonBar::OnMouseLeave()
{
    m_nHoverGroup = m_nHoverItem = -1;
    Repaint();
}

void CRibbonBar::OnScrollCommand(UINT id)
{
    switch (id) {
    case kCmdTabScrollLeft:
        // Three pixels a step, held between 0 and the overflow. An overflow below zero counts as
        // 0, so a strip that fits cannot be moved.
        m_nTabScroll = std::max(m_nTabScroll - 3, 0);
        break;
    case kCmdTabScrollRight:
        m_nTabScroll = std::min(m_nTabScroll + 3, std::max(m_nTabOverflow, 0));
        break;
    case kCmdGroupScrollLeft:
        m_nGroupScroll = std::max(m_nGroupScroll - 3, 0);
        // The group buttons and the panel are placed here, as a repaint alone does not move them.
        // The tab buttons follow by themselves, because painting measures the first tab.
        PositionScrollButtons();
        break;
    case kCmdGroupScrollRight:
        m_nGroupScroll = std::min(m_nGroupScroll + 3, std::max(m_nGroupOverflow, 0));
        PositionScrollButtons();
        break;
    default:
        return;
    }
    Repaint();
}

void CRibbonBar::OnUpdateCmdUI(const CCommandRouter& router)
{
    CRibbonCmdUI ui(*this);
    ui.m_pOther = this;
    // Only the active tab's items are asked about, which limits the work at each idle pass.
    // Another tab's items keep their last state until a pass runs with that tab active.
    const CTab& tab = m_arrTabs[size_t(m_nActiveTab)];
    for (int g = 0; g < int(tab.m_arrGroups.size()); ++g) {
        const auto& items = tab.m_arrGroups[size_t(g)].m_arrItems;
        for (int i = 0; i < int(items.size()); ++i) {
            if (items[size_t(i)].m_nID <= 0)
                continue;
            // Id, index and group have to be set before DoUpdate, because Enable and SetCheck find
            // the item to change through them.
            ui.m_nID = UINT(items[size_t(i)].m_nID);
            ui.m_nIndex = UINT(i);
            ui.m_nIndexMax = UINT(items.size());
            ui.m_nGroup = g;
            ui.DoUpdate(router, true);
        }
    }
}

void CRibbonCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    // Repaints only on a real change; the update pass comes round often and would otherwise redraw
    // the bar each time.
    if (CRibbonBar::CItem* item = m_bar.MutableItem(m_nGroup, int(m_nIndex)); item && item->m_bEnabled != on) {
        item->m_bEnabled = on;
        m_bar.Repaint();
    }
}

void CRibbonCmdUI::SetCheck(int check)
{
    CCmdUI::SetCheck(check);
    // Anything but 0 counts as checked; the item has no third state.
    if (CRibbonBar::CItem* item = m_bar.MutableItem(m_nGroup, int(m_nIndex)); item && item->m_bChecked != (check != 0)) {
        item->m_bChecked = check != 0;
        m_bar.Repaint();
    }
}

// ---- window events ------------------------------------------------------------------------

void CRibbonBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(POINT{event->position().toPoint().x(), event->position().toPoint().y()});
    event->accept();
}

void CRibbonBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(POINT{event->position().toPoint().x(), event->position().toPoint().y()});
    event->accept();
}

void CRibbonBar::mouseMoveEvent(QMouseEvent* event)
{
    // The timer stops itself when it finds the pointer elsewhere, so a move starts it again even
    // if no new enter event has come.
    if (!m_hoverTimer.isActive())
        m_hoverTimer.start(kHoverMs, this);
    OnMouseMove(POINT{event->position().toPoint().x(), event->position().toPoint().y()});
}

void CRibbonBar::enterEvent(QEnterEvent* event)
{
    CBackBufferWnd::enterEvent(event);
    m_hoverTimer.start(kHoverMs, this);
}

void CRibbonBar::leaveEvent(QEvent* event)
{
    CBackBufferWnd::leaveEvent(event);
    m_hoverTimer.stop();
    OnMouseLeave();
}

void CRibbonBar::focusOutEvent(QFocusEvent* event)
{
    CBackBufferWnd::focusOutEvent(event);
    Repaint();
}

void CRibbonBar::resizeEvent(QResizeEvent* event)
{
    CBackBufferWnd::resizeEvent(event);
    // Only marks the layout: Layout can change the bar's height, and running it from here would
    // resize the bar while it is being resized.
    m_bLayoutDirty = true;
    Invalidate();
}

void CRibbonBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_hoverTimer.timerId()) {
        CBackBufferWnd::timerEvent(event);
        return;
    }
    // Keeps the hover current when no mouse event arrives; outside the
    // window the mouse-leave handling has cleared it already.
    if (!isVisible() || !underMouse()) {
        m_hoverTimer.stop();
        return;
    }
    // Asks for the pointer's real position, so the hover also follows when the groups scroll
    // beneath a pointer that does not move.
    const QPoint p = mapFromGlobal(QCursor::pos());
    OnMouseMove(POINT{p.x(), p.y()});
}
