/*
 * Passes the source drawing's layer names to the shared name chooser, which builds the controls,
 * and later reads the choice back from its list.
 */
#include "app/LoadLayerDlg.h"

#include "widgets/DialogText.h"
#include "widgets/NameChooser.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"

CLoadLayerDlg::CLoadLayerDlg(const CSolvaneDoc& source, QWidget* parent) : QDialog(parent)
{
    QStringList names;
    // No layer is skipped, even one without a name, so names[i] belongs to layer i.
    for (int i = 0; i < source.GetLayerCount(); ++i)
        names.append(QString::fromUtf8(source.GetLayer(i)->m_name.c_str()));
    const NameChooserParts parts =
        BuildNameChooser(*this, LoadFormatted(kLoadLayerTitle, {source.GetTitle()}), names, true);
    m_pList = parts.list;
    m_pLoad = parts.load;
}

int CLoadLayerDlg::GetChosenRow() const
{
    return ChosenRow(*m_pList);
}
