#include "workspace/SettingsSuppressedMessages.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// A stored entry is the message followed by the remembered answer after a unit separator (the
// dialog manager's form); the line keeps the whole entry and shows the message.
constexpr int MessagesPageEntryRole = Qt::UserRole;

QString MessagesPageText(const QString &entry)
{
    const qsizetype separator = entry.lastIndexOf(QChar(0x1F));
    return separator < 0 ? entry : entry.left(separator);
}

} // namespace

TfreSettingsSuppressedMessages::TfreSettingsSuppressedMessages(QWidget *owner)
    : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsSuppressedMessages"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("These messages are suppressed by the user:"), this));
    lbxMessages = new QListWidget(this);
    lbxMessages->setObjectName(QStringLiteral("lbxMessages"));
    layout->addWidget(lbxMessages, 1);
    auto *buttons = new QHBoxLayout;
    btnRemove = new QPushButton(tr("&Remove"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    buttons->addStretch(1);
    buttons->addWidget(btnRemove);
    layout->addLayout(buttons);
    connect(btnRemove, &QPushButton::clicked, this, [this] { RemoveClick(); });
}

void TfreSettingsSuppressedMessages::RemoveClick()
{
    QListWidgetItem *item = lbxMessages->currentItem();
    if (item == nullptr || !item->isSelected()) {
        return;
    }
    delete lbxMessages->takeItem(lbxMessages->row(item));
}

void TfreSettingsSuppressedMessages::LoadSettings()
{
    lbxMessages->clear();
    const TConfigStringList *messages = InterfaceConfig()->SuppressedMessages.get();
    for (const QString &entry : *messages) {
        auto *item = new QListWidgetItem(MessagesPageText(entry), lbxMessages);
        item->setData(MessagesPageEntryRole, entry);
        item->setToolTip(item->text());
    }
}

void TfreSettingsSuppressedMessages::SaveSettings()
{
    QStringList entries;
    for (int i = 0; i < lbxMessages->count(); ++i) {
        entries << lbxMessages->item(i)->data(MessagesPageEntryRole).toString();
    }
    *InterfaceConfig()->SuppressedMessages = entries;
}
