#pragma once
// The floating Library window: a mini frame owned by the main window whose
// view holds the folder tree, the item grid and the footer. It lives from
// its first showing to the end of the program; its close box only hides
// it. Its commands, run from the footer's menu: New Library... and Open
// Library... (each through the folder picker), and Rename Item.

#include "widgets/CustomMiniFrameWnd.h"
#include "platform/CmdTarget.h"

#include <memory>
#include <string>

class CLibraryDoc;
class CLibraryFooter;
class CLibraryListView;
class CLibraryMainView;
class CLibraryTreeView;

class CLibraryFrame : public CCustomMiniFrameWnd, public CCmdTarget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 450;

    // Builds the window hidden around the document (which it keeps), lists
    // the user's libraries and starts loading the library root.
    explicit CLibraryFrame(std::unique_ptr<CLibraryDoc> doc, QWidget* owner = nullptr);
    ~CLibraryFrame() override;

    // Shows the window, the first time at its first place and size.
    void ShowWindow();

    CLibraryDoc& GetDocument() { return *m_pDoc; }
    CLibraryMainView* GetMainView() const { return m_pMainView; }
    CLibraryTreeView* GetTreeView() const;
    CLibraryListView* GetListView() const;
    CLibraryFooter* GetFooter() const;

    void OnNewLibrary();
    void OnOpenLibrary();
    void OnRenameItem();
    void OnUpdateRenameItem(CCmdUI* ui);
    // The size the main view's grip asks for; the window does not move.
    void OnResizeFrame(int width, int height);

protected:
    const CCommandMap* GetCommandMap() const override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Lists the folder and rebuilds the tree; failures are shown.
    void AddLibraryAndRebuild(const std::string& folder);

    std::unique_ptr<CLibraryDoc> m_pDoc;
    CLibraryDoc& m_doc;
    CLibraryMainView* m_pMainView = nullptr;
    bool m_bPlaced = false;
};
