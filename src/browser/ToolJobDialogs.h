#pragma once

// The DBMS_JOB dialogs of the jobs browser: a new job and the changes of a job, each written as
// one PL/SQL block (see JobScripts.h) that the dialog previews and runs. The caller commits.

#include "browser/BasicOracleDialog.h"
#include "browser/JobScripts.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimeEdit;
class TfreConnectedCodeEditor;

// The General page both job dialogs share: when, how often and what.
class TfrmToolJobs : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolJobs(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                 const QString &AnObjectName);

    // The pickers' moment as "yyyy/MM/dd HH:mm:ss".
    QString WhenText() const;
    // The fields as the controls hold them now.
    TJobScriptFields Fields() const;

    QLabel *lblWhen = nullptr;
    QDateEdit *dprDate = nullptr;
    QTimeEdit *dprTime = nullptr;
    QLineEdit *edtInterval = nullptr;
    TfreConnectedCodeEditor *bsrWhat = nullptr;
};

// "Create a new job": dbms_job.submit, or isubmit with a chosen job number.
class TfrmToolNewJob : public TfrmToolJobs
{
    Q_OBJECT
public:
    TfrmToolNewJob(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                   const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    QCheckBox *chkForceJobNo = nullptr;
    QSpinBox *edtJobNo = nullptr;
};

// "Modify job": the loaded job's next run, interval and code; only what changed is written.
class TfrmToolAlterJob : public TfrmToolJobs
{
    Q_OBJECT
public:
    // AnObjectName is the job number.
    TfrmToolAlterJob(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                     const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    // The values loaded from the dictionary, read back from the controls.
    const TJobScriptFields &Original() const { return FOrg; }

private:
    TJobScriptFields FOrg;
    qint64 FJobNo = -1;
};
