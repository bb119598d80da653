#pragma once

#include "browser/BasicOracleDialog.h"
#include "browser/SchedulerScripts.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class TfreConnectedCodeEditor;

// Composes a repeat-interval calendar string from a frequency, an interval and the BY... parts.
class TfreSchedulerRepeatInterval : public QWidget
{
    Q_OBJECT
public:
    explicit TfreSchedulerRepeatInterval(QWidget *AOwner);

    TRepeatIntervalFields Fields() const;
    QString GetRepeatInterval() const { return RepeatIntervalText(Fields()); }

    QComboBox *cbxFrequency = nullptr;
    QSpinBox *speInterval = nullptr;
    QLineEdit *edtByMonth = nullptr;
    QLineEdit *edtByMonthDay = nullptr;
    QLineEdit *edtByWeekNo = nullptr;
    QLineEdit *edtByYearDay = nullptr;
    QLineEdit *edtByDate = nullptr;
    QLineEdit *edtByDay = nullptr;
    QLineEdit *edtByHour = nullptr;
    QLineEdit *edtByMinute = nullptr;
    QLineEdit *edtBySecond = nullptr;
};

// Base of the scheduler dialogs: a name, the fields of the kind and a comment on the General
// page. A scheduler call commits, so the run is preceded by the commit question when the session
// has a transaction open, and a clean run commits through the Oracle manager.
class TfrmToolSchedulerDialog : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolSchedulerDialog(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                            const QString &AnObjectName, const QString &ACaption,
                            const QString &ANameCaption);
    bool ConfirmExecute() override;
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    QLineEdit *edtName = nullptr;
    QPlainTextEdit *mmoComments = nullptr;

protected:
    void AfterRun(bool Clean) override;
    // The block of the current fields.
    virtual QStringList Script() = 0;
    // Adds a row to the General page above the comment.
    void AddRow(const QString &Caption, QWidget *Field);
    void AddComments();
    // A value the block always writes, shown read-only so the user sees what is made.
    QLabel *AddFixed(const QString &Caption, const QString &Value, const QString &ObjectName);
    TfreConnectedCodeEditor *AddWhat();
    QString WhatText() const;
    // The names of the windows the schema may group, in a check list.
    QListWidget *AddWindowList(const QString &ObjectName);
    static QStringList Checked(const QListWidget *List);

    TfreConnectedCodeEditor *bsrWhat = nullptr;

private:
    class QFormLayout *FForm = nullptr;
};

class TfrmToolCreateNewSchedulerChain : public TfrmToolSchedulerDialog
{
    Q_OBJECT
public:
    TfrmToolCreateNewSchedulerChain(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                    const QString &AnObjectName);

protected:
    QStringList Script() override;
};

class TfrmToolCreateNewSchedulerJob : public TfrmToolSchedulerDialog
{
    Q_OBJECT
public:
    TfrmToolCreateNewSchedulerJob(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                  const QString &AnObjectName);
    TfreConnectedCodeEditor *What() const { return bsrWhat; }

protected:
    QStringList Script() override;
};

class TfrmToolCreateNewSchedulerJobClass : public TfrmToolSchedulerDialog
{
    Q_OBJECT
public:
    TfrmToolCreateNewSchedulerJobClass(QWidget *AOwner, TConnID AConnID,
                                       const QString &ASchemaName, const QString &AnObjectName);

protected:
    QStringList Script() override;
};

class TfrmToolCreateNewSchedulerGroup : public TfrmToolSchedulerDialog
{
    Q_OBJECT
public:
    TfrmToolCreateNewSchedulerGroup(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                    const QString &AnObjectName);

protected:
    QStringList Script() override;
};

class TfrmToolCreateNewSchedulerProgram : public TfrmToolSchedulerDialog
{
    Q_OBJECT
public:
    TfrmToolCreateNewSchedulerProgram(QWidget *AOwner, TConnID AConnID,
                                      const QString &ASchemaName, const QString &AnObjectName);
    TfreConnectedCodeEditor *What() const { return bsrWhat; }

    QComboBox *cbxProgramType = nullptr;

protected:
    QStringList Script() override;
};

class TfrmToolCreateNewSchedulerSchedule : public TfrmToolSchedulerDialog
{
    Q_OBJECT
public:
    TfrmToolCreateNewSchedulerSchedule(QWidget *AOwner, TConnID AConnID,
                                       const QString &ASchemaName, const QString &AnObjectName);

    TfreSchedulerRepeatInterval *SchedulerRepeatInterval = nullptr;

protected:
    QStringList Script() override;
};

class TfrmToolCreateNewSchedulerWindow : public TfrmToolSchedulerDialog
{
    Q_OBJECT
public:
    TfrmToolCreateNewSchedulerWindow(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                     const QString &AnObjectName);

    TfreSchedulerRepeatInterval *SchedulerRepeatInterval = nullptr;
    QComboBox *cbxPriority = nullptr;
    QSpinBox *speDuration = nullptr; // minutes the window stays open

protected:
    QStringList Script() override;
};

class TfrmToolCreateNewSchedulerWindowGroup : public TfrmToolSchedulerDialog
{
    Q_OBJECT
public:
    TfrmToolCreateNewSchedulerWindowGroup(QWidget *AOwner, TConnID AConnID,
                                          const QString &ASchemaName, const QString &AnObjectName);

    QListWidget *clxWindows = nullptr;

protected:
    QStringList Script() override;
};

// Adds the checked windows to the window group given as object name.
class TfrmToolAddWindowToWindowGroup : public TfrmToolSchedulerDialog
{
    Q_OBJECT
public:
    TfrmToolAddWindowToWindowGroup(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                   const QString &AnObjectName);

    QLabel *lblWindowGroup = nullptr;
    QListWidget *clxWindows = nullptr;

protected:
    QStringList Script() override;
};
