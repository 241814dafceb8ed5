#pragma once
// The layout of a chooser that loads one item of a drawing read from a file
// (a layer, a report): the item names above Load and Cancel, Load on while
// a row is chosen.

#include <QStringList>

class QDialog;
class QListWidget;
class QPushButton;

struct NameChooserParts {
    QListWidget* list = nullptr;
    QPushButton* load = nullptr;
};

// Fills the dialog, which takes the title; a double click on a row accepts
// when asked.
NameChooserParts BuildNameChooser(QDialog& dialog, const QString& title, const QStringList& names,
                                  bool acceptOnDoubleClick);
// The row chosen in the list, -1 for none.
int ChosenRow(const QListWidget& list);
