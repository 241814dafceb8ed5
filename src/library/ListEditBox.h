#pragma once
// The in-place controls of list views: an edit box and a combo box over a
// row or an item, which tell their owner when they lose the focus
// (editDone, once for each loss), so that the owner commits what was
// typed or chosen. A press in them activates them without the parent
// window taking part.

#include <QComboBox>
#include <QLineEdit>

class CListEditBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CListEditBox(QWidget* parent = nullptr);

signals:
    void editDone(QWidget* control);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

class CListComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CListComboBox(QWidget* parent = nullptr);

signals:
    void editDone(QWidget* control);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
