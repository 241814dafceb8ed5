#pragma once
// The small floating window of a symbol library: a title, a Move and a
// Close, and the library's tool form. It stays above the main window and
// is active with it.

#include "platform/FrameWnd.h"

#include <QWidget>

class CSymbolLibraryDoc;
class CSymbolTemplate;
class CSymbolToolView;

class CSymbolToolFrame : public QWidget, public CFrameWnd {
    Q_OBJECT
public:
    CSymbolToolFrame(CSymbolTemplate& owner, CSymbolLibraryDoc& library, QWidget* mainWindow);
    ~CSymbolToolFrame() override;

    CSymbolToolView* GetView() const { return m_pView; }
    CSymbolLibraryDoc& GetLibrary() const { return m_library; }

    QWidget* GetWindow() override { return this; }
    CCmdTarget* GetActiveView() const override { return nullptr; }
    CDocument* GetActiveDocument() const override;
    void OnUpdateFrameTitle(bool addToTitle) override;
    void InitialUpdateFrame(CDocument* document, bool makeVisible) override;
    void ActivateFrame() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CSymbolTemplate& m_owner;
    CSymbolLibraryDoc& m_library;
    CSymbolToolView* m_pView;
};
