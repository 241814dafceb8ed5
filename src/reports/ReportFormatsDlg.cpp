#include "reports/ReportFormatsDlg.h"

#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "ids/StringIds.h"
#include "platform/Archive.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "widgets/DialogText.h"
#include "widgets/NameChooser.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString ShownName(const CVQReport& report)
{
    return CodePage::ToQString(report.m_name);
}

// The file-open dialog over the drawing kinds a report can come from: the
// file must exist; no default extension.
QString ChooseDrawingFile(QWidget* parent)
{
    // "Description|patterns|..." : each description already shows its
    // patterns, which is the form the dialog takes.
    const QStringList parts = LoadQString(kDrawingFilter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (!parts[i].isEmpty())
            filters << parts[i];
    }
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters(filters);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

// The source's stored fields copied into the report through the archive
// form, as a report travels in documents and undo steps.
void CopyReport(const CVQReport& source, CVQReport& target)
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store, 4096);
        const_cast<CVQReport&>(source).Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load, 4096);
    target.Serialize(ar);
    ar.Close();
}

} // namespace

CReportFormatsDlg::CReportFormatsDlg(CSolvaneDoc* document, QWidget* parent)
    : QDialog(parent), m_pDocument(document), m_chooseFile(ChooseDrawingFile)
{
    setWindowTitle(LoadQString(kTextReportFormats));
    m_pName = new QLineEdit(this);
    m_pList = new QListWidget(this);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pNew = new QPushButton(LoadQString(kTextNew), this);
    m_pLoad = new QPushButton(LoadQString(kTextReportFormatsLoad), this);
    m_pDelete = new QPushButton(LoadQString(kTextReportFormatsDelete), this);
    m_pRename = new QPushButton(LoadQString(kTextReportFormatsRename), this);
    m_pEdit = new QPushButton(LoadQString(kTextEdit), this);
    auto* cancel = new QPushButton(LoadQString(kTextReportFormatsCancel), this);
    m_pEdit->setDefault(true);
    for (QPushButton* button : {m_pNew, m_pLoad, m_pDelete, m_pRename, m_pEdit, cancel})
        button->setAutoDefault(false);
    m_pEdit->setAutoDefault(true);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_pNew, m_pLoad, m_pDelete, m_pRename})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(m_pEdit);
    buttons->addWidget(cancel);
    auto* left = new QVBoxLayout;
    left->addWidget(m_pName);
    left->addWidget(m_pList);
    auto* row = new QHBoxLayout(this);
    row->addLayout(left);
    row->addLayout(buttons);

    connect(m_pNew, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(m_pLoad, &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pRename, &QPushButton::clicked, this, [this] { OnRename(); });
    connect(m_pEdit, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnSelectReport(); });
    connect(m_pName, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });

    // The list is in the document's order, so its rows are the report
    // indexes.
    if (m_pDocument) {
        for (const CVQReport* report : m_pDocument->Reports())
            m_pList->addItem(ShownName(*report));
    }
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);
    else
        m_pList->setEnabled(false);
    OnSelectReport();
}

int CReportFormatsDlg::SelectedIndex() const
{
    const QList<QListWidgetItem*> chosen = m_pList->selectedItems();
    return chosen.isEmpty() ? -1 : m_pList->row(chosen.front());
}

void CReportFormatsDlg::OnSelectReport()
{
    const int index = SelectedIndex();
    const bool selected = index >= 0 && m_pDocument && size_t(index) < m_pDocument->Reports().size();
    {
        // Showing the name is no edit of it.
        const QSignalBlocker quiet(m_pName);
        m_pName->setText(selected ? ShownName(*m_pDocument->Reports()[size_t(index)]) : QString());
    }
    m_pName->setEnabled(selected);
    m_pDelete->setEnabled(selected);
    m_pEdit->setEnabled(selected);
    m_pRename->setEnabled(false);
}

void CReportFormatsDlg::OnNameChanged()
{
    m_pRename->setEnabled(SelectedIndex() >= 0 && !m_pName->text().isEmpty());
}

void CReportFormatsDlg::AddToList(const CVQReport& report)
{
    m_pList->setEnabled(true);
    m_pList->addItem(ShownName(report));
    m_pList->setCurrentRow(m_pList->count() - 1);
    OnSelectReport();
    m_pName->selectAll();
    m_pName->setFocus();
}

void CReportFormatsDlg::OnNew()
{
    if (!m_pDocument)
        return;
    if (const CVQReport* report = m_pDocument->AddReport())
        AddToList(*report);
}

