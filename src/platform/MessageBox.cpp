#include "platform/MessageBox.h"

#include "platform/Resources.h"
#include "platform/WaitCursor.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

MessageBoxHandler g_handler;
MessageBeepHandler g_beepHandler;

int ShowBox(const QString& text, UINT type)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(LoadQString(57344));
    box.setText(text);
    // Without an icon of its own a box gets the framework's: a warning
    // beside OK, a question mark beside Yes and No.
    if ((type & MB_ICONMASK) == 0)
        type |= (type & MB_TYPEMASK) == MB_YESNO || (type & MB_TYPEMASK) == MB_YESNOCANCEL ? MB_ICONQUESTION
                                                                                           : MB_ICONWARNING;
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }

    struct Button {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<Button> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const Button& b : buttons)
        all |= b.button;
    box.setStandardButtons(all);
    const size_t def = (type & MB_DEFMASK) >> 8;
    box.setDefaultButton(buttons[def < buttons.size() ? def : 0].button);
    // Windows lets Esc and the close box answer only where Cancel exists.
    const bool hasCancel = (all & QMessageBox::Cancel) != 0;
    box.setEscapeButton(hasCancel ? QMessageBox::Cancel : buttons.front().button);

    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    for (const Button& b : buttons) {
        if (b.button == pressed)
            return b.answer;
    }
    return hasCancel ? IDCANCEL : buttons.front().answer;
}

}  // namespace

int AfxMessageBox(const QString& text, UINT type)
{
    // A box asked in the middle of long work is answered with the arrow.
    const CArrowWhileAsking arrow;
    // A copy runs, so that a handler may put another in its place (and back)
    // while it answers.
    if (g_handler) {
        const MessageBoxHandler handler = g_handler;
        return handler(text, type);
    }
    return ShowBox(text, type);
}

int AfxMessageBox(UINT stringId, UINT type)
{
    return AfxMessageBox(LoadQString(stringId), type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

void MessageBeep(UINT type)
{
    if (g_beepHandler) {
        g_beepHandler(type);
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

MessageBeepHandler SetMessageBeepHandler(MessageBeepHandler handler)
{
    MessageBeepHandler previous = std::move(g_beepHandler);
    g_beepHandler = std::move(handler);
    return previous;
}
