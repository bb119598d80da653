#pragma once

// Script runs against a fresh embedded database: a logged-in Oracle manager, one executor and
// the typed lines it wrote.

#include "TestRegistry.h"
#include "core/Seams.h"
#include "dac/OraDriver.h"
#include "engine/Engine.h"
#include "language/ScriptExecutor.h"
#include "oracle/OracleManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Answers every question with a fixed button and counts them.
class TScriptTestDialogs : public TDialogManagerSeam
{
public:
    QMessageBox::StandardButton Confirm(QWidget *, const QString &text,
                                        QMessageBox::StandardButtons) override
    {
        ++Asked;
        LastText = text;
        return Answer;
    }
    void ShowMessage(QWidget *, const QString &) override {}
    void ShowError(QWidget *, const QString &) override {}
    static inline QMessageBox::StandardButton Answer = QMessageBox::Ok;
    static inline int Asked = 0;
    static inline QString LastText;
};

struct TScriptLine {
    TScriptOutputType Type;
    QString Text;
};

class TScriptTestSession
{
public:
    TScriptTestSession()
    {
        FPath = FDir.filePath(QStringLiteral("script.db"));
        FDatabase = engine::TDatabase::OpenFile(FPath);
        FManager = std::make_unique<TOracleManager>();
        FManager->SetWaitWindowDelay(600000);
        SetQueryFactoryConnectionInfo(FManager.get());
        TSeam<TDialogManagerSeam>::SetFactory(
            [] { return std::make_unique<TScriptTestDialogs>(); });
        FreeDialogManager();
        TScriptTestDialogs::Asked = 0;
        TScriptTestDialogs::Answer = QMessageBox::Ok;
        ConnID = FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), FPath);
        Executor.SetBaseFolder(FDir.path());
    }
    ~TScriptTestSession()
    {
        SetQueryFactoryConnectionInfo(nullptr);
        FManager.reset();
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
    }


    TOracleManager &Manager() { return *FManager; }
    QString DatabasePath() const { return FPath; }
    QString Folder() const { return FDir.path(); }

    TScriptOutputProc Collector()
    {
        return [this](const QString &Line, TScriptOutputType Type) { Output.append({Type, Line}); };
    }

    // Runs Text (lines split at LF) as an editor's script.
    bool Run(const QString &Text, const TDefineValueProc &Define = TDefineValueProc())
    {
        return Run(Executor, Text, Define);
    }
    bool Run(TOracleScriptExecutor &E, const QString &Text,
             const TDefineValueProc &Define = TDefineValueProc())
    {
        Output.clear();
        return E.Execute(ConnID, Text.split(u'\n'), Collector(), QString(), Define);
    }
    bool RunFile(const QString &Path)
    {
        Output.clear();
        QFile f(Path);
        if (!f.open(QIODevice::ReadOnly)) {
            return false;
        }
        QStringList lines = ReadScriptFileText(f.readAll()).split(u'\n');
        for (QString &l : lines) {
            if (l.endsWith(u'\r')) {
                l.chop(1);
            }
        }
        return Executor.Execute(ConnID, lines, Collector(), Path);
    }

    QStringList Lines(TScriptOutputType Type) const
    {
        QStringList result;
        for (const TScriptLine &l : Output) {
            if (l.Type == Type) {
                result << l.Text;
            }
        }
        return result;
    }
    QStringList NonEmpty(TScriptOutputType Type) const
    {
        QStringList result = Lines(Type);
        result.removeAll(QString());
        return result;
    }
    QString AllText() const
    {
        QStringList all;
        for (const TScriptLine &l : Output) {
            all << l.Text;
        }
        return all.join(u'\n');
    }
    QString Value(const QString &SQL)
    {
        std::unique_ptr<TBrenvoDataset> ds(FManager->OpenQuery(ConnID, nullptr, SQL));
        return ds->Eof() ? QString() : ds->Fields(0).AsString();
    }
    void WriteFile(const QString &Name, const QByteArray &Content)
    {
        const QString path = FDir.filePath(Name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Content);
    }

    TConnID ConnID = NoConnection;
    TOracleScriptExecutor Executor;
    QList<TScriptLine> Output;

private:
    QTemporaryDir FDir;
    QString FPath;
    std::shared_ptr<engine::TDatabase> FDatabase;
    std::unique_ptr<TOracleManager> FManager;
};

inline QString ScriptDataDir()
{
    return TestDataPath(QStringLiteral("/scripts"));
}