void CReportFormatsDlg::OnDelete()
{
    const int index = SelectedIndex();
    if (!m_pDocument || index < 0 || size_t(index) >= m_pDocument->Reports().size())
        return;
    const QString question = LoadFormatted(kAskDeleteReport, {ShownName(*m_pDocument->Reports()[size_t(index)])});
    if (AfxMessageBox(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    m_pDocument->RemoveReport(index);
    {
        const QSignalBlocker quiet(m_pList);
        delete m_pList->takeItem(index);
        m_pList->clearSelection();
        m_pList->setCurrentRow(-1);
    }
    {
        const QSignalBlocker quiet(m_pName);
        m_pName->clear();
    }
    m_pDelete->setEnabled(false);
    m_pEdit->setEnabled(false);
    m_pRename->setEnabled(false);
}

void CReportFormatsDlg::OnRename()
{
    const int index = SelectedIndex();
    if (!m_pDocument || index < 0 || size_t(index) >= m_pDocument->Reports().size())
        return;
    CVQReport& report = *m_pDocument->Reports()[size_t(index)];
    // A name holds the system code page: a character it cannot hold would
    // be a '?', which the spreadsheet refuses in a sheet's name.
    const QString notHeld = CodePage::NotHeld(m_pName->text());
    if (!notHeld.isEmpty()) {
        AfxMessageBox(LoadQString(kReportNameCharactersNotHeld).arg(notHeld), MB_OK);
        return;
    }
    const CString name = CodePage::FromQString(m_pName->text());
    if (name == report.m_name)
        return;
    if (!m_pDocument->IsReportNameUnique(name.c_str())) {
        AfxMessageBox(kMsgNameTaken, MB_OK);
        return;
    }
    report.m_name = name;
    {
        const QSignalBlocker quiet(m_pList);
        m_pList->setUpdatesEnabled(false);
        m_pList->item(index)->setText(ShownName(report));
        m_pList->setCurrentRow(index);
        m_pList->setUpdatesEnabled(true);
    }
    m_pRename->setEnabled(false);
    // A new name is a change of the drawing that saving must keep.
    m_pDocument->SetModifiedFlag();
    m_pDocument->UpdateAllViews(nullptr, kHintReportRenamed);
}

void CReportFormatsDlg::OnLoad()
{
    if (!m_pDocument || !m_chooseFile || !m_readSource)
        return;
    const QString path = m_chooseFile(this);
    if (path.isEmpty())
        return;
    // A drawing of no window, closed when this ends whatever happens.
    CSolvaneDoc source;
    if (!m_readSource(source, path))
        return;
    source.SetPathName(path);
    if (source.GetTitle().isEmpty())
        source.SetTitle(QFileInfo(path).fileName());
    CLoadReportDlg chooser(source, this);
    if (RunModalDialog(chooser) != QDialog::Accepted)
        return;
    const int chosen = chooser.GetChosenIndex();
    if (chosen < 0 || size_t(chosen) >= source.Reports().size())
        return;
    const CVQReport& from = *source.Reports()[size_t(chosen)];
    CVQReport* report = m_pDocument->AddReport(from.m_name.c_str());
    if (!report)
        return;
    const CString name = report->m_name;
    int id = report->m_uniqueId;
    try {
        CopyReport(from, *report);
    } catch (const CException&) {
        // The source was read from this same form a moment ago; should the
        // copy fail all the same, the new report stays as it was made.
        report->DeleteRows();
        for (int i = 0; i < CVQReport::kNewRows; ++i)
            report->m_rows.push_back(new CVQReportRow);
    }
    report->m_name = name;
    // The copy is a report of its own: an id no other report of the
    // drawing has, so that windows find it again after an undo, and no
    // link to the spreadsheet copy of the other drawing's report.
    while (std::any_of(m_pDocument->Reports().begin(), m_pDocument->Reports().end(),
                       [&](const CVQReport* r) { return r != report && r->m_uniqueId == id; }))
        id = int(unsigned(id) + 1u);
    report->m_uniqueId = id;
    report->BreakLink();
    AddToList(*report);
}

void CReportFormatsDlg::accept()
{
    m_chosenIndex = SelectedIndex();
    QDialog::accept();
}

CLoadReportDlg::CLoadReportDlg(const CSolvaneDoc& source, QWidget* parent) : QDialog(parent)
{
    QStringList names;
    for (const CVQReport* report : source.Reports())
        names.append(ShownName(*report));
    const NameChooserParts parts =
        BuildNameChooser(*this, LoadFormatted(kSourceReportsTitle, {source.GetTitle()}), names, false);
    m_pList = parts.list;
    m_pLoad = parts.load;
}

void CLoadReportDlg::accept()
{
    m_chosenIndex = ChosenRow(*m_pList);
    QDialog::accept();
}
