#pragma once
// The About box: the program's name and version, what the active document
// holds, the free memory, and a button to the maker's home page.

#include <QDialog>

#include <cstdint>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The two lines about the active document (empty without one).
    void SetDocumentLines(const QString& first, const QString& second);

private:
    void OnHomePage();

    QLabel* m_pVersion;
    QLabel* m_pFirstLine;
    QLabel* m_pSecondLine;
    QLabel* m_pMemory;
};

// "%d%c bytes free": below 10,240,000 bytes in units of 1024 with 'K',
// otherwise in units of 1,048,576 with 'M'.
QString FormatFreeMemory(std::uint64_t bytes);
