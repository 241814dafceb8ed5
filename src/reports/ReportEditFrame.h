#pragma once
// CReportEditFrame: the window of the report editor inside the main window's
// drawing area: the editor's grid with the frame's scroll bars, size box and
// the "Obj Info." button, which lets the user pick an object in a drawing
// window to fill the filter cells of a row. It is titled with the report's
// name and closes when the report goes.

#include "platform/FrameWnd.h"

#include <QMdiSubWindow>

class CReportEditView;
class CReportFrameClient;
class CSolvaneDoc;

class CReportEditFrame : public QMdiSubWindow, public CFrameWnd {
    Q_OBJECT
public:
    static constexpr int kButtonArea = 100;

    explicit CReportEditFrame(CSolvaneDoc* document, QWidget* parent = nullptr);
    ~CReportEditFrame() override;

    CReportEditView* GetView() const { return m_pView; }
    CReportFrameClient* GetClient() const { return m_pClient; }

    QWidget* GetWindow() override { return this; }
    CCmdTarget* GetActiveView() const override;
    CDocument* GetActiveDocument() const override;
    void InitialUpdateFrame(CDocument* document, bool makeVisible) override;
    void ActivateFrame() override;

    // "Obj Info.": the document's first drawing window comes forward for the
    // user to pick an object in.
    void OnObjInfo();

    static const CCommandMap& CommandMap();

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }

private:
    CReportFrameClient* m_pClient;
    CReportEditView* m_pView;
};
