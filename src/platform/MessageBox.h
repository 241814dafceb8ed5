#pragma once
// Message boxes as the framework's AfxMessageBox shows them: a text, the
// buttons, icon and default button of the MB_ flags, and the button pressed
// as the answer. The program shows a modal QMessageBox over the active
// window; tests install a handler that answers at once and shows nothing.

#include "platform/Win32.h"

#include <QString>

#include <functional>

// Buttons.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_TYPEMASK = 0x000F;
// Icons.
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_ICONMASK = 0x00F0;
// The default button, counted from the first.
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the text and answers the button pressed; closing the box counts as
// Cancel where there is one, else as the first button.
int AfxMessageBox(const QString& text, UINT type = MB_OK);
// The same with the text of a string resource.
int AfxMessageBox(UINT stringId, UINT type = MB_OK);

// Takes the place of the boxes (tests); an empty handler restores them.
// Answers the handler it replaced.
using MessageBoxHandler = std::function<int(const QString& text, UINT type)>;
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The alert sound of a kind of message (MB_ICONWARNING, ...): the desktop's
// beep, and nothing where no application runs.
void MessageBeep(UINT type);
// Takes the place of the beep (tests count them); an empty handler restores
// it. Answers the handler it replaced.
using MessageBeepHandler = std::function<void(UINT type)>;
MessageBeepHandler SetMessageBeepHandler(MessageBeepHandler handler);
