#pragma once

#include "core/ConfigManager.h"
#include "core/ConfigStore.h"
#include "platform/TypedSettings.h"
#include "platform/PasswordCrypt.h"
#include "workspace/ProjectManager.h"

#include <QDialog>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// Answers the project manager's questions as a test sets them, and records what was asked.
class TTestProjectQuestions : public TProjectQuestions
{
public:
    QList<QMessageBox::StandardButton> SaveAnswers; // taken in turn; Cancel once they run out
    std::optional<QString> Description;
    QString SaveFileName;
    QString OpenFileName;
    QStringList AddFiles;
    std::function<bool(QDialog &)> Dialog; // none: Cancel
    QStringList Asked;
    QStringList Errors;

    QMessageBox::StandardButton ConfirmSave(const QString &Text) override
    {
        Asked << Text;
        return SaveAnswers.isEmpty() ? QMessageBox::Cancel : SaveAnswers.takeFirst();
    }
    std::optional<QString> AskDescription() override
    {
        Asked << QStringLiteral("description");
        return Description;
    }
    QString AskSaveFileName(const QString &) override
    {
        Asked << QStringLiteral("save as");
        return SaveFileName;
    }
    QString AskOpenFileName(const QString &) override { return OpenFileName; }
    QStringList AskAddFiles(const QString &) override { return AddFiles; }
    bool RunDialog(QDialog &Dialog_) override { return Dialog && Dialog(Dialog_); }
    void ShowError(const QString &Text) override { Errors << Text; }
};

// A temporary home with its own settings store, password key and configuration.
class TProjectTestHome
{
public:
    TProjectTestHome()
    {
        FHome = qgetenv("HOME");
        qputenv("HOME", FDir.path().toUtf8());
        QSettings::setPath(BrenvoSettingsFormat(), QSettings::UserScope, FDir.path());
        TPasswordKeyStore::Instance().SetKeyFolder(FDir.path());
        FConfig = std::make_unique<TConfigManager>();
        ConfigManager = FConfig.get();
        ConfigManager->Projects()->AutoSave = false;
    }
    ~TProjectTestHome()
    {
        ConfigManager = nullptr;
        FConfig.reset();
        TPasswordKeyStore::Instance().SetKeyFolder(QString());
        qputenv("HOME", FHome);
    }

    QString Path(const QString &name) const { return FDir.filePath(name); }

private:
    QTemporaryDir FDir;
    QByteArray FHome;
    std::unique_ptr<TConfigManager> FConfig;
};
