#pragma once

// The results fixture with the program's Oracle manager and a fresh browser settings store, for
// the table-data navigator and its dialogs.

#include "../results/ResultsTestUtil.h"

#include "browser/BrowserManager.h"
#include "core/XMLSettingsLoader.h"

#include <QApplication>
#include <QFile>

class TDataFixture : public TResultsFixture
{
public:
    TDataFixture()
    {
        FSavedManager = OracleManager;
        OracleManager = Manager.get();
        RemoveSettingsFiles();
        Browser = std::make_unique<TdtmBrowserManager>();
    }
    ~TDataFixture()
    {
        Browser.reset();
        RemoveSettingsFiles();
        OracleManager = FSavedManager;
    }
    static void RemoveSettingsFiles()
    {
        const QString file =
            GetSettingsFileName(QString::fromLatin1(TdtmBrowserManager::FileName), true);
        QFile::remove(file);
        for (int i = 0; i < 10; ++i) {
            QFile::remove(file + QStringLiteral(".~") + QString::number(i));
        }
    }
    // A connection of SYSTEM, which may make objects in other schemas.
    TConnID System()
    {
        return Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"),
                                         DatabasePath());
    }
    // Runs Handler on the first top-level window of type T that shows modally, then closes it.
    template <class T> static void OnTopLevel(std::function<void(T *)> Handler)
    {
        QTimer::singleShot(0, [Handler] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *window = qobject_cast<T *>(w); window && window->isVisible()) {
                    Handler(window);
                    if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible()) {
                        dialog->reject();
                    }
                    return;
                }
            }
            // Not up yet: look again.
            OnTopLevel<T>(Handler);
        });
    }

    std::unique_ptr<TdtmBrowserManager> Browser;

private:
    TOracleManagerSeam *FSavedManager = nullptr;
};
