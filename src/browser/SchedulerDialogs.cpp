#include "browser/SchedulerDialogs.h"

#include "browser/JobCommitQuestion.h"
#include "language/ConnectedCodeEditor.h"
#include "oracle/DDQueryScheduler.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <Qsci/qsciscintilla.h>

namespace
{

QLineEdit *NamedEdit(QWidget *Parent, const char *Name)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QLatin1String(Name));
    return edit;
}

QString CommentsOf(const QPlainTextEdit *Memo)
{
    return Memo ? Memo->toPlainText() : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------

TfreSchedulerRepeatInterval::TfreSchedulerRepeatInterval(QWidget *AOwner)
    : QWidget(AOwner)
{
    setObjectName(QStringLiteral("SchedulerRepeatInterval"));
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    cbxFrequency = new QComboBox(this);
    cbxFrequency->setObjectName(QStringLiteral("cbxFrequency"));
    cbxFrequency->setEditable(true);
    cbxFrequency->addItems({QStringLiteral("YEARLY"), QStringLiteral("MONTHLY"),
                            QStringLiteral("WEEKLY"), QStringLiteral("DAILY"),
                            QStringLiteral("HOURLY"), QStringLiteral("MINUTELY"),
                            QStringLiteral("SECONDLY")});
    cbxFrequency->setCurrentIndex(-1);
    cbxFrequency->setEditText(QString());
    speInterval = new QSpinBox(this);
    speInterval->setObjectName(QStringLiteral("speInterval"));
    speInterval->setRange(0, 999);
    speInterval->setValue(1);
    edtByMonth = NamedEdit(this, "edtByMonth");
    edtByMonthDay = NamedEdit(this, "edtByMonthDay");
    edtByWeekNo = NamedEdit(this, "edtByWeekNo");
    edtByYearDay = NamedEdit(this, "edtByYearDay");
    edtByDate = NamedEdit(this, "edtByDate");
    edtByDay = NamedEdit(this, "edtByDay");
    edtByHour = NamedEdit(this, "edtByHour");
    edtByMinute = NamedEdit(this, "edtByMinute");
    edtBySecond = NamedEdit(this, "edtBySecond");
    form->addRow(tr("Frequency"), cbxFrequency);
    form->addRow(tr("Interval"), speInterval);
    form->addRow(tr("By month"), edtByMonth);
    form->addRow(tr("By month day"), edtByMonthDay);
    form->addRow(tr("By week no"), edtByWeekNo);
    form->addRow(tr("By year day"), edtByYearDay);
    form->addRow(tr("By date"), edtByDate);
    form->addRow(tr("By day"), edtByDay);
    form->addRow(tr("By hour"), edtByHour);
    form->addRow(tr("By minute"), edtByMinute);
    form->addRow(tr("By second"), edtBySecond);
}

TRepeatIntervalFields TfreSchedulerRepeatInterval::Fields() const
{
    TRepeatIntervalFields f;
    f.Frequency = cbxFrequency->currentText();
    f.Interval = speInterval->value();
    f.ByYearDay = edtByYearDay->text();
    f.ByMonth = edtByMonth->text();
    f.ByMonthDay = edtByMonthDay->text();
    f.ByDate = edtByDate->text();
    f.ByWeekNo = edtByWeekNo->text();
    f.ByDay = edtByDay->text();
    f.ByHour = edtByHour->text();
    f.ByMinute = edtByMinute->text();
    f.BySecond = edtBySecond->text();
    return f;
}

// ---------------------------------------------------------------------------------------------

TfrmToolSchedulerDialog::TfrmToolSchedulerDialog(QWidget *AOwner, TConnID AConnID,
                                                 const QString &ASchemaName,
                                                 const QString &AnObjectName,
                                                 const QString &ACaption,
                                                 const QString &ANameCaption)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(ACaption);
    FForm = new QFormLayout(tsGeneral);
    if (!ANameCaption.isEmpty()) {
        edtName = NamedEdit(tsGeneral, "edtName");
        FForm->addRow(ANameCaption, edtName);
    }
}

void TfrmToolSchedulerDialog::AddRow(const QString &Caption, QWidget *Field)
{
    FForm->addRow(Caption, Field);
}

