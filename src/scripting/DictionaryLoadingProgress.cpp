#include "scripting/DictionaryLoadingProgress.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{
constexpr int ProgressDataRole = Qt::UserRole;
}

TfreDictionaryLoadingProgress::TfreDictionaryLoadingProgress(QWidget *owner) : TfreBasic(owner)
{
    setObjectName(QStringLiteral("LoadingProgress"));
    auto *layout = new QVBoxLayout(this);
    pnlMessage = new QLabel(QStringLiteral("Loading dictionary"), this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    layout->addWidget(pnlMessage);
    auto *lists = new QHBoxLayout;
    lbxObjectTypes = new QListWidget(this);
    lbxObjectTypes->setObjectName(QStringLiteral("lbxObjectTypes"));
    lbxObjectTypes->setSortingEnabled(true);
    lbxObjects = new QListWidget(this);
    lbxObjects->setObjectName(QStringLiteral("lbxObjects"));
    lists->addWidget(lbxObjectTypes, 1);
    lists->addWidget(lbxObjects, 2);
    layout->addLayout(lists, 1);
    auto *bottom = new QHBoxLayout;
    pbrObjects = new QProgressBar(this);
    pbrObjects->setObjectName(QStringLiteral("pbrObjects"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(pbrObjects, 1);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Live only while the frame shows, that is while a dictionary loads.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { btnCancelClick(); });
    StyleComponents();
}

void TfreDictionaryLoadingProgress::BeginProgress(const QString &AMessage, int ANumber)
{
    pnlMessage->setText(
        QStringLiteral("Loading dictionary - %1 (%2 of 2)").arg(AMessage).arg(ANumber));
    lbxObjectTypes->clear();
    lbxObjects->clear();
    pbrObjects->setValue(0);
    FCancelled = false;
}

void TfreDictionaryLoadingProgress::AddObjectType(const QString &AName, QObject *Data)
{
    auto *item = new QListWidgetItem(AName);
    item->setData(ProgressDataRole, QVariant::fromValue(Data));
    lbxObjectTypes->addItem(item);
}

void TfreDictionaryLoadingProgress::StartObjectType(QObject *Data)
{
    lbxObjects->clear();
    lbxObjectTypes->setCurrentRow(-1);
    for (int i = 0; i < lbxObjectTypes->count(); ++i) {
        if (lbxObjectTypes->item(i)->data(ProgressDataRole).value<QObject *>() == Data) {
            lbxObjectTypes->setCurrentRow(i);
            break;
        }
    }
    pbrObjects->setValue(0);
}

void TfreDictionaryLoadingProgress::AddObject(int Count, int TotalCount, const QString &AName,
                                              bool &GoOn)
{
    lbxObjects->insertItem(0, AName);
    if (pbrObjects->maximum() != TotalCount) {
        pbrObjects->setMaximum(TotalCount);
    }
    if (pbrObjects->value() != Count) {
        pbrObjects->setValue(Count);
    }
    QCoreApplication::processEvents();
    GoOn = !FCancelled;
}

void TfreDictionaryLoadingProgress::btnCancelClick()
{
    FCancelled = true;
}
