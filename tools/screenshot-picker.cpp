// Takes the tables picker screenshot under a bare X server (see screenshot-picker.sh): a SQL
// editor with a query whose FROM tables were pasted from the picker and whose join conditions
// the picker added after WHERE, and the picker beside it on the Columns page of the last table.
// Writes tables-picker-join.png into the folder named by its argument.

#include "browser/PickerTableFrames.h"
#include "editors/EditorSettings.h"
#include "editors/ParameterManager.h"
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"
#include "editors/TablesColumnsPicker.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "scripting/ScriptGenerator.h"

#include "../tests/editors/DialogScript.h"
#include "ScreenshotUtil.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QScreen>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    engine::TDatabase::OpenFile(path);
    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    OracleManager = manager.get();
    SetQueryFactoryConnectionInfo(manager.get());
    TParameterManager parameters;
    ParameterManager = &parameters;
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID demo =
        manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    for (const char *sql :
         {"create table customers (id number(8) constraint customers_pk primary key, "
          "name varchar2(60) not null, country varchar2(2) default 'PT')",
          "create table orders (id number(10) constraint orders_pk primary key, "
          "customer_id number(8) not null constraint orders_customer_fk references customers, "
          "ordered date default sysdate not null, status varchar2(1) default 'N', "
          "total number(12,2))",
          "create table order_lines (order_id number(10) references orders, line_no number(3), "
          "item varchar2(30), amount number(10,2), primary key (order_id, line_no))"}) {
        manager->ExecQuery(demo, nullptr, QString::fromUtf8(sql));
    }
    RegisterColumnPicker();
    RegisterPickerFrames();
    TSQLEditorConfig *config = StandardEditorConfig()->SQLEditor.get();
    config->InsertTableAlias = true;
    config->InsertTablePrefix = true;
    config->SmartInsert = true;

    bool saved = false;
    {
        TfrePanelSQLEditor window(nullptr, nullptr);
        window.setWindowTitle(QStringLiteral("SQL editor"));
        window.resize(440, 520);
        window.move(10, 20);
        window.show();
        window.SetConnection(demo);
        Settle();
        QsciScintilla *editor = window.CurrentSQLEdit()->Editor();
        editor->setText(QStringLiteral("select *\n  from \n where o.status = 'N'"));
        editor->setCursorPosition(1, 7);
        TfrmColumnDialog *picker =
            TfrmColumnDialog::ShowForEditor(window.CurrentSQLEdit(), demo, QString());
        picker->TableShortcutList() = QStringList{QStringLiteral("CUSTOMERS=C"),
                                                  QStringLiteral("ORDERS=O"),
                                                  QStringLiteral("ORDER_LINES=L")};
        picker->resize(700, 520);
        picker->move(465, 20);
        Settle();
        QAbstractItemView *list = picker->vstMain;
        QItemSelectionModel *selection = list->selectionModel();
        const QStringList wanted{QStringLiteral("CUSTOMERS"), QStringLiteral("ORDERS"),
                                 QStringLiteral("ORDER_LINES")};
        QModelIndex last;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (wanted.contains(index.data().toString())) {
                selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                last = index;
            }
        }
        selection->setCurrentIndex(last, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        picker->activateWindow();
        list->setFocus();
        Settle();
        {
            TDialogScript script;
            script.Answer(QMessageBox::Yes);
            picker->findChild<QAction *>(QStringLiteral("acPasteNow"))->trigger();
        }
        picker->Frames()->ShowColumnsPage();
        Settle();
        const QRect area = window.frameGeometry().united(picker->frameGeometry()).adjusted(-10, -10, 10, 10);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
            0, std::max(0, area.x()), std::max(0, area.y()), area.width(), area.height());
        saved = shot.save(QDir(out).filePath(QStringLiteral("tables-picker-join.png")));
        std::printf("%s\n", qPrintable(editor->text()));
        delete picker;
    }
    OracleScriptGenerator = nullptr;
    ParameterManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    OracleManager = nullptr;
    return saved ? 0 : 1;
}
