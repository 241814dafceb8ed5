#pragma once
// An edit field with an icon button at its right edge: the search fields in
// the footers of the Layers and Library windows. The button takes no part
// in the typing: a click on it, or Alt+Down or Alt+Right in the field, runs
// OnButtonClick, which keeps the keyboard focus in the field; right clicks
// and double clicks on it do nothing. The field's own notifications go to
// its owner unchanged.

#include "platform/Win32.h"

#include <QImage>
#include <QLineEdit>

class CDC;
class CSearchBoxButton;

class CSearchBox : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kDefaultButtonWidth = 20;

    explicit CSearchBox(QWidget* parent = nullptr);
    ~CSearchBox() override;

    // The button's icon; a null image clears it. The button grows to hold it.
    void SetSearchIcon(const QImage& icon);
    int GetButtonWidth() const { return m_buttonWidth; }
    // The button's rectangle in the field's coordinates.
    RECT GetButtonRect() const;
    bool IsButtonPressed() const { return m_bPressed; }

    // Runs when the button is clicked: the focus goes to the field.
    virtual void OnButtonClick();
    // Paints the button: the window colour with the icon centred.
    virtual void DrawButton(CDC& dc, const RECT& rect);
    // The button's width for the icon, and its place.
    virtual void RecalcButton();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CSearchBoxButton;

    int m_buttonWidth = kDefaultButtonWidth;
    bool m_bPressed = false;
    bool m_bHot = false;
    bool m_bCaptured = false;
    bool m_bDefaultImage = true;
    QImage m_icon;
    CSearchBoxButton* m_pButton = nullptr;
};
