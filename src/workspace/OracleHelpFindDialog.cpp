#include "workspace/OracleHelpFindDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOracleHelpFind::TfrmOracleHelpFind(QWidget *owner, const QString &Title, bool WithWholeWord,
                                       std::function<void(const QString &, bool)> OnFind)
    : QDialog(owner), FOnFind(std::move(OnFind))
{
    setWindowTitle(Title);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(tr("&Text to find:"), this);
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    label->setBuddy(edtFind);
    row->addWidget(label);
    row->addWidget(edtFind, 1);
    layout->addLayout(row);
    chkWholeWord = new QCheckBox(tr("&Whole word"), this);
    chkWholeWord->setObjectName(QStringLiteral("chkWholeWord"));
    chkWholeWord->setVisible(WithWholeWord);
    layout->addWidget(chkWholeWord);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnFind = new QPushButton(tr("&Find"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnFind);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnFind, &QPushButton::clicked, this, [this] {
        if (FOnFind) {
            FOnFind(edtFind->text().trimmed(),
                    !chkWholeWord->isHidden() && chkWholeWord->isChecked());
        }
    });
}

void TfrmOracleHelpFind::Open(const QString &Text)
{
    edtFind->setText(Text);
    edtFind->selectAll();
    show();
    raise();
    activateWindow();
}
