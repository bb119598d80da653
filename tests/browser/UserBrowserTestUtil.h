#pragma once

// The database of the user, role, profile and rollback segment browser tests: a connection of
// SYSTEM, the script generator of the Source pages, and answers to confirmations, message boxes
// and tool dialogs chosen by the test; every text shown is recorded.

#include "DataNavigatorTestUtil.h"

#include "browser/OracleBrowser.h"
#include "core/ConfigManager.h"
#include "core/ConfirmSQL.h"
#include "core/ErrorMessage.h"
#include "core/FrameConfig.h"
#include "core/Seams.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptGenerator.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTreeWidget>

#include <vector>

class TUserBrowserFixture : public TDataFixture
{
public:
    TUserBrowserFixture()
    {
        FSavedGenerator = OracleScriptGenerator;
        OracleScriptGenerator = &Generator;
        // These objects are read from the DBA views, as a DBA's connection does.
        FSavedDBAViews = OracleConfig()->UseDBAViews;
        OracleConfig()->UseDBAViews = true;
        Sys = System();
        OnModal([this](QDialog *Dialog) {
            if (auto *confirm = qobject_cast<TfrmConfirmSQL *>(Dialog)) {
                Shown << confirm->lblMessage->text().trimmed();
                (ConfirmYes ? confirm->btnOk : confirm->btnCancel)->click();
            } else if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                Shown << (box->informativeText().isEmpty() ? box->text()
                                                           : box->text() + QLatin1Char('\n') + box->informativeText());
                box->reject();
            } else if (auto *error = qobject_cast<TfrmErrorMessage *>(Dialog)) {
                Shown << error->lblMessage->text();
                error->reject();
            } else if (OnDialog) {
                Shown << Dialog->windowTitle();
                OnDialog(Dialog);
            } else {
                Shown << Dialog->windowTitle();
                Dialog->reject();
            }
        });
    }
    ~TUserBrowserFixture()
    {
        OracleScriptGenerator = FSavedGenerator;
        OracleConfig()->UseDBAViews = FSavedDBAViews;
    }

    // Fills the frame's list as the object list does; the captions with their images.
    QMap<QString, int> Fill(TfreOracleBrowser &Frame)
    {
        Nodes.clear();
        bool hasImages = false;
        QMap<QString, int> images;
        Frame.FillBrowseList(nullptr, Frame.SchemaName(),
                             [&](TfreBasic *, TNodeItem *, const QString &Caption, int Image, int,
                                 quintptr, bool) {
                                 Nodes.push_back(std::make_unique<TNodeItem>());
                                 Nodes.back()->Data().Caption = Caption;
                                 Nodes.back()->Data().ImageIndex = Image;
                                 images.insert(Caption, Image);
                                 return Nodes.back().get();
                             },
                             hasImages);
        return images;
    }

    // Selects the node of that caption as the object list does.
    void Select(TfreOracleBrowser &Frame, const QString &Caption)
    {
        Fill(Frame);
        for (const auto &node : Nodes) {
            if (node->Data().Caption == Caption) {
                Frame.SetSelectedItem(node->Data());
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no node ") + Caption));
    }

    // A frame of class T on Schema with the list filled and Caption selected on page Page.
    template <class T>
    std::unique_ptr<T> Frame(const QString &Caption, int Page, const QString &Schema = QStringLiteral("SYSTEM"),
                             TConnID Conn = NoConnection)
    {
        auto frame = std::make_unique<T>();
        frame->SetConnID(Conn == NoConnection ? Sys : Conn);
        frame->pcMain->setCurrentIndex(Page);
        frame->OnRefreshList = [this](QObject *, bool KeepSelection) { Refills << KeepSelection; };
        frame->SetSelection(Schema, QString(), 0, QString());
        if (!Caption.isEmpty()) {
            Select(*frame, Caption);
        }
        return frame;
    }

    // The texts of a list, one line per row, columns joined by "|".
    static QStringList Rows(QTreeWidget *List)
    {
        QStringList rows;
        for (int i = 0; i < List->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < List->columnCount(); ++c) {
                cells << List->topLevelItem(i)->text(c);
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Makes the row whose first columns start with Prefix the current, selected one.
    static bool SelectRow(QTreeWidget *List, const QString &Prefix)
    {
        const QStringList rows = Rows(List);
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].startsWith(Prefix)) {
                List->setCurrentItem(List->topLevelItem(i));
                List->topLevelItem(i)->setSelected(true);
                return true;
            }
        }
        return false;
    }

    QString SysValue(const QString &SQL) { return Value(SQL, Sys); }

    TOracleScriptGenerator Generator;
    TConnID Sys = NoConnection;
    bool ConfirmYes = true;
    QStringList Shown;
    QList<bool> Refills;
    std::function<void(QDialog *)> OnDialog;
    std::vector<std::unique_ptr<TNodeItem>> Nodes;

private:
    TScriptGeneratorSeam *FSavedGenerator = nullptr;
    bool FSavedDBAViews = false;
};

// A database of a configured server version, logged in as SYSTEM through its own manager.
class TVersionDatabase
{
public:
    explicit TVersionDatabase(const QString &Version)
    {
        const QString path = Dir.filePath(QStringLiteral("v.db"));
        engine::TEngineSettings settings;
        settings.ServerVersion = Version;
        Database = engine::TDatabase::OpenFile(path, settings);
        Manager = std::make_unique<TOracleManager>();
        Manager->SetWaitWindowDelay(600000);
        FSaved = OracleManager;
        OracleManager = Manager.get();
        SetQueryFactoryConnectionInfo(Manager.get());
        Sys = Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);
    }
    ~TVersionDatabase()
    {
        OracleManager = FSaved;
        SetQueryFactoryConnectionInfo(nullptr);
        Manager.reset();
    }
    void Exec(const QString &SQL) { Manager->ExecQuery(Sys, nullptr, SQL); }
    QString Value(const QString &SQL)
    {
        std::unique_ptr<TBrenvoDataset> ds(Manager->OpenQuery(Sys, nullptr, SQL));
        return ds->IsEmpty() ? QStringLiteral("<no row>") : ds->Fields(0).AsString();
    }

    QTemporaryDir Dir;
    std::shared_ptr<engine::TDatabase> Database;
    std::unique_ptr<TOracleManager> Manager;
    TConnID Sys = NoConnection;

private:
    TOracleManagerSeam *FSaved = nullptr;
};
