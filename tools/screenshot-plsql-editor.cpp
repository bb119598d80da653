// Takes the PL/SQL editor screenshot under a bare X server (see screenshot-plsql-editor.sh): a
// PL/SQL editor window with a package specification and its body beside the outline, after a
// compile that failed, its error list below. Writes the PNG file into the folder named by its
// argument.

#include "editors/EditorSettings.h"
#include "editors/ParameterManager.h"
#include "editors/PlsqlEditFrame.h"
#include "editors/PlsqlEditorWindow.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include "ScreenshotUtil.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace
{

const char *const Source =
    "CREATE OR REPLACE PACKAGE payroll IS\n"
    "  c_bonus_rate CONSTANT NUMBER := 0.1;\n"
    "  FUNCTION bonus(p_empno NUMBER) RETURN NUMBER;\n"
    "  PROCEDURE raise_salary(p_empno NUMBER, p_percent NUMBER);\n"
    "END payroll;\n"
    "/\n"
    "\n"
    "CREATE OR REPLACE PACKAGE BODY payroll IS\n"
    "\n"
    "  FUNCTION bonus(p_empno NUMBER) RETURN NUMBER IS\n"
    "    v_sal emp.sal%TYPE;\n"
    "  BEGIN\n"
    "    SELECT sal INTO v_sal FROM emp WHERE empno = p_empno;\n"
    "    RETURN v_sal * c_bonus_rate;\n"
    "  END bonus;\n"
    "\n"
    "  PROCEDURE raise_salary(p_empno NUMBER, p_percent NUMBER) IS\n"
    "  BEGIN\n"
    "    UPDATE emp\n"
    "       SET sal = sal * (1 + p_percent / 100)\n"
    "     WHERE empno = p_empno;\n"
    "    v_count := SQL%ROWCOUNT;\n"
    "    log_change(p_empno);\n"
    "  END raise_salary;\n"
    "\n"
    "END payroll;\n"
    "/\n";

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    auto database = engine::TDatabase::OpenFile(path);

    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(manager.get());
    TParameterManager params;
    ParameterManager = &params;
    StandardEditorConfig()->PLSQLEditor->ScriptShowExecuteMessage = false;
    StandardEditorConfig()->PLSQLEditor->ShowElementLineNrs = true;
    const TConnID demo = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);

    bool shot = false;
    {
        TfrePanelPLSQLEditor window(nullptr, nullptr);
        window.setWindowTitle(QStringLiteral("PL/SQL editor - payroll.sql"));
        window.setGeometry(20, 20, 1160, 720);
        window.SetConnection(demo);
        window.show();
        TfrePLSQLEdit *frame = window.CurrentPLSQLEdit();
        frame->Editor()->setText(QString::fromLatin1(Source));
        frame->Editor()->setCursorPosition(9, 0);
        frame->ParseSource();
        if (auto *tree = frame->findChild<QTreeView *>(QStringLiteral("vstNavigator"))) {
            tree->expandAll();
        }
        Settle();
        frame->CompileSource(false);
        if (auto *tree = frame->findChild<QTreeView *>(QStringLiteral("vstNavigator"))) {
            tree->expandAll();
        }
        Settle();
        const QPixmap image = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1200, 780);
        shot = image.save(out + QStringLiteral("/plsql-editor-compile-errors.png"));
    }
    ParameterManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    return shot ? 0 : 1;
}
