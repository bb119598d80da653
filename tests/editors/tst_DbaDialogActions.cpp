#include "TestRegistry.h"

#include "WindowActionsFixture.h"

#include "browser/BasicOracleDialog.h"
#include "language/BasicSqlViewer.h"
#include "browser/ToolColumnDialogs.h"
#include "browser/ToolConstraintDialog.h"
#include "browser/ToolIndexDialogs.h"
#include "browser/ToolObjectDialogs.h"
#include "browser/ColumnSelector.h"

#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace
{

using TDialogFactory = std::function<TfrmBasicOracleDialog *(QWidget *Owner, TConnID ConnID)>;

void CheckColumns(TfreColumnSelector *Selector, const QStringList &Columns)
{
    for (int i = 0; i < Selector->clxColumns->count(); ++i) {
        QListWidgetItem *item = Selector->clxColumns->item(i);
        item->setCheckState(Columns.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

// An administration dialog as the browser frames open it, on the fixture's objects, with the
// options a user gives it before looking at its script, and a part of that script.
struct TDbaDialog {
    const char *Name;
    TDialogFactory Make;
    const char *Script;
};

template <class T> T *Made(T *Dialog, const std::function<void(T *)> &Options)
{
    Options(Dialog);
    return Dialog;
}

const QList<TDbaDialog> &DbaDialogs()
{
    static const QList<TDbaDialog> dialogs{
        {"New index",
         [](QWidget *o, TConnID c) {
             return Made<TfrmToolNewIndex>(new TfrmToolNewIndex(o, c, "DEMO", "WEMP"),
                                           [](TfrmToolNewIndex *d) {
                                               d->edtIndexName->setText(QStringLiteral("wemp_x"));
                                               CheckColumns(d->ColumnSelector, {"EMPNO", "ENAME"});
                                           });
         },
         "CREATE INDEX WEMP_X\n  ON DEMO.WEMP (EMPNO, ENAME)"},
        {"Move indexes",
         [](QWidget *o, TConnID c) { return new TfrmToolIndexesMove(o, c, "DEMO", "WEMP_ENAME"); },
         "ALTER INDEX DEMO.WEMP_ENAME"},
        {"Move tables",
         [](QWidget *o, TConnID c) { return new TfrmToolTablesMove(o, c, "DEMO", "WEMP"); },
         "ALTER TABLE DEMO.WEMP"},
        {"Analyze", [](QWidget *o, TConnID c) { return new TfrmToolAnalyze(o, c, "DEMO", "WEMP"); },
         "ANALYZE TABLE DEMO.WEMP"},
        {"New column",
         [](QWidget *o, TConnID c) {
             return Made<TfrmToolNewColumn>(
                 new TfrmToolNewColumn(o, c, "DEMO", "WEMP"),
                 [](TfrmToolNewColumn *d) { d->edtColumnName->setText(QStringLiteral("wcol")); });
         },
         "ALTER TABLE DEMO.WEMP"},
        {"Alter column",
         [](QWidget *o, TConnID c) {
             return Made<TfrmToolAlterColumn>(new TfrmToolAlterColumn(o, c, "DEMO", "WEMP"),
                                              [](TfrmToolAlterColumn *d) {
                                                  d->SetColumn(QStringLiteral("ENAME"));
                                                  d->edtDataSize->setValue(20);
                                              });
         },
         "MODIFY"},
        {"Table comments",
         [](QWidget *o, TConnID c) { return new TfrmToolAlterTableComments(o, c, "DEMO", "WEMP"); },
         "COMMENT ON TABLE DEMO."},
        {"New constraint",
         [](QWidget *o, TConnID c) {
             return Made<TfrmToolNewConstraint>(
                 new TfrmToolNewConstraint(o, c, "DEMO", "WEMP"), [](TfrmToolNewConstraint *d) {
                     d->edtConstraintName->setText(QStringLiteral("wemp_uk"));
                     CheckColumns(d->csrPrimeKey, {"ENAME"});
                     CheckColumns(d->csrUniqueKey, {"ENAME"});
                 });
         },
         "ALTER TABLE DEMO.WEMP ADD (\n  CONSTRAINT WEMP_UK\n  PRIMARY KEY ("},
        {"Grant rights",
         [](QWidget *o, TConnID c) {
             return Made<TfrmToolGrantRightsOnObject>(
                 new TfrmToolGrantRightsOnObject(o, c, "DEMO", "WEMP"),
                 [](TfrmToolGrantRightsOnObject *d) {
                     d->SetObjectType(QStringLiteral("TABLE"));
                     d->rbnPublic->setChecked(true);
                 });
         },
         "TO PUBLIC"},
        {"Drop objects",
         [](QWidget *o, TConnID c) {
             return Made<TfrmToolDropObjects>(
                 new TfrmToolDropObjects(o, c, "DEMO", "TABLE"), [](TfrmToolDropObjects *d) {
                     for (int i = 0; i < d->lbxObjects->count(); ++i) {
                         d->lbxObjects->item(i)->setSelected(d->lbxObjects->item(i)->text() ==
                                                             QLatin1String("WDEPT"));
                     }
                 });
         },
         "DROP TABLE \"DEMO\".\"WDEPT\";"},
        {"Recompile objects",
         [](QWidget *o, TConnID c) {
             return Made<TfrmToolRecompileObjects>(
                 new TfrmToolRecompileObjects(o, c, "DEMO", QString()),
                 [](TfrmToolRecompileObjects *d) { d->rbnAllObjects->setChecked(true); });
         },
         "COMPILE"},
        {"New synonym",
         [](QWidget *o, TConnID c) {
             return Made<TfrmToolNewSynonym>(
                 new TfrmToolNewSynonym(o, c, "DEMO", "WEMP"),
                 [](TfrmToolNewSynonym *d) { d->edtName->setText(QStringLiteral("wsyn2")); });
         },
         "CREATE SYNONYM"},
    };
    return dialogs;
}

// The window fixture with the schema's objects and one administration dialog open in front,
// as the browser frames open it (modal), on the page given.
class TDbaDialogFixture : public TBrowserActionsFixture
{
public:
    void OpenDialog(const QString &Name, int Page)
    {
        for (const TDbaDialog &d : DbaDialogs()) {
            if (Name == QLatin1String(d.Name)) {
                Dialog = d.Make(Main.get(), ConnID);
            }
        }
        QVERIFY(Dialog);
        // The dialog under test stays open; what it opens is answered.
        Answerer.Custom = [this](QDialog *d) { return d == Dialog; };
        Dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        Dialog->show();
        QTRY_VERIFY(Dialog->isVisible());
        Dialog->pcMain->setCurrentIndex(Page);
        QTest::qWait(20);
        ExtraProbes = [this](QMap<QString, QVariant> &v) {
            ReadBrowser(v);
            if (Dialog) {
                v[QStringLiteral("dialog page")] =
                    Dialog->pcMain->tabText(Dialog->pcMain->currentIndex());
                v[QStringLiteral("dialog shown")] = Dialog->isVisible();
                v[QStringLiteral("script")] = Dialog->bsrPreview->CodeEditor()->text();
                v[QStringLiteral("output of the dialog")] = Dialog->mmoOutput->toPlainText();
            }
        };
    }
    ~TDbaDialogFixture()
    {
        delete Dialog.data();
        Shutdown();
    }

    QPointer<TfrmBasicOracleDialog> Dialog;
};

// The actions a user reaches on the dialog's page: those of a tool bar or menu that shows.
QList<QAction *> PageActions(TfrmBasicOracleDialog *Dialog)
{
    QList<QAction *> shown;
    for (QAction *a : WindowActions(Dialog)) {
        bool visible = false;
        for (QObject *o : a->associatedObjects()) {
            if (auto *w = qobject_cast<QWidget *>(o)) {
                visible = visible || w->isVisible();
            }
        }
        if (visible) {
            shown.append(a);
        }
    }
    return shown;
}

// What each action of the administration dialogs does on their Source page, keyed by the dialog
// and the action's key: each dialog's script is saved, copied or opened in the SQL editor window.
const QList<TActionCase> &DbaDialogCases()
{
    static const QList<TActionCase> cases = [] {
        static QList<QByteArray> keys;
        QList<TActionCase> list;
        for (const TDbaDialog &d : DbaDialogs()) {
            for (const char *action : {"acScriptSave", "acScriptCopy", "acOpenInSQLEditor"}) {
                keys.append(QByteArray(d.Name) + ": frmBasic/" + action);
            }
        }
        int i = 0;
        for (const TDbaDialog &d : DbaDialogs()) {
            list.append({keys.at(i++).constData(), {Shows("sdSource")}});
            list.append({keys.at(i++).constData(), {Contains("clipboard", d.Script)}});
            list.append({keys.at(i++).constData(),
                         {Becomes("tab", "2/2"), Contains("front text", d.Script)}});
        }
        return list;
    }();
    return cases;
}

} // namespace

class tst_DbaDialogActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_dialog_action_has_its_effect_data();
    void every_enabled_dialog_action_has_its_effect();
};

void tst_DbaDialogActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_DbaDialogActions::every_enabled_dialog_action_has_its_effect_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("action");
    for (const TDbaDialog &d : DbaDialogs()) {
        const QString name = QString::fromLatin1(d.Name);
        QStringList seen;
        TDbaDialogFixture f;
        f.OpenDialog(name, 0);
        for (int page = 0; page < f.Dialog->pcMain->count(); ++page) {
            if (!f.Dialog->pcMain->isTabVisible(page)) {
                continue; // the Output page shows once a run has written to it
            }
            f.Dialog->pcMain->setCurrentIndex(page);
            QTest::qWait(20);
            for (const QString &key : EnabledActionKeys(PageActions(f.Dialog), seen)) {
                seen.append(key);
                QTest::newRow(qPrintable(name + QStringLiteral("/") +
                                         f.Dialog->pcMain->tabText(page) + QStringLiteral(": ") +
                                         key))
                    << name << page << key;
            }
        }
    }
}

void tst_DbaDialogActions::every_enabled_dialog_action_has_its_effect()
{
    QFETCH(QString, dialog);
    QFETCH(int, page);
    QFETCH(QString, action);
    TDbaDialogFixture f;
    f.OpenDialog(dialog, page);
    const QString key = dialog + QStringLiteral(": ") + action;
    const TActionCase *expected = FindActionCase(DbaDialogCases(), key);
    QAction *target = FindActionByKey(PageActions(f.Dialog), action);
    if (expected == nullptr) {
        const QString seen = CheckActionEffects(f, target, {Shows("(unknown)")}, 300);
        QFAIL(qPrintable(QStringLiteral("%1 is enabled but the table does not say what it does: %2")
                             .arg(key, seen)));
    }
    if (expected->Setup) {
        expected->Setup(f);
        QTest::qWait(20);
    }
    CHECK_ACTION_ROW(CheckActionEffects(f, target, expected->Effects));
}

BRENVO_TEST(tst_DbaDialogActions)
#include "tst_DbaDialogActions.moc"
