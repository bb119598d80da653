#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

#include <QComboBox>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// A drop-down that fills itself each time it drops down.
class TWizardComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

// A modal wizard: a start page, work pages and a final page, stepped through with Previous, Next
// and Finish. A page that PageAllowed rejects is skipped both ways.
class TfrmBasicWizard : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmBasicWizard(QWidget *owner = nullptr);

    // True keeps Previous from going back to the start page.
    virtual bool StartPageLocked() const { return false; }
    // False: Next and Previous skip the page.
    virtual bool PageAllowed(int PageIndex) const
    {
        (void)PageIndex;
        return true;
    }
    virtual void btnNextClick();
    void btnPreviousClick();
    void btnFinishClick();
    void UpdateButtons();
    int PageIndex() const;
    int PageCount() const;

    QStackedWidget *pclWizard = nullptr;
    QWidget *tsStartPage = nullptr;
    QWidget *tsFinalPage = nullptr;
    QLabel *Panel1 = nullptr;
    QLabel *lblWelcomeMessage = nullptr;
    QWidget *pnlButtons = nullptr;
    QPushButton *btnPrevious = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnFinish = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    // A work page with its caption at the top, put before the final page.
    QWidget *AddPage(const QString &ObjectName, const QString &Caption);
    // The caption label at the top of a page (the final page has none until given one).
    QLabel *PageCaption(QWidget *Page, const QString &Caption);
    void SetTitle(const QString &Caption, const QString &Title, const QString &Welcome);
    // Focuses the first control of the shown page that takes the focus.
    void FocusFirstControl();
    void ShowPage(int Index);
};

// A wizard of a code template, bound to one connection and its current schema.
class TfrmTemplateWizard : public TfrmBasicWizard
{
    Q_OBJECT
public:
    TfrmTemplateWizard(QWidget *owner, TConnID AConnID);

    TConnID ConnID() const { return FConnID; }
    const QString &SchemaName() const { return FSchemaName; }
    void SetSchemaName(const QString &Value) { FSchemaName = Value; }

protected:
    // Registers every report list of the form with the list-view sorter (the descendants call it
    // once their controls exist).
    void RegisterReportLists();
    // The values of one field over the rows of a dictionary query for the wizard's connection.
    QStringList DictionaryValues(const char *QueryClass, const QString &ObjectName,
                                 const QString &Field, const QStringList &CustomInfo = {});

private:
    TConnID FConnID = NoConnection;
    QString FSchemaName;
};

class TfrmNewDMLStatementWizard : public TfrmTemplateWizard
{
    Q_OBJECT
public:
    TfrmNewDMLStatementWizard(QWidget *owner, TConnID AConnID);

    void FillTables();
    void cbxTableNameChange();
    // The dictionary name of the chosen table (empty when none).
    QString TableName() const;
    QStringList CheckedColumns() const;

    QWidget *tsSpecification = nullptr;
    TWizardComboBox *cbxTableName = nullptr;
    QListWidget *clxColumns = nullptr;
    QRadioButton *rbnInsert = nullptr;
    QRadioButton *rbnUpdate = nullptr;
    QRadioButton *rbnDelete = nullptr;
    QRadioButton *rbnSelect = nullptr;
};

class TfrmNewSQLQueryWizard : public TfrmTemplateWizard
{
    Q_OBJECT
public:
    TfrmNewSQLQueryWizard(QWidget *owner, TConnID AConnID);

    void btnNextClick() override;
    // The alias dialog for the selected item of the list.
    void EditAlias(QTreeWidget *List);

    QWidget *tsSelectTables = nullptr;
    QWidget *tsSelectColumns = nullptr;
    QWidget *tsSearchConditions = nullptr;
    QWidget *tsGroupBy = nullptr;
    QWidget *tsOrderBy = nullptr;
    QTreeWidget *lvwTables = nullptr;
    QTreeWidget *lvwColumns = nullptr;
    QTreeWidget *lvwOrderBy = nullptr;

    // Item data: the dictionary name of a table item.
    static constexpr int NameRole = Qt::UserRole + 1;
};

class TfrmNewPackageWizard : public TfrmTemplateWizard
{
    Q_OBJECT
public:
    TfrmNewPackageWizard(QWidget *owner, TConnID AConnID);

    QLineEdit *edtPackageName = nullptr;
    QPlainTextEdit *mmoProcs = nullptr;
};

enum TTriggerKind { tkDML, tkDDL, tkDatabaseEvent };

class TfrmNewTriggerWizard : public TfrmTemplateWizard
{
    Q_OBJECT
public:
    TfrmNewTriggerWizard(QWidget *owner, TConnID AConnID);

    bool PageAllowed(int PageIndex) const override;
    TTriggerKind TriggerKind() const;
    QString FireMoment() const;
    QString TriggerEvents() const;
    QString TriggerOn() const;
    QString TriggerReferencing() const;
    void FillTables();
    void FillViews();

    QWidget *tsTriggerName = nullptr;
    QWidget *tsDMLTrigger = nullptr;
    QWidget *tsDDLTrigger = nullptr;
    QWidget *tsDBEventTrigger = nullptr;
    QLineEdit *edtTriggerName = nullptr;
    QWidget *pnlFireMoment = nullptr;
    QRadioButton *rbnBefore = nullptr;
    QRadioButton *rbnAfter = nullptr;
    QRadioButton *rbnInsteadOf = nullptr;
    QRadioButton *rbnDMLEvent = nullptr;
    QRadioButton *rbnDDLEvent = nullptr;
    QRadioButton *rbnDatabaseEvent = nullptr;
    QRadioButton *rbnDMLOnTable = nullptr;
    QRadioButton *rbnDMLOnView = nullptr;
    TWizardComboBox *cbxTableName = nullptr;
    TWizardComboBox *cbxViewName = nullptr;
    QListWidget *clxDMLEvents = nullptr;
    QLineEdit *edtRefOldAs = nullptr;
    QLineEdit *edtRefNewAs = nullptr;
    QLineEdit *edtRefParentAs = nullptr;
    QCheckBox *chkForEachRow = nullptr;
    QCheckBox *chkAutonomousTransaction = nullptr;
    QListWidget *clxDDLEvents = nullptr;
    QRadioButton *rbnDDLOnDatabase = nullptr;
    QRadioButton *rbnDDLOnSchema = nullptr;
    QListWidget *clxDatabaseEvents = nullptr;
    QRadioButton *rbnDBEventOnDatabase = nullptr;
    QRadioButton *rbnDBEventOnSchema = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The checked texts of a check list, in list order.
QStringList CheckedItems(const QListWidget *List);
