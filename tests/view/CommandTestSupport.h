#pragma once
// What the tests of the view's Edit, Arrange, accessory and attribute
// commands share: a drawing in inches with a view, small objects placed on
// it, commands run and their states asked through the view's command map,
// and the drawing's archive bytes to show that Undo gives it back.

#include "ViewTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQLineShape.h"
#include "model/VQRectangle.h"
#include "platform/Archive.h"
#include "platform/CmdUI.h"
#include "platform/File.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "undo/UndoHistory.h"
#include "view/SelectionOperations.h"

#include <initializer_list>
#include <vector>

class CommandFixture : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
            KeyState().SetDown(vk, false);
        MakeInchDrawing(m_doc);
        Show(500, 400);
        m_oldBox = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_boxes.push_back(text);
            return IDOK;
        });
        m_oldBeep = SetMessageBeepHandler([this](UINT) { ++m_beeps; });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_oldBox);
        SetMessageBeepHandler(m_oldBeep);
        for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
            KeyState().SetDown(vk, false);
    }

    CLayer* Layer() { return m_doc.GetActiveLayer(); }
    // A rectangle from corner to corner, put in front of the others.
    CVQRectangle* AddRect(double left, double top, double right, double bottom)
    {
        auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
        const LongRect r{Pt(left), Pt(top), Pt(right), Pt(bottom)};
        for (int i = 0; i < 4; ++i)
            rect->SetShapePoint(i, r.GetCorner(i));
        rect->UpdateExtents();
        rect->SetDatumCode(CVQShape::kDatumDefault);
        m_doc.AddShape(rect);
        return rect;
    }
    CVQLineShape* AddLine(double x1, double y1, double x2, double y2)
    {
        auto* line = new CVQLineShape(LongPoint{Pt(x1), Pt(y1)}, LongPoint{Pt(x2), Pt(y2)}, 0);
        line->UpdateExtents();
        line->SetDatumCode(CVQShape::kDatumDefault);
        m_doc.AddShape(line);
        return line;
    }
    void Select(std::initializer_list<CVQShape*> shapes)
    {
        m_view->Selecting().DeselectAll();
        for (CVQShape* shape : shapes)
            m_view->Services().SelectShape(shape, true, false);
    }
    void Run(UINT id) { m_view->OnCmdMsg(id, CCmdTarget::Code::Command, nullptr); }
    CCmdUI Update(UINT id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(m_view->OnCmdMsg(id, CCmdTarget::Code::Update, &ui)) << id;
        return ui;
    }
    bool Enabled(UINT id) { return Update(id).m_bEnabled; }
    bool Checked(UINT id) { return Update(id).m_nCheck != 0; }
    // The drawing alone in its archive form.
    QByteArray DocBytes()
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        m_doc.Serialize(ar);
        ar.Close();
        return file.Detach();
    }
    std::vector<CVQShape*> Order() { return Layer()->m_shapes.Objects(); }
    int LastUndoId() const
    {
        const int n = m_view->UndoHistory().GetUndoPosition();
        return n > 0 ? m_view->UndoHistory().GetUndoItem(n - 1).m_actionStringId : 0;
    }

    std::vector<QString> m_boxes;
    int m_beeps = 0;

private:
    MessageBoxHandler m_oldBox;
    MessageBeepHandler m_oldBeep;
};
