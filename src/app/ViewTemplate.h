#pragma once
// CViewTemplate: opens the report windows of a drawing (the editor and the
// preview) inside the main window's drawing area. It is no document
// template: the windows show a drawing that is already open and do not keep
// it open. The template carries the windows' menu and keyboard shortcuts
// (Ctrl+I inserts a row, Ctrl+K deletes the selected ones), which run
// through the command route and so reach the active report window.

#include "platform/Win32.h"

#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class CCommandRouter;
class CDocument;
class CFrameWnd;
class CSolvaneDoc;
class QMdiArea;
class QWidget;

class CViewTemplate {
public:
    CViewTemplate() = default;
    virtual ~CViewTemplate() = default;
    CViewTemplate(const CViewTemplate&) = delete;
    CViewTemplate& operator=(const CViewTemplate&) = delete;

    // Remembers the resource id and takes the shortcuts of that id.
    void LoadResources(UINT id);
    UINT GetResourceId() const { return m_resourceId; }

    // Where the frames go, and how a shortcut's command is run.
    void SetMdiArea(QMdiArea* area) { m_pArea = area; }
    void SetCommandRunner(std::function<void(UINT)> run) { m_runCommand = std::move(run); }
    // The route that the frames' own menu runs and updates its items
    // through; without one the frames get no menu.
    void SetRouter(const CCommandRouter* router) { m_pRouter = router; }

    // Makes a frame of the frame class for the document (the frame makes its
    // view), with the template's shortcuts, in the drawing area; runs its
    // first update, shown when makeVisible. The frame, when asked for, goes
    // to *out. False when the frame could not be made.
    using FrameFactory = std::function<CFrameWnd*(CSolvaneDoc* document, QWidget* parent)>;
    bool CreateFrame(CSolvaneDoc* document, const FrameFactory& makeFrame, bool makeVisible, CFrameWnd** out = nullptr);

    template <class Frame>
    bool CreateFrame(CSolvaneDoc* document, bool makeVisible, Frame** out = nullptr)
    {
        CFrameWnd* frame = nullptr;
        const bool made = CreateFrame(
            document, [](CSolvaneDoc* doc, QWidget* parent) -> CFrameWnd* { return new Frame(doc, parent); },
            makeVisible, &frame);
        if (out)
            *out = made ? static_cast<Frame*>(frame) : nullptr;
        return made;
    }

private:
    UINT m_resourceId = 0;
    std::vector<std::pair<UINT, int>> m_accelerators;
    QPointer<QMdiArea> m_pArea;
    std::function<void(UINT)> m_runCommand;
    const CCommandRouter* m_pRouter = nullptr;
};
