#include "scripting/DiffViewer.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

TfrmDiffViewer::TfrmDiffViewer(QWidget *owner, const QString &sourceTitle,
                               const QString &targetTitle, const QStringList &source,
                               const QStringList &target)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmDiffViewer"));
    setWindowTitle(QStringLiteral("Compare sources"));
    auto *layout = new QGridLayout(this);
    auto *reference = new QLabel(QStringLiteral("Reference (%1)").arg(sourceTitle), this);
    reference->setObjectName(QStringLiteral("lblReference"));
    auto *targetLabel = new QLabel(QStringLiteral("Target (%1)").arg(targetTitle), this);
    targetLabel->setObjectName(QStringLiteral("lblTarget"));
    amoSource = new QPlainTextEdit(this);
    amoSource->setObjectName(QStringLiteral("amoSource"));
    amoTarget = new QPlainTextEdit(this);
    amoTarget->setObjectName(QStringLiteral("amoTarget"));
    for (QPlainTextEdit *memo : {amoSource, amoTarget}) {
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    amoSource->setPlainText(source.join(u'\n'));
    amoTarget->setPlainText(target.join(u'\n'));
    layout->addWidget(reference, 0, 0);
    layout->addWidget(targetLabel, 0, 1);
    layout->addWidget(amoSource, 1, 0);
    layout->addWidget(amoTarget, 1, 1);
    resize(900, 600);
}
