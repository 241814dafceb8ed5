// The selection's wireframe under a rotation (what the rotate tool shows
// while it turns), and the states of the commands that start Rotate
// Options, Distribute On Line and the duplications.

#include "CommandTestSupport.h"

#include "model/TrackContext.h"
#include "platform/Pen.h"
#include "view/commands/ViewEditor.h"

#include <QImage>

namespace {

class SelectionTrack : public CommandFixture {
public:
    // The wireframe drawn in black on white, in the view's page pixels.
    QImage Draw(const TrackRotation& rotation)
    {
        QImage image(1400, 1400, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc(image);
        CPen black(int(PS_SOLID), 1, RGB(0, 0, 0));
        dc.SelectObject(&black);
        m_view->Selecting().DrawSelectionTrack(&dc, &rotation);
        return image;
    }
    POINT PageOf(double x, double y)
    {
        POINT p;
        m_view->Services().GetMapper().LPtoDPPoint(p, LongPoint{Pt(x), Pt(y)});
        return p;
    }
    // Any black pixel within a pixel of the drawing point.
    bool InkNear(const QImage& image, double x, double y)
    {
        const POINT p = PageOf(x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (PixelAt(image, p.x + dx, p.y + dy) == kBlack)
                    return true;
        return false;
    }
};

TEST_F(SelectionTrack, TheUnlockedSelectionIsDrawnTurnedAndTheLockedLeftOut)
{
    CVQShape* free = AddLine(100, 100, 200, 100);
    CVQShape* locked = AddLine(100, 300, 200, 300);
    locked->m_locked = 1;
    Select({free, locked});
    TrackRotation quarter;
    quarter.angle = Fixed(90 * 65536);
    quarter.pivotKind = CVQShape::kPivotCenter;
    const QImage turned = Draw(quarter);
    // The free line turned a quarter about its middle (150, 100): upright.
    EXPECT_TRUE(InkNear(turned, 150, 60));
    EXPECT_TRUE(InkNear(turned, 150, 140));
    EXPECT_FALSE(InkNear(turned, 110, 100));
    // The locked one is not drawn, neither turned nor in place.
    EXPECT_FALSE(InkNear(turned, 150, 260));
    EXPECT_FALSE(InkNear(turned, 110, 300));

    // About a point: the free line's far end goes round (100, 100).
    TrackRotation aboutPoint;
    aboutPoint.angle = Fixed(90 * 65536);
    aboutPoint.pivotKind = CVQShape::kPivotPoint;
    aboutPoint.pivot = LongPoint{Pt(100), Pt(100)};
    const QImage pivoted = Draw(aboutPoint);
    EXPECT_TRUE(InkNear(pivoted, 100, 20));
    EXPECT_FALSE(InkNear(pivoted, 190, 100));
}

TEST_F(SelectionTrack, TheCommandsAreEnabledForWhatTheyCanChange)
{
    CVQShape* a = AddRect(100, 100, 140, 120);
    CVQShape* b = AddRect(200, 100, 240, 120);
    CVQShape* locked = AddRect(300, 100, 340, 120);
    locked->m_locked = 1;
    struct Case {
        std::vector<CVQShape*> selection;
        bool duplicate;    // something selected
        bool rotate;       // something movable
        bool distribute;   // two or more that can be spread
    };
    const Case cases[] = {
        {{}, false, false, false},
        {{a}, true, true, false},
        {{a, b}, true, true, true},
        {{a, locked}, true, true, false},
        {{locked}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection.size());
        m_view->Selecting().DeselectAll();
        for (CVQShape* s : c.selection)
            m_view->Services().SelectShape(s, true, false);
        EXPECT_EQ(Enabled(kCmdLinearDuplication), c.duplicate);
        EXPECT_EQ(Enabled(kCmdCircularDuplication), c.duplicate);
        EXPECT_EQ(Enabled(kCmdRotateOptions), c.rotate);
        EXPECT_EQ(Enabled(kCmdDistributeOnLine), c.distribute);
    }
    // Distribute On Line enters its mode.
    Select({a, b});
    Run(kCmdDistributeOnLine);
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolDistribute);
}

}  // namespace
