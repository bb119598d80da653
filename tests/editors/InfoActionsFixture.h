#pragma once

// The Oracle information, log miner and local Oracle configuration windows in the program: the
// window action fixture with the window opened through its tool, the SQL editors' user allowed to
// read the dictionary, and for the local configuration a client home with both network files.

#include "WindowActionsFixture.h"

#include "browser/LocalOracleInfoWindow.h"
#include "browser/LogMinerWindow.h"
#include "browser/OracleInfoWindow.h"
#include "dac/OraHomes.h"
#include "results/ResultGrid.h"
#include "scripting/ScriptGenerator.h"

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

// One client home with a tnsnames.ora and a sqlnet.ora, as TOraHomes lists it while it lives.
class TInfoActionHome
{
public:
    TInfoActionHome()
    {
        const QString admin = FDir.filePath(QStringLiteral("client/network/admin"));
        QDir().mkpath(admin);
        for (const auto &[name, text] :
             {std::pair{"tnsnames.ora", "ORCL =\n  (DESCRIPTION = (ADDRESS = (HOST = db)))\n"},
              std::pair{"sqlnet.ora", "NAMES.DIRECTORY_PATH = (TNSNAMES)\n"}}) {
            QFile file(admin + u'/' + QString::fromLatin1(name));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(text);
            }
        }
    }
    // Lists the home (and no TNS_ADMIN folder) while a window reads the homes; the logins of the
    // fixture must not see it, since it holds no client library.
    void Install()
    {
        FSavedTnsAdmin = qgetenv("TNS_ADMIN");
        qunsetenv("TNS_ADMIN");
        TOraHomeSources sources;
        sources.OracleHome = FDir.filePath(QStringLiteral("client"));
        TOraHomes::Instance().Discover(sources);
    }
    void Restore()
    {
        if (!FSavedTnsAdmin.isNull()) {
            qputenv("TNS_ADMIN", FSavedTnsAdmin);
        }
        TOraHomes::Instance().Discover(TOraHomeSources::FromEnvironment());
    }

private:
    QTemporaryDir FDir;
    QByteArray FSavedTnsAdmin;
};

inline QByteArray InfoActionFileText(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the tool's window (by its descriptor's name) in front of the SQL editors, with probes of
// what it shows.
inline QPointer<TfreBasicModulePanel> OpenInfoWindow(TActionsFixture &f, TInfoActionHome &Home,
                                                    const char *Module)
{
    RegisterOracleInfoPanel();
    RegisterLogMinerPanel();
    RegisterLocalOracleInfoPanel();
    RegisterScriptGenerator(); // the Source page's creation script, as at start-up
    const TConnID system = f.Manager->CreateConnection(
        QStringLiteral("system"), QStringLiteral("manager"), f.Db.Path());
    f.Manager->ExecQuery(system, nullptr, QStringLiteral("grant select any dictionary to demo"));
    // What a user of the log miner holds: the packages and mining itself.
    f.Manager->ExecQuery(system, nullptr,
                         QStringLiteral("grant execute_catalog_role, logmining to demo"));
    f.Manager->EndConnection(system);
    TBrenvoModule *module = ModuleManager()->FindModuleByName(QString::fromLatin1(Module));
    if (!module) {
        return nullptr;
    }
    Home.Install();
    module->OpenModule(f.ConnID);
    Home.Restore();
    QPointer<TfreBasicModulePanel> panel = ModulePanelManager->ActivePanel();
    f.ExtraProbes = [panel](QMap<QString, QVariant> &v) {
        if (auto *info = qobject_cast<TfrePanelOracleInfo *>(panel.data())) {
            v[QStringLiteral("page")] = info->pclMain->currentIndex();
            v[QStringLiteral("health rows")] = info->lvwHealth->topLevelItemCount();
        }
        if (auto *miner = qobject_cast<TfrePanelLogMiner *>(panel.data())) {
            v[QStringLiteral("log files")] = miner->lvwLogFiles->topLevelItemCount();
            v[QStringLiteral("miner started")] = miner->Started();
            v[QStringLiteral("miner page")] = miner->pclMain->currentIndex();
            v[QStringLiteral("mined rows")] =
                miner->grdMiner->Dataset() ? miner->grdMiner->Model()->rowCount() : -1;
        }
        if (auto *local = qobject_cast<TfrePanelLocalOracleInfo *>(panel.data())) {
            v[QStringLiteral("tab")] = local->pclMain->currentIndex();
            if (TfreLocalOracleInfoEdit *editor = local->CurrentEditor()) {
                v[QStringLiteral("file text")] =
                    QString::fromUtf8(InfoActionFileText(editor->FileName()));
                v[QStringLiteral("editor text")] = editor->Editor()->text();
                v[QStringLiteral("editor selection")] = EditorSelectedText(editor->Editor());
                v[QStringLiteral("editor modified")] = editor->Editor()->isModified();
            }
        }
    };
    QTest::qWait(20);
    return panel;
}

// The log miner's buttons as actions a user reaches, each clicking its button: the window does
// its work through buttons.
inline QList<QAction *> InfoButtonActions(QWidget *Panel)
{
    QList<QAction *> actions;
    for (QPushButton *button : Panel->findChildren<QPushButton *>()) {
        if (button->objectName().isEmpty()) {
            continue;
        }
        auto *action = new QAction(button->text(), Panel);
        action->setObjectName(button->objectName());
        action->setEnabled(button->isEnabled());
        QObject::connect(action, &QAction::triggered, button, &QPushButton::click);
        actions.append(action);
    }
    return actions;
}

inline QList<QAction *> InfoWindowActions(QWidget *Panel)
{
    return qobject_cast<TfrePanelLogMiner *>(Panel) ? InfoButtonActions(Panel) : WindowActions(Panel);
}

// The rows of the enabled actions a user reaches in the window, but those in Waiting.
inline void InfoActionRows(const char *Module, const QStringList &Waiting = {})
{
    QTest::addColumn<QString>("action");
    TActionsFixture f;
    TInfoActionHome home;
    QPointer<TfreBasicModulePanel> panel = OpenInfoWindow(f, home, Module);
    QVERIFY(panel);
    for (const QString &key : EnabledActionKeys(InfoWindowActions(panel), Waiting)) {
        QTest::newRow(qPrintable(key)) << key;
    }
}

inline void CheckInfoActionRow(const char *Module, const QList<TActionCase> &Cases)
{
    QFETCH(QString, action);
    TActionsFixture f;
    TInfoActionHome home;
    QPointer<TfreBasicModulePanel> panel = OpenInfoWindow(f, home, Module);
    QVERIFY(panel);
    const TActionCase *expected = FindActionCase(Cases, action);
    if (expected == nullptr) {
        QFAIL(qPrintable(
            QStringLiteral("%1 is enabled but the table does not say what it does").arg(action)));
    }
    if (expected->Setup) {
        expected->Setup(f);
        QTest::qWait(20);
    }
    QAction *target = FindActionByKey(InfoWindowActions(panel), action);
    CHECK_ACTION_ROW(CheckActionEffects(f, target, expected->Effects));
}
