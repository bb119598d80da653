#include "browser/ToolJobDialogs.h"

#include "browser/BrowserFamily.h"
#include "language/ConnectedCodeEditor.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryObjectInfo.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>

// ---------------------------------------------------------------------------------------------
// Shared General page

TfrmToolJobs::TfrmToolJobs(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                           const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    auto *form = new QFormLayout(tsGeneral);
    auto *when = new QWidget(tsGeneral);
    auto *whenLayout = new QHBoxLayout(when);
    whenLayout->setContentsMargins(0, 0, 0, 0);
    dprDate = new QDateEdit(QDate::currentDate(), when);
    dprDate->setObjectName(QStringLiteral("dprDate"));
    dprDate->setCalendarPopup(true);
    dprTime = new QTimeEdit(QTime::currentTime(), when);
    dprTime->setObjectName(QStringLiteral("dprTime"));
    dprTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    whenLayout->addWidget(dprDate);
    whenLayout->addWidget(new QLabel(tr("at"), when));
    whenLayout->addWidget(dprTime);
    whenLayout->addStretch();
    lblWhen = new QLabel(tr("First execution on"), tsGeneral);
    lblWhen->setObjectName(QStringLiteral("lblWhen"));
    form->addRow(lblWhen, when);
    auto *schedule = new QLabel(tr("Schedule"), tsGeneral);
    QFont bold = schedule->font();
    bold.setBold(true);
    schedule->setFont(bold);
    form->addRow(schedule);
    edtInterval = new QLineEdit(QStringLiteral("SYSDATE + 1"), tsGeneral);
    edtInterval->setObjectName(QStringLiteral("edtInterval"));
    form->addRow(tr("Expression to calculate next date"), edtInterval);
    form->addRow(new QLabel(tr("What to execute"), tsGeneral));
    bsrWhat = new TfreConnectedCodeEditor(tsGeneral);
    bsrWhat->setObjectName(QStringLiteral("bsrWhat"));
    form->addRow(bsrWhat);
    bsrWhat->NotifySettingsChanged();
    bsrWhat->SetConnection(AConnID);
}

QString TfrmToolJobs::WhenText() const
{
    return QDateTime(dprDate->date(), dprTime->time()).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

TJobScriptFields TfrmToolJobs::Fields() const
{
    return {WhenText(), edtInterval->text(), bsrWhat->CodeEditor()->text()};
}

// ---------------------------------------------------------------------------------------------
// New job

TfrmToolNewJob::TfrmToolNewJob(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                               const QString &AnObjectName)
    : TfrmToolJobs(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Create a new job"));
    auto *row = new QWidget(tsGeneral);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    chkForceJobNo = new QCheckBox(tr("Create job using this job number:"), row);
    chkForceJobNo->setObjectName(QStringLiteral("chkForceJobNo"));
    edtJobNo = new QSpinBox(row);
    edtJobNo->setObjectName(QStringLiteral("edtJobNo"));
    edtJobNo->setRange(0, 32767);
    edtJobNo->setValue(0);
    layout->addWidget(chkForceJobNo);
    layout->addWidget(edtJobNo);
    layout->addStretch();
    static_cast<QFormLayout *>(tsGeneral->layout())->insertRow(0, row);
}

void TfrmToolNewJob::BuildSQLStatement(const TAddLineProc &AddProc)
{
    TfrmToolJobs::BuildSQLStatement(AddProc);
    for (const QString &line :
         NewJobScript(Fields(), chkForceJobNo->isChecked() ? edtJobNo->value() : -1)) {
        AddProc(line);
    }
}

// ---------------------------------------------------------------------------------------------
// Alter job

TfrmToolAlterJob::TfrmToolAlterJob(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                   const QString &AnObjectName)
    : TfrmToolJobs(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Modify job"));
    lblWhen->setText(tr("Next execution on"));
    FJobNo = JobNumberOf(AnObjectName);
    Guarded([this] {
        if (FJobNo < 0) {
            throw EToolDialogError(QStringLiteral("The job number must be a whole number."));
        }
        auto ds = OpenDictionary(TDDQueryJobInfo::Class(), FSchemaName, QString::number(FJobNo));
        if (!ds->Eof()) {
            const QDateTime next = ds->FieldByName(QStringLiteral("NEXT_DATE")).AsDateTime();
            if (next.isValid()) {
                dprDate->setDate(next.date());
                dprTime->setTime(next.time());
            }
            edtInterval->setText(BrowserFieldText(*ds, QStringLiteral("INTERVAL")));
            bsrWhat->CodeEditor()->setText(BrowserFieldText(*ds, QStringLiteral("WHAT")));
        }
    });
    // Read back from the controls, so only a real edit counts as a change.
    FOrg = Fields();
}

void TfrmToolAlterJob::BuildSQLStatement(const TAddLineProc &AddProc)
{
    TfrmToolJobs::BuildSQLStatement(AddProc);
    if (FJobNo < 0) {
        throw EToolDialogError(QStringLiteral("The job number must be a whole number."));
    }
    for (const QString &line : AlterJobScript(FJobNo, FOrg, Fields())) {
        AddProc(line);
    }
}
