#pragma once

#include "core/BasicSettingsPage.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QToolButton;

// The "General" settings page: what happens at start-up, how many module windows a tool may
// have, and which module windows a new connection opens (in the order of the chosen list).
class TfreSettingsGeneral : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsGeneral(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("General"); }
    void LoadSettings() override;
    void SaveSettings() override;

    QRadioButton *rbnNoConnection = nullptr;
    QRadioButton *rbnConnectionHistory = nullptr;
    QRadioButton *rbnConnectionManager = nullptr;
    QComboBox *cbbCreateNewWindows = nullptr;
    QListWidget *lbxSelected = nullptr; // chosen modules, in opening order
    QListWidget *lbxModules = nullptr;  // the other registered modules, sorted by name
    QAction *acnSelect = nullptr;
    QAction *acnDeselect = nullptr;
    QAction *acnUp = nullptr;
    QAction *acnDown = nullptr;

private:
    void SelectExecute();
    void DeselectExecute();
    void UpExecute();
    void DownExecute();
};

// The "Updates" settings page: where the update check looks and what it may do.
class TfreSettingsUpdates : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    // WebsiteAddress: the download site the page links to; without one the link is hidden.
    explicit TfreSettingsUpdates(QWidget *owner = nullptr);
    TfreSettingsUpdates(QWidget *owner, const QString &WebsiteAddress);

    QString GetDescription() const override { return tr("Updates"); }
    void LoadSettings() override;
    void SaveSettings() override;

    QComboBox *cbxUpdateSource = nullptr;
    QCheckBox *chkPlayBrenvoSoundOnUpdate = nullptr;
    QCheckBox *chkDoNotTrack = nullptr;
    QLabel *lblDownloadNote = nullptr;
    QLabel *lblDownloadLink = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The "Projects" settings page.
class TfreSettingsProjects : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsProjects(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Projects"); }
    void LoadSettings() override;
    void SaveSettings() override;

    QCheckBox *chkRememberLastProject = nullptr;
    QCheckBox *chkAutoSave = nullptr;
};
