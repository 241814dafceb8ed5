#pragma once
// The Report Formats dialog (the document's list of reports: New, Load...,
// Delete, Rename, Edit) and the chooser of a report to load from another
// drawing.

#include <QDialog>
#include <QString>

#include <functional>

class CSolvaneDoc;
class QLineEdit;
class QListWidget;
class QPushButton;

// Reads a drawing file into a document that belongs to no window; false
// when it could not be read (after the reader's own message).
using ReportSourceReader = std::function<bool(CSolvaneDoc& source, const QString& path)>;
// Asks for the drawing to load a report from; empty when cancelled.
using ReportFileChooser = std::function<QString(QWidget* parent)>;

class CReportFormatsDlg : public QDialog {
    Q_OBJECT
public:
    // The dialog ends accepted when the user chose Edit; the chosen index is
    // then the report to edit.
    explicit CReportFormatsDlg(CSolvaneDoc* document, QWidget* parent = nullptr);

    // The list's selection when the dialog ended with Edit, else -1.
    int GetChosenIndex() const { return m_chosenIndex; }

    // What Load... uses to pick and read the other drawing: by default the
    // file-open dialog, and the reader the application hands in (the
    // program's readers); without a reader Load... reads nothing.
    void SetFileChooser(ReportFileChooser chooser) { m_chooseFile = std::move(chooser); }
    void SetSourceReader(ReportSourceReader reader) { m_readSource = std::move(reader); }

    // The buttons' actions, also for tests.
    void OnNew();
    void OnLoad();
    void OnDelete();
    void OnRename();
    void OnSelectReport();
    void OnNameChanged();
    void accept() override;

    QListWidget* GetList() const { return m_pList; }
    QLineEdit* GetNameEdit() const { return m_pName; }
    QPushButton* GetNewButton() const { return m_pNew; }
    QPushButton* GetLoadButton() const { return m_pLoad; }
    QPushButton* GetDeleteButton() const { return m_pDelete; }
    QPushButton* GetRenameButton() const { return m_pRename; }
    QPushButton* GetEditButton() const { return m_pEdit; }

private:
    void AddToList(const class CVQReport& report);
    int SelectedIndex() const;

    CSolvaneDoc* m_pDocument;
    QListWidget* m_pList;
    QLineEdit* m_pName;
    QPushButton* m_pNew;
    QPushButton* m_pLoad;
    QPushButton* m_pDelete;
    QPushButton* m_pRename;
    QPushButton* m_pEdit;
    int m_chosenIndex = -1;
    ReportFileChooser m_chooseFile;
    ReportSourceReader m_readSource;
};

// The reports of another drawing; "Load" is on while one is selected.
class CLoadReportDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLoadReportDlg(const CSolvaneDoc& source, QWidget* parent = nullptr);

    // The list's selection when the dialog ended with Load, else -1.
    int GetChosenIndex() const { return m_chosenIndex; }
    void accept() override;

    QListWidget* GetList() const { return m_pList; }
    QPushButton* GetLoadButton() const { return m_pLoad; }

private:
    QListWidget* m_pList;
    QPushButton* m_pLoad;
    int m_chosenIndex = -1;
};
