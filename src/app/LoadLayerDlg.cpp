#include "app/LoadLayerDlg.h"

#include "app/DialogText.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CLoadLayerDlg::CLoadLayerDlg(const CSolvaneDoc& source, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadFormatted(kLoadLayerTitle, {source.GetTitle()}));
    m_pList = new QListWidget(this);
    for (int i = 0; i < source.GetLayerCount(); ++i)
        m_pList->addItem(QString::fromUtf8(source.GetLayer(i)->m_name.c_str()));
    auto* buttons = new QDialogButtonBox(this);
    m_pLoad = buttons->addButton(QStringLiteral("Load"), QDialogButtonBox::AcceptRole);
    m_pLoad->setDefault(true);
    m_pLoad->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pList, &QListWidget::itemSelectionChanged, this,
            [this] { m_pLoad->setEnabled(!m_pList->selectedItems().isEmpty()); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_pList);
    column->addWidget(buttons);
}

int CLoadLayerDlg::GetChosenRow() const
{
    const QList<QListWidgetItem*> chosen = m_pList->selectedItems();
    return chosen.isEmpty() ? -1 : m_pList->row(chosen.front());
}
