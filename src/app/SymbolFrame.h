#pragma once
// The window of a symbol library inside the main window: the library's form
// with no menu of its own, never smaller than a client area of 272 by 357
// pixels. Save, Save As and Close act on its library; closing its last
// window asks to save a modified library.

#include "platform/FrameWnd.h"

#include <QMdiSubWindow>

class CSymbolLibraryDoc;
class CSymbolLibraryView;
class CSymbolTemplate;

class CSymbolFrame : public QMdiSubWindow, public CFrameWnd {
    Q_OBJECT
public:
    static constexpr int kMinClientWidth = 272;
    static constexpr int kMinClientHeight = 357;

    CSymbolFrame(CSymbolTemplate& owner, CSymbolLibraryDoc& library, QWidget* area);
    ~CSymbolFrame() override;

    CSymbolLibraryView* GetView() const { return m_pView; }
    CSymbolLibraryDoc& GetLibrary() const { return m_library; }

    QWidget* GetWindow() override { return this; }
    CCmdTarget* GetActiveView() const override;
    CDocument* GetActiveDocument() const override;
    void OnUpdateFrameTitle(bool addToTitle) override;
    void InitialUpdateFrame(CDocument* document, bool makeVisible) override;
    void ActivateFrame() override;

    void OnFileSave();
    void OnFileSaveAs();
    void OnWindowClose();
    void OnUpdateEnabled(CCmdUI* ui);

    static const CCommandMap& CommandMap();

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
    void closeEvent(QCloseEvent* event) override;

private:
    // Moves the window so that it lies inside the drawing area.
    void PlaceInsideArea();

    CSymbolTemplate& m_owner;
    CSymbolLibraryDoc& m_library;
    CSymbolLibraryView* m_pView;
};
