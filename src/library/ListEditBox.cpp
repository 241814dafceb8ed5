#include "library/ListEditBox.h"

#include <QAbstractItemView>
#include <QFocusEvent>

CListEditBox::CListEditBox(QWidget* parent) : QLineEdit(parent) {}

void CListEditBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit editDone(this);
}

CListComboBox::CListComboBox(QWidget* parent) : QComboBox(parent) {}

void CListComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The drop-down list taking the focus is still the combo box at work.
    if (view() && view()->isVisible())
        return;
    emit editDone(this);
}
