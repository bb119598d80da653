#pragma once

// The engine fixture of the table browser tests: tables with every kind of constraint, indexes
// (one in another schema), triggers in every state, table and column grants, a view and code that
// use the tables, and a second user. Confirmations and tool dialogs are answered by the test.

#include "DataNavigatorTestUtil.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserTables.h"
#include "browser/BrowserUtils.h"
#include "core/ConfirmSQL.h"
#include "oracle/BrenvoSession.h"
#include "scripting/ExportSourceDialog.h"
#include "scripting/ScriptGenerator.h"

#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

inline const char *const TableFixtureSQL[] = {
    "create table TB_DEPT (deptno number(2) constraint TB_DEPT_PK primary key, dname varchar2(30))",
    "create table TB_PARENT (a number, b number, name varchar2(20), "
    "constraint TB_PARENT_PK primary key (a, b))",
    "create table TB_CHILD (id number, pa number, pb number, dept number(2), "
    "amount number(10, 2) default 0 not null, note varchar2(40), "
    "constraint TB_CHILD_FK foreign key (pa, pb) references TB_PARENT (a, b) on delete cascade, "
    "constraint TB_CHILD_DEPT_FK foreign key (dept) references TB_DEPT (deptno), "
    "constraint TB_CHILD_UK unique (id), constraint TB_CHILD_CK check (amount >= 0))",
    "comment on table TB_CHILD is 'Child rows'",
    "comment on column TB_CHILD.note is 'Free text'",
    "create index TB_CHILD_IX on TB_CHILD (pa, pb, dept)",
    "create table TB_LOG (msg varchar2(40))",
    "create trigger TB_CHILD_TRG before insert on TB_CHILD for each row\n"
    "begin\n  insert into TB_LOG values ('fired');\nend;",
    "create trigger TB_CHILD_OFF before update on TB_CHILD for each row\nbegin\n  null;\nend;",
    "alter trigger TB_CHILD_OFF disable",
    "create trigger \"Tb_Mixed\" before delete on TB_CHILD for each row\nbegin\n  null;\nend;",
    "create view TB_CHILD_V as select id, note from TB_CHILD",
    "create procedure TB_PROC as\n  n number;\nbegin\n  select count(*) into n from TB_CHILD;\nend;",
    "grant select on TB_CHILD to TB_USER",
    "grant update (note) on TB_CHILD to TB_USER",
    "insert into TB_DEPT values (10, 'Sales')",
    "insert into TB_PARENT values (1, 2, 'one')",
    "commit",
};

class TTableFixture : public TDataFixture
{
public:
    TTableFixture()
    {
        FSavedGenerator = OracleScriptGenerator;
        OracleScriptGenerator = &Generator;
        RegisterTableBrowserFrame();
        Sys = System();
        Exec(QStringLiteral("create user TB_USER identified by tb_pw"), Sys);
        Exec(QStringLiteral("grant create session to TB_USER"), Sys);
        for (const char *sql : TableFixtureSQL) {
            Exec(QString::fromUtf8(sql));
        }
        // A trigger that does not compile: created with ORA-24344, kept invalid.
        try {
            Exec(QStringLiteral("create trigger TB_CHILD_BAD after insert on TB_CHILD\n"
                                "begin\n  insert into TB_NO_SUCH_TABLE values (1);\nend;"));
        } catch (const EBrenvoOracleError &e) {
            if (e.ErrorCode() != 24344) {
                throw;
            }
        }
        Exec(QStringLiteral("create index TB_USER.TB_CHILD_OIX on DEMO.TB_CHILD (note)"), Sys);
        BrowserDescribeTarget() = [this](QWidget *, TConnID, const QString &Schema,
                                         const QString &Name, TOraObjectType Type) {
            Described << QStringLiteral("%1.%2:%3").arg(Schema, Name, OraObjectTypeText(Type));
        };
    }
    ~TTableFixture()
    {
        BrowserDescribeTarget() = {};
        OracleScriptGenerator = FSavedGenerator;
    }

    // A table frame on the connection, positioned on a table of DEMO and shown on a page.
    std::unique_ptr<TfreBrowserTables> Frame(const QString &Table, int Page = 0,
                                             TConnID Conn = NoConnection)
    {
        auto frame = std::make_unique<TfreBrowserTables>();
        frame->SetConnID(Conn == NoConnection ? ConnID : Conn);
        frame->pcMain->setCurrentIndex(Page);
        frame->SetSelection(QStringLiteral("DEMO"), Table, 0, QString());
        return frame;
    }

    // Confirmations answer Yes or No and are recorded (message, then the statement); tool
    // dialogs are handed to OnDialog.
    void AnswerConfirmations(bool Yes)
    {
        OnModal([this, Yes](QDialog *Dialog) {
            if (auto *confirm = qobject_cast<TfrmConfirmSQL *>(Dialog)) {
                Confirmations << confirm->lblMessage->text().trimmed();
                (Yes ? confirm->btnOk : confirm->btnCancel)->click();
            } else if (OnDialog) {
                OnDialog(Dialog);
            }
        });
    }

    TOracleScriptGenerator Generator;
    TConnID Sys = NoConnection;
    QStringList Described;
    QStringList Confirmations;
    std::function<void(QDialog *)> OnDialog;

private:
    TScriptGeneratorSeam *FSavedGenerator = nullptr;
};

// The lines of a list, the cells of each joined by "|".
inline QStringList ListLines(QTreeWidget *List, int Columns = -1)
{
    QStringList lines;
    const int count = Columns < 0 ? List->columnCount() : Columns;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < count; ++c) {
            cells << List->topLevelItem(i)->text(c);
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// The line whose first cell is Caption, or null.
inline QTreeWidgetItem *ListLine(QTreeWidget *List, const QString &Caption)
{
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        if (List->topLevelItem(i)->text(0) == Caption) {
            return List->topLevelItem(i);
        }
    }
    return nullptr;
}

// Selects the line whose first cell is Caption; false when there is none.
inline bool SelectLine(QTreeWidget *List, const QString &Caption)
{
    QTreeWidgetItem *item = ListLine(List, Caption);
    if (!item) {
        return false;
    }
    List->setCurrentItem(item);
    item->setSelected(true);
    return true;
}

// Triggers an "&Export..." action, types a folder into the export-source dialog it opens and
// answers Cancel. Gives "<connection>|<schema>|<object>" as the dialog got them, "no dialog" when
// none showed, and "written" when Cancel left a file in the folder.
inline QString ExportSourceOpenedBy(TTableFixture &F, QAction *Action)
{
    QTemporaryDir dir;
    QString seen = QStringLiteral("no dialog");
    RegisterExportSourceDialog();
    F.AnswerConfirmations(true);
    F.OnDialog = [&seen, &dir](QDialog *Dialog) {
        auto *dialog = qobject_cast<TfrmExportSourceDialog *>(Dialog);
        if (!dialog) {
            seen = QStringLiteral("other dialog ") + Dialog->objectName();
            return;
        }
        seen = QStringLiteral("%1|%2|%3").arg(dialog->ConnID()).arg(dialog->SchemaName(),
                                                                   dialog->ObjectName());
        dialog->findChild<QLineEdit *>(QStringLiteral("edtOutputDir"))->setText(dir.path());
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    };
    Action->trigger();
    F.OnDialog = {};
    if (!QDir(dir.path()).entryList(QDir::Files).isEmpty()) {
        return QStringLiteral("written");
    }
    return seen;
}
