#pragma once
// The fill sample of the drawing view and of the Attribute Options dialog:
// the fill's colour, or its pattern or gradient from the document's item
// list, over the window; "N" for no fill. A click is reported (the owner
// offers the fill menus).

// moc cannot read the standard headers these bring in.
#ifndef Q_MOC_RUN
#include "kernel/FillModel.h"
#endif
#include "platform/BackBufferWnd.h"

class CSolvaneDoc;

class CFillWnd : public CBackBufferWnd {
    Q_OBJECT
public:
    explicit CFillWnd(QWidget* parent = nullptr);
    ~CFillWnd() override;

    // Shows the document's current fill. The document is not owned.
    void SetDocument(CSolvaneDoc* doc);
    // Copies the fill and repaints.
    void SetFillModel(const FillModel& fill);
    const FillModel& GetFillModel() const { return m_fill; }

signals:
    void clicked();

protected:
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CSolvaneDoc* m_pDoc = nullptr;
    FillModel m_fill;
};