void TfrmToolSchedulerDialog::AddComments()
{
    mmoComments = new QPlainTextEdit(tsGeneral);
    mmoComments->setObjectName(QStringLiteral("mmoComments"));
    mmoComments->setTabChangesFocus(true);
    FForm->addRow(tr("Comments"), mmoComments);
}

QLabel *TfrmToolSchedulerDialog::AddFixed(const QString &Caption, const QString &Value,
                                         const QString &ObjectName)
{
    auto *label = new QLabel(Value, tsGeneral);
    label->setObjectName(ObjectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FForm->addRow(Caption, label);
    return label;
}

TfreConnectedCodeEditor *TfrmToolSchedulerDialog::AddWhat()
{
    bsrWhat = new TfreConnectedCodeEditor(tsGeneral);
    bsrWhat->setObjectName(QStringLiteral("bsrWhat"));
    bsrWhat->SetConnection(FConnID);
    FForm->addRow(tr("What to execute"), bsrWhat);
    return bsrWhat;
}

QString TfrmToolSchedulerDialog::WhatText() const
{
    return bsrWhat ? bsrWhat->CodeEditor()->text() : QString();
}

QListWidget *TfrmToolSchedulerDialog::AddWindowList(const QString &ObjectName)
{
    auto *list = new QListWidget(tsGeneral);
    list->setObjectName(ObjectName);
    Guarded([this, list] {
        const QStringList windows = DictionaryValues(TDDQuerySchedulerWindowList::Class(),
                                                     FSchemaName, QString(),
                                                     QStringLiteral("WINDOW_NAME"));
        for (const QString &w : windows) {
            auto *item = new QListWidgetItem(w, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    });
    return list;
}

QStringList TfrmToolSchedulerDialog::Checked(const QListWidget *List)
{
    QStringList names;
    for (int i = 0; i < List->count(); ++i) {
        if (List->item(i)->checkState() == Qt::Checked) {
            names << List->item(i)->text();
        }
    }
    return names;
}

bool TfrmToolSchedulerDialog::ConfirmExecute()
{
    return ConfirmJobCommit(this, FConnID);
}

void TfrmToolSchedulerDialog::BuildSQLStatement(const TAddLineProc &AddProc)
{
    TfrmBasicOracleDialog::BuildSQLStatement(AddProc);
    for (const QString &line : Script()) {
        AddProc(line);
    }
}

void TfrmToolSchedulerDialog::AfterRun(bool Clean)
{
    if (Clean) {
        CommitJobChange(FConnID);
    }
}

// ---------------------------------------------------------------------------------------------

TfrmToolCreateNewSchedulerChain::TfrmToolCreateNewSchedulerChain(QWidget *AOwner, TConnID AConnID,
                                                                 const QString &ASchemaName,
                                                                 const QString &AnObjectName)
    : TfrmToolSchedulerDialog(AOwner, AConnID, ASchemaName, AnObjectName,
                              tr("Create new scheduler chain"), tr("Chain name"))
{
    AddFixed(tr("Rule set"), tr("none"), QStringLiteral("lblRuleSet"));
    AddFixed(tr("Evaluation interval"), tr("none"), QStringLiteral("lblEvaluationInterval"));
    AddComments();
}

QStringList TfrmToolCreateNewSchedulerChain::Script()
{
    return SchedulerChainScript({FSchemaName, edtName->text(), CommentsOf(mmoComments)});
}

TfrmToolCreateNewSchedulerJob::TfrmToolCreateNewSchedulerJob(QWidget *AOwner, TConnID AConnID,
                                                             const QString &ASchemaName,
                                                             const QString &AnObjectName)
    : TfrmToolSchedulerDialog(AOwner, AConnID, ASchemaName, AnObjectName,
                              tr("Create new scheduler job"), tr("Job name"))
{
    AddFixed(tr("Job type"), QStringLiteral("PLSQL_BLOCK"), QStringLiteral("lblJobType"));
    AddWhat();
    AddFixed(tr("Start date"), tr("in one hour (systimestamp + (1/24))"), QStringLiteral("lblStartDate"));
    AddFixed(tr("Repeat interval"), QStringLiteral("freq=hourly; interval=2; byminute=0; bysecond=0;"),
             QStringLiteral("lblRepeatInterval"));
    AddFixed(tr("End date"), tr("none"), QStringLiteral("lblEndDate"));
    AddFixed(tr("Job class"), QStringLiteral("DEFAULT_JOB_CLASS"), QStringLiteral("lblJobClass"));
    AddFixed(tr("Enabled"), tr("yes"), QStringLiteral("lblEnabled"));
    AddFixed(tr("Auto drop"), tr("yes, after its last run"), QStringLiteral("lblAutoDrop"));
    AddComments();
}

QStringList TfrmToolCreateNewSchedulerJob::Script()
{
    return SchedulerJobScript({FSchemaName, edtName->text(), WhatText(), CommentsOf(mmoComments)});
}

TfrmToolCreateNewSchedulerJobClass::TfrmToolCreateNewSchedulerJobClass(
    QWidget *AOwner, TConnID AConnID, const QString &ASchemaName, const QString &AnObjectName)
    : TfrmToolSchedulerDialog(AOwner, AConnID, ASchemaName, AnObjectName,
                              tr("Create new scheduler job class"), tr("Job class name"))
{
    AddFixed(tr("Resource consumer group"), tr("none"), QStringLiteral("lblResourceConsumerGroup"));
    AddFixed(tr("Service"), tr("none"), QStringLiteral("lblService"));
    AddFixed(tr("Logging level"), QStringLiteral("LOGGING_RUNS"), QStringLiteral("lblLoggingLevel"));
    AddFixed(tr("Log history"), tr("the database's default"), QStringLiteral("lblLogHistory"));
    AddComments();
}

QStringList TfrmToolCreateNewSchedulerJobClass::Script()
{
    return SchedulerJobClassScript({FSchemaName, edtName->text(), CommentsOf(mmoComments)});
}

TfrmToolCreateNewSchedulerGroup::TfrmToolCreateNewSchedulerGroup(QWidget *AOwner, TConnID AConnID,
                                                                 const QString &ASchemaName,
                                                                 const QString &AnObjectName)
    : TfrmToolSchedulerDialog(AOwner, AConnID, ASchemaName, AnObjectName,
                              tr("Create new scheduler group"), tr("Group name"))
{
    AddFixed(tr("Group type"), QStringLiteral("DESTINATION"), QStringLiteral("lblGroupType"));
    AddFixed(tr("Members"), tr("none"), QStringLiteral("lblMembers"));
    AddComments();
}

QStringList TfrmToolCreateNewSchedulerGroup::Script()
{
    return SchedulerGroupScript({FSchemaName, edtName->text(), CommentsOf(mmoComments)});
}

TfrmToolCreateNewSchedulerProgram::TfrmToolCreateNewSchedulerProgram(
    QWidget *AOwner, TConnID AConnID, const QString &ASchemaName, const QString &AnObjectName)
    : TfrmToolSchedulerDialog(AOwner, AConnID, ASchemaName, AnObjectName,
                              tr("Create new scheduler program"), tr("Program name"))
{
    cbxProgramType = new QComboBox(tsGeneral);
    cbxProgramType->setObjectName(QStringLiteral("cbxProgramType"));
    cbxProgramType->setEditable(true);
    cbxProgramType->addItems({QStringLiteral("PLSQL_BLOCK"), QStringLiteral("STORED_PROCEDURE"),
                              QStringLiteral("EXECUTABLE")});
    cbxProgramType->setCurrentIndex(-1);
    cbxProgramType->setEditText(QString());
    AddRow(tr("Program type"), cbxProgramType);
    AddWhat();
    AddFixed(tr("Number of arguments"), QStringLiteral("0"), QStringLiteral("lblNumberOfArguments"));
    AddFixed(tr("Enabled"), tr("yes"), QStringLiteral("lblEnabled"));
    AddComments();
}

QStringList TfrmToolCreateNewSchedulerProgram::Script()
{
    return SchedulerProgramScript({FSchemaName, edtName->text(), cbxProgramType->currentText(),
                                   WhatText(), CommentsOf(mmoComments)});
}

TfrmToolCreateNewSchedulerSchedule::TfrmToolCreateNewSchedulerSchedule(
    QWidget *AOwner, TConnID AConnID, const QString &ASchemaName, const QString &AnObjectName)
    : TfrmToolSchedulerDialog(AOwner, AConnID, ASchemaName, AnObjectName,
                              tr("Create new scheduler schedule"), tr("Schedule name"))
{
    AddFixed(tr("Start date"), tr("in one hour (systimestamp + (1/24))"), QStringLiteral("lblStartDate"));
    SchedulerRepeatInterval = new TfreSchedulerRepeatInterval(tsGeneral);
    AddRow(QString(), SchedulerRepeatInterval);
    AddFixed(tr("End date"), tr("none"), QStringLiteral("lblEndDate"));
    AddComments();
}

QStringList TfrmToolCreateNewSchedulerSchedule::Script()
{
    return SchedulerScheduleScript({FSchemaName, edtName->text(),
                                    SchedulerRepeatInterval->GetRepeatInterval(),
                                    CommentsOf(mmoComments)});
}

TfrmToolCreateNewSchedulerWindow::TfrmToolCreateNewSchedulerWindow(QWidget *AOwner,
                                                                   TConnID AConnID,
                                                                   const QString &ASchemaName,
                                                                   const QString &AnObjectName)
    : TfrmToolSchedulerDialog(AOwner, AConnID, ASchemaName, AnObjectName,
                              tr("Create new scheduler window"), tr("Window name"))
{
    AddFixed(tr("Resource plan"), tr("none"), QStringLiteral("lblResourcePlan"));
    AddFixed(tr("Start date"), tr("in one hour (systimestamp + (1/24))"), QStringLiteral("lblStartDate"));
    SchedulerRepeatInterval = new TfreSchedulerRepeatInterval(tsGeneral);
    AddRow(QString(), SchedulerRepeatInterval);
    AddFixed(tr("End date"), tr("none"), QStringLiteral("lblEndDate"));
    // A window is open for a length of time; the database refuses a window without one.
    speDuration = new QSpinBox(tsGeneral);
    speDuration->setObjectName(QStringLiteral("speDuration"));
    speDuration->setRange(1, 99999);
    speDuration->setValue(60);
    speDuration->setSuffix(tr(" minutes"));
    AddRow(tr("Duration"), speDuration);
    cbxPriority = new QComboBox(tsGeneral);
    cbxPriority->setObjectName(QStringLiteral("cbxPriority"));
    cbxPriority->addItems({QStringLiteral("LOW"), QStringLiteral("HIGH")});
    cbxPriority->setCurrentIndex(0);
    AddRow(tr("Priority"), cbxPriority);
    AddComments();
}

QStringList TfrmToolCreateNewSchedulerWindow::Script()
{
    return SchedulerWindowScript({edtName->text(), SchedulerRepeatInterval->GetRepeatInterval(),
                                  cbxPriority->currentText(), CommentsOf(mmoComments),
                                  speDuration->value()});
}

TfrmToolCreateNewSchedulerWindowGroup::TfrmToolCreateNewSchedulerWindowGroup(
    QWidget *AOwner, TConnID AConnID, const QString &ASchemaName, const QString &AnObjectName)
    : TfrmToolSchedulerDialog(AOwner, AConnID, ASchemaName, AnObjectName,
                              tr("Create new scheduler window group"), tr("Group name"))
{
    AddComments();
    clxWindows = AddWindowList(QStringLiteral("clxWindows"));
    AddRow(tr("Windows"), clxWindows);
}

QStringList TfrmToolCreateNewSchedulerWindowGroup::Script()
{
    return SchedulerWindowGroupScript({edtName->text(), CommentsOf(mmoComments), Checked(clxWindows)});
}

TfrmToolAddWindowToWindowGroup::TfrmToolAddWindowToWindowGroup(QWidget *AOwner, TConnID AConnID,
                                                               const QString &ASchemaName,
                                                               const QString &AnObjectName)
    : TfrmToolSchedulerDialog(AOwner, AConnID, ASchemaName, AnObjectName,
                              tr("Add window to window group"), QString())
{
    lblWindowGroup = new QLabel(AnObjectName, tsGeneral);
    lblWindowGroup->setObjectName(QStringLiteral("lblWindowGroup"));
    AddRow(tr("Windows group"), lblWindowGroup);
    clxWindows = AddWindowList(QStringLiteral("clxWindows"));
    AddRow(tr("Windows to add"), clxWindows);
}

QStringList TfrmToolAddWindowToWindowGroup::Script()
{
    return SchedulerAddWindowsScript({FObjectName, Checked(clxWindows)});
}
