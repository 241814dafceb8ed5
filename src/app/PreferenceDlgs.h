#pragma once
// The preference dialogs: Application Defaults, New Document Defaults
// (File > Set Defaults), Edit Field Names and the colour picker that also
// shows the colour it was opened with. They change values handed to them;
// the application and the commands apply the results.

#include "app/AppSettings.h"
#include "app/DefaultsDialogs.h"
#include "platform/Win32.h"

#include <QColorDialog>
#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CApplicationDefaultsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CApplicationDefaultsDlg(QWidget* parent = nullptr);

    // The controls from the values, and back on OK.
    void Load(const ApplicationDefaults& values);
    void Store(ApplicationDefaults& values) const;

    QCheckBox* m_pCrossCursor;
    std::array<QRadioButton*, 3> m_pStartUp;
    QCheckBox* m_pHideLineStyles;
    QCheckBox* m_pShowCursorPosition;
    QCheckBox* m_pToolDisplay;
    QCheckBox* m_pToolSaveLocation;
    QCheckBox* m_pZoomLineWeights;
    QCheckBox* m_pLinkedDimensions;
    QCheckBox* m_pRemoveLinks;
};

class CDocDefaultsDlg : public QDialog {
    Q_OBJECT
public:
    // The Application Defaults button runs editApplicationDefaults; a true
    // answer counts as a change.
    CDocDefaultsDlg(CDefaultsDialogs::DocumentChoice& choice, std::function<bool()> editApplicationDefaults,
                    QWidget* parent = nullptr);

    void accept() override;
    // OK is on once a section box is checked, a display box clicked or the
    // application defaults confirmed.
    void UpdateOk();

    QCheckBox* GetBox(DocDefault which) const { return m_boxes[size_t(which)]; }
    QPushButton* GetOk() const { return m_pOk; }
    QPushButton* GetApplicationButton() const { return m_pApplication; }

private:
    CDefaultsDialogs::DocumentChoice& m_choice;
    std::function<bool()> m_editApplicationDefaults;
    std::array<QCheckBox*, kDocDefaultCount> m_boxes{};
    QPushButton* m_pOk;
    QPushButton* m_pApplication;
    bool m_bApplicationChanged = false;
};

// The two Set Defaults dialogs as the application runs them.
class CAppDefaultsDialogs : public CDefaultsDialogs {
public:
    explicit CAppDefaultsDialogs(QWidget* parent = nullptr) : m_pParent(parent) {}
    bool RunApplicationDefaults(ApplicationDefaults& values) override;
    bool RunDocumentDefaults(DocumentChoice& choice, const std::function<bool()>& editApplicationDefaults) override;

private:
    QWidget* m_pParent;
};

class CFieldNamesDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFieldCount = 5;

    explicit CFieldNamesDlg(QWidget* parent = nullptr);
    void SetNames(const std::array<QString, kFieldCount>& names);
    // Field 1 comes back as it was shown.
    std::array<QString, kFieldCount> GetNames() const;
    // The typed characters the drawing's names cannot hold (its system code
    // page); OK with one says which and leaves the dialog open.
    QString NotHeld() const;
    void accept() override;

    QLabel* m_pFirst;
    std::array<QLineEdit*, kFieldCount - 1> m_pEdits{};
};

// The colour dialog with a swatch of the colour it was opened with beside
// "Original:".
class CChooseColorDlg : public QColorDialog {
    Q_OBJECT
public:
    explicit CChooseColorDlg(COLORREF initial, QWidget* parent = nullptr);
    COLORREF GetColor() const;
    COLORREF GetInitialColor() const { return m_initial; }

private:
    COLORREF m_initial;
};
