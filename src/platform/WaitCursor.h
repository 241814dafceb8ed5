#pragma once
// The wait cursor over the whole program for as long as a piece of work on
// the interface's thread keeps it from answering (reading or writing a
// drawing): the user sees that it is busy, not frozen. Guards nest; a
// message box asked meanwhile shows the ordinary arrow (MessageBox.cpp).
// Without a graphical application (tools, benchmarks) it does nothing.

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Whether the cursor the program shows now is the wait cursor.
    static bool IsShown();

private:
    bool m_shown = false;
};

// For a question or a dialog asked while a wait cursor is shown: the arrow
// until it ends, then the wait cursor again.
class CArrowWhileAsking {
public:
    CArrowWhileAsking();
    ~CArrowWhileAsking();
    CArrowWhileAsking(const CArrowWhileAsking&) = delete;
    CArrowWhileAsking& operator=(const CArrowWhileAsking&) = delete;

private:
    bool m_shown = false;
};
