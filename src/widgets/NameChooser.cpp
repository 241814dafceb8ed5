/*
 * Builds the list and buttons of a chooser inside a dialog given by the caller, and reads the
 * chosen row back. The widgets are children of the dialog, so the returned pointers are valid only
 * while it lives. Accepting or rejecting goes through the dialog's own accept and reject.
 */
#include "widgets/NameChooser.h"

#include "platform/Resources.h"
#include "ids/StringIds.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

NameChooserParts BuildNameChooser(QDialog& dialog, const QString& title, const QStringList& names,
                                  bool acceptOnDoubleClick)
{
    dialog.setWindowTitle(title);
    NameChooserParts parts;
    QListWidget* list = parts.list = new QListWidget(&dialog);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->addItems(names);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* load = parts.load = buttons->addButton(LoadQString(kTextLoad), QDialogButtonBox::AcceptRole);
    load->setDefault(true);
    // Nothing is selected yet, so Load starts off; the selection handler below turns it on and off
    // from then on.
    load->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemSelectionChanged, &dialog,
                     [list, load] { load->setEnabled(!list->selectedItems().isEmpty()); });
    if (acceptOnDoubleClick)
        QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&dialog] { dialog.accept(); });
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(list);
    column->addWidget(buttons);
    return parts;
}

int ChosenRow(const QListWidget& list)
{
    // Selection is asked for rather than the current row, which a list can have without any row
    // being selected.
    const QList<QListWidgetItem*> chosen = list.selectedItems();
    return chosen.isEmpty() ? -1 : list.row(chosen.front());
}
