#pragma once
// The document base: what every document of the program has whatever it
// holds. Views, templates and the update-hint fan-out join it with the
// application window. A document handles commands of its own (CmdTarget.h);
// it meets them after the active view that shows it.

#include "platform/CmdTarget.h"

#include <QString>

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const QString& GetPathName() const { return m_strPathName; }
    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title) { m_strTitle = title; }

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

protected:
    QString m_strPathName;   // native path, UTF-8 on disk
    QString m_strTitle;
    bool m_bModified = false;
};
