#pragma once
// The document base: what every document of the program has whatever it
// holds. Views, templates and the update-hint fan-out join it with the
// application window. A document handles commands of its own (CmdTarget.h);
// it meets them after the active view that shows it.

#include "platform/CmdTarget.h"

#include <QString>

#include <cstdint>
#include <vector>

class CView;

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    // Views still attached are let go (not deleted).
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path) { m_strPathName = path; }
    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title) { m_strTitle = title; }

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true)
    {
        m_bModified = modified;
        ++m_changeStamp;
    }
    // Moves with every change of what the document saves, recorded for undo
    // or not (SetModifiedFlag, NoteChange): who kept the value knows whether
    // the document is still as it was then.
    std::uint64_t ChangeStamp() const { return m_changeStamp; }
    void NoteChange() { ++m_changeStamp; }

    // ---- views
    // Attaches a view (taking it from another document first) and tells the
    // document through OnChangedViewList.
    void AddView(CView* view);
    // Detaches a view of this document; then OnChangedViewList.
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }
    // Calls OnUpdate on every view in the order they were added, the sender
    // included. A view may add or remove views while it is told: views
    // attached meanwhile are not told, views removed meanwhile are skipped.
    void UpdateAllViews(CView* sender, long hint = 0, void* object = nullptr);

protected:
    // After a view came or went; the base does nothing.
    virtual void OnChangedViewList() {}

    QString m_strPathName;   // native path, UTF-8 on disk
    QString m_strTitle;
    bool m_bModified = false;
    std::uint64_t m_changeStamp = 0;

private:
    std::vector<CView*> m_views;   // not owned
};
