// Takes the code completion screenshots under a bare X server (see screenshot-completion.sh):
// the "Auto complete" dialog over an SQL editor, and the pop-up with EMP's column list at the
// caret of a connected code frame. Writes the PNG files into the folder named by its argument.

#include "editors/AutoCompleteDialog.h"
#include "editors/SqlEditFrame.h"
#include "engine/Engine.h"
#include "language/CodeCompletion.h"
#include "language/CompletionProposal.h"
#include "language/ConnectedCodeEditor.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include "ScreenshotUtil.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace
{

bool Shoot(const QRect &Area, const QString &File)
{
    Settle();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, Area.x(), Area.y(), Area.width(),
                                                                      Area.height());
    return shot.save(File);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    auto database = engine::TDatabase::OpenFile(path);

    // The Auto complete dialog over an SQL editor with the templates that come with the program.
    QMainWindow editorWindow;
    editorWindow.setWindowTitle(QStringLiteral("SQL editor"));
    auto *sql = new TfreSQLEdit(&editorWindow);
    editorWindow.setCentralWidget(sql);
    editorWindow.setGeometry(20, 20, 900, 560);
    editorWindow.show();
    if (auto *memo = sql->findChild<QsciScintilla *>(QStringLiteral("seEditor"))) {
        memo->setText(QStringLiteral("select e.ename, d.dname\n  from emp e\n  join dept d on d.deptno = e.deptno\n\n"));
        memo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    }
    TAutoCompleteTemplates templates;
    templates.LoadFromFile(QStringLiteral("sql.dci"));
    TfrmAutoComplete dialog(&editorWindow);
    dialog.SetCompletion(&templates.Templates());
    dialog.move(140, 120);
    dialog.show();
    dialog.lbItems->setCurrentRow(4);
    const bool first = Shoot(QRect(0, 0, 960, 620), out + QStringLiteral("/auto-complete-dialog.png"));
    dialog.hide();
    editorWindow.hide();

    // The column list of EMP at the caret of a connected code frame.
    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(manager.get());
    const TConnID demo = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    QWidget frameWindow;
    frameWindow.setWindowTitle(QStringLiteral("Code frame"));
    frameWindow.setGeometry(20, 20, 760, 420);
    auto *frame = new TfreConnectedCodeEditor(&frameWindow);
    frame->setGeometry(0, 0, 760, 420);
    frameWindow.show();
    frame->SetConnection(demo);
    QsciScintilla *memo = frame->CodeEditor();
    memo->setText(QStringLiteral("select e.\n  from emp e\n where e.deptno = 10"));
    memo->setCursorPosition(0, 9);
    memo->setFocus();
    QStringList items;
    QStringList inserts;
    TCompletionProposal *popup = frame->Proposal();
    popup->Layout().Font = memo->font();
    BuildProposalList(popup->Layout(), frame->Styler(), demo, ptColumn, QStringLiteral("EMP"), QString(), QString(),
                      QString(), items, inserts, nullptr);
    popup->SetItems(items, inserts);
    popup->Execute(9);
    const bool second = Shoot(QRect(0, 0, 800, 480), out + QStringLiteral("/completion-popup-columns.png"));
    popup->Cancel();
    frameWindow.hide();
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    return first && second ? 0 : 1;
}
