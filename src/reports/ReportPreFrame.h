#pragma once
// CReportPreFrame: the window of a report's preview inside the main window's
// drawing area, with the frame's scroll bars and size box and the buttons
// "Print...", "Print Setup..." and "Update". A hidden one is made to print
// a report without showing it.

#include "platform/FrameWnd.h"

#include <QMdiSubWindow>

#include <functional>

class CReportFrameClient;
class CReportPreView;
class CSolvaneDoc;

class CReportPreFrame : public QMdiSubWindow, public CFrameWnd {
    Q_OBJECT
public:
    static constexpr int kButtonArea = 200;

    explicit CReportPreFrame(CSolvaneDoc* document, QWidget* parent = nullptr);
    ~CReportPreFrame() override;

    CReportPreView* GetView() const { return m_pView; }
    CReportFrameClient* GetClient() const { return m_pClient; }

    QWidget* GetWindow() override { return this; }
    CCmdTarget* GetActiveView() const override;
    CDocument* GetActiveDocument() const override;
    void InitialUpdateFrame(CDocument* document, bool makeVisible) override;
    void ActivateFrame() override;

    // Where "Print..." and "Print Setup..." send their commands: the main
    // window's route, which reaches the active view. Without one they go
    // to this window's view.
    std::function<void(UINT)> m_postCommand;

    void OnPrintButton();
    void OnPrintSetupButton();
    void OnUpdateButton();

    static const CCommandMap& CommandMap();

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }

private:
    CReportFrameClient* m_pClient;
    CReportPreView* m_pView;
};
