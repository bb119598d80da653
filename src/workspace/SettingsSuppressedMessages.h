#pragma once

#include "core/BasicSettingsPage.h"

class QListWidget;
class QPushButton;

// The "Messages" settings page: the messages the user chose not to see again. A message taken
// off the list is shown again the next time it occurs.
class TfreSettingsSuppressedMessages : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsSuppressedMessages(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Messages"); }
    void LoadSettings() override;
    void SaveSettings() override;

    QListWidget *lbxMessages = nullptr;
    QPushButton *btnRemove = nullptr;

private:
    void RemoveClick();
};
