#include "browser/JobCommitQuestion.h"

#include "core/DialogManager.h"
#include "core/Seams.h"

#include <QMessageBox>
#include <QPushButton>

QString JobCommitQuestionText()
{
    return QStringLiteral(
        "This connection has uncommitted changes. The job change is committed together with them.");
}

bool ConfirmJobCommit(QWidget *Owner, TConnID ConnID)
{
    if (!OracleManager || !OracleManager->HasRunningTransactions(ConnID)) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Confirm"), JobCommitQuestionText(),
                    QMessageBox::NoButton, Owner);
    box.setObjectName(QStringLiteral("dlgJobCommitQuestion"));
    QPushButton *commitAll = box.addButton(QStringLiteral("Commit all"), QMessageBox::AcceptRole);
    commitAll->setObjectName(QStringLiteral("btnCommitAll"));
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    TDialogManager::ExecModal(&box);
    return box.clickedButton() == commitAll;
}

void CommitJobChange(TConnID ConnID)
{
    if (OracleManager) {
        OracleManager->Commit(ConnID);
    }
}
