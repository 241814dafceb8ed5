#pragma once
// The dash sample of the drawing view and of the Attribute Options dialog:
// the pen drawn as a horizontal line across the window, its dashes shown
// even while line styles are hidden and its width as nominal pixels, with
// the width's label in the middle. Colour pens are drawn black; pattern
// pens with their pattern. A click is reported (the owner offers the dash
// and weight menus).

#include "platform/BackBufferWnd.h"

// moc cannot read the standard headers these bring in.
#ifndef Q_MOC_RUN
#include "kernel/PenModel.h"
#include "render/DocMapper.h"
#endif

class CSolvaneDoc;

class CLineStyleWnd : public CBackBufferWnd {
    Q_OBJECT
public:
    explicit CLineStyleWnd(QWidget* parent = nullptr);
    ~CLineStyleWnd() override;

    // Shows the document's current pen. The document is not owned.
    void SetDocument(CSolvaneDoc* doc);
    // Takes the pen when it would look different: another kind, width or
    // dash style, a pattern pen's other paint or opacity, or a colour pen
    // that becomes or stops being none. Repaints then; false when the pen
    // was not taken.
    bool SetPenModel(const PenModel& pen);
    const PenModel& GetPenModel() const { return m_pen; }

    // The label of a pen: " N" for a pen that draws nothing, else " ",
    // then "H", ".5" or ".75" for the fractional widths or the width code,
    // then " ".
    static QString PenLabel(const PenModel& pen);

signals:
    void clicked();

protected:
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CSolvaneDoc* m_pDoc = nullptr;
    PenModel m_pen;
    CDocMapper m_mapper;
};
