#pragma once

// A fresh embedded database per test with a table of every kind the grids show, an Oracle
// manager logged in to it, and a hook that runs code against each modal dialog and closes it.

#include "../oracle/OracleManagerTestUtil.h"

#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "dac/OraDriver.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

class TResultsFixture
{
public:
    TResultsFixture()
    {
        FDb = std::make_unique<TManagerTestDatabase>();
        Manager = std::make_unique<TOracleManager>();
        Manager->SetWaitWindowDelay(600000);
        SetQueryFactoryConnectionInfo(Manager.get());
        ParameterManager = &Registry;
        ConnID = Login();
    }
    ~TResultsFixture()
    {
        TDialogManager::SetModalHook({});
        SetQueryFactoryConnectionInfo(nullptr);
        Manager.reset();
        ParameterManager = nullptr;
    }
    TConnID Login()
    {
        return Manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), FDb->Path());
    }
    void Exec(const QString &SQL, TConnID Conn = NoConnection)
    {
        Manager->ExecQuery(Conn == NoConnection ? ConnID : Conn, nullptr, SQL);
    }
    std::unique_ptr<TBrenvoDataset> Open(const QString &SQL, TConnID Conn = NoConnection)
    {
        return std::unique_ptr<TBrenvoDataset>(
            Manager->OpenQuery(Conn == NoConnection ? ConnID : Conn, nullptr, SQL));
    }
    // The first value of a query, as text.
    QString Value(const QString &SQL, TConnID Conn = NoConnection)
    {
        auto ds = Open(SQL, Conn);
        return ds->IsEmpty() ? QStringLiteral("<no row>") : ds->Fields(0).AsString();
    }
    // Every modal dialog runs Handler once it shows; Handler ends it (or it is rejected).
    static void OnModal(std::function<void(QDialog *)> Handler)
    {
        TDialogManager::SetModalHook([Handler](QDialog *dialog) {
            QTimer::singleShot(0, dialog, [dialog, Handler] {
                Handler(dialog);
                if (dialog->isVisible()) {
                    dialog->reject();
                }
            });
        });
    }

    // The embedded database file the connection logs in to.
    QString DatabasePath() const { return FDb->Path(); }

    std::unique_ptr<TOracleManager> Manager;
    TTestParameterRegistry Registry;
    TConnID ConnID = NoConnection;

private:
    std::unique_ptr<TManagerTestDatabase> FDb;
};

// Opens the cell editor of Cell in View and types Text over its content, without Enter: the
// value is still in the editor only.
inline QLineEdit *TypeIntoCell(QAbstractItemView *View, const QModelIndex &Cell, const QString &Text)
{
    View->setCurrentIndex(Cell);
    View->edit(Cell);
    auto *editor = qobject_cast<QLineEdit *>(View->indexWidget(Cell));
    if (editor) {
        editor->selectAll();
        QTest::keyClicks(editor, Text);
    }
    return editor;
}

// Clicks the tool button of Action (a tool button takes no focus from the cell editor).
inline bool ClickToolButton(QWidget *Frame, QAction *Action)
{
    for (QToolBar *bar : Frame->findChildren<QToolBar *>()) {
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(Action))) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

