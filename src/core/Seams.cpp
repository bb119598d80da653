#include "core/Seams.h"

#include <QApplication>

#include <stdexcept>

std::unique_ptr<TStateJournalSeam> TStateJournalSeam::CreateNull()
{
    return std::make_unique<TStateJournalSeam>();
}

void TDialogManagerSeam::ShowMessage(QWidget *owner, const QString &text)
{
    QMessageBox::information(owner, QApplication::applicationDisplayName(), text);
}

QMessageBox::StandardButton TDialogManagerSeam::Confirm(QWidget *owner, const QString &text,
                                                        QMessageBox::StandardButtons buttons)
{
    return QMessageBox::question(owner, QApplication::applicationDisplayName(), text, buttons);
}

void TDialogManagerSeam::ShowError(QWidget *owner, const QString &text)
{
    QMessageBox::critical(owner, QApplication::applicationDisplayName(), text);
}

std::unique_ptr<TDialogManagerSeam> TDialogManagerSeam::CreateNull()
{
    return std::make_unique<TDialogManagerSeam>();
}

std::unique_ptr<TOracleManagerSeam> TOracleManagerSeam::CreateNull()
{
    return std::make_unique<TOracleManagerSeam>();
}

std::unique_ptr<TCompletionCacheSeam> TCompletionCacheSeam::CreateNull()
{
    return std::make_unique<TCompletionCacheSeam>();
}

std::unique_ptr<TConnectionActionsSeam> TConnectionActionsSeam::CreateNull()
{
    return std::make_unique<TConnectionActionsSeam>();
}

std::unique_ptr<TParameterRegistrySeam> TParameterRegistrySeam::CreateNull()
{
    return std::make_unique<TParameterRegistrySeam>();
}

std::unique_ptr<TMainMenuSeam> TMainMenuSeam::CreateNull()
{
    return std::make_unique<TMainMenuSeam>();
}

std::unique_ptr<TProjectLoaderSeam> TProjectLoaderSeam::CreateNull()
{
    return std::make_unique<TProjectLoaderSeam>();
}

std::unique_ptr<TProjectManagerSeam> TProjectManagerSeam::CreateNull()
{
    return std::make_unique<TProjectManagerSeam>();
}

std::unique_ptr<TQueryFactorySeam> TQueryFactorySeam::CreateNull()
{
    return std::make_unique<TQueryFactorySeam>();
}

std::unique_ptr<TBrowserManagerSeam> TBrowserManagerSeam::CreateNull()
{
    return std::make_unique<TBrowserManagerSeam>();
}

QString TScriptGeneratorSeam::GenerateScript(TConnID, TScriptGeneratorClass, const QString &TypeName,
                                             const QString &Item, const QString &,
                                             const QStringList &)
{
    throw std::runtime_error(QStringLiteral("No DDL generator is available for %1 %2.")
                                 .arg(TypeName, Item)
                                 .toStdString());
}

std::unique_ptr<TScriptGeneratorSeam> TScriptGeneratorSeam::CreateNull()
{
    return std::make_unique<TScriptGeneratorSeam>();
}

std::unique_ptr<THelpManagerSeam> THelpManagerSeam::CreateNull()
{
    return std::make_unique<THelpManagerSeam>();
}

std::unique_ptr<TOracleHelpLookupSeam> TOracleHelpLookupSeam::CreateNull()
{
    return std::make_unique<TOracleHelpLookupSeam>();
}

void TProjectManagerSeam::OpenProject(const QString &FileName)
{
    throw std::runtime_error(
        QStringLiteral("Cannot open \"%1\": projects are not available in this version.")
            .arg(FileName)
            .toStdString());
}

std::unique_ptr<TSoftwareManagerSeam> TSoftwareManagerSeam::CreateNull()
{
    return std::make_unique<TSoftwareManagerSeam>();
}

void TAboutBoxSeam::ShowAboutBox(QWidget *owner)
{
    QMessageBox::about(owner, QApplication::applicationDisplayName(),
                       QApplication::applicationDisplayName() + QStringLiteral("\n") +
                           QApplication::applicationVersion());
}

std::unique_ptr<TAboutBoxSeam> TAboutBoxSeam::CreateNull()
{
    return std::make_unique<TAboutBoxSeam>();
}

namespace
{

// Unit-level single instances live until the program ends; static unique_ptrs free them at
// exit, after the main window is gone.
std::unique_ptr<TDialogManagerSeam> &SeamsDialogManagerHolder()
{
    static std::unique_ptr<TDialogManagerSeam> instance;
    return instance;
}

std::unique_ptr<TCompletionCacheSeam> &SeamsCompletionCacheHolder()
{
    static std::unique_ptr<TCompletionCacheSeam> instance;
    return instance;
}

} // namespace

TDialogManagerSeam *DialogManager()
{
    auto &holder = SeamsDialogManagerHolder();
    if (!holder) {
        holder = TSeam<TDialogManagerSeam>::Create();
    }
    return holder.get();
}

void FreeDialogManager()
{
    SeamsDialogManagerHolder().reset();
}

void FreeCompletionCache()
{
    SeamsCompletionCacheHolder().reset();
}

TCompletionCacheSeam *CompletionCache()
{
    auto &holder = SeamsCompletionCacheHolder();
    if (!holder) {
        holder = TSeam<TCompletionCacheSeam>::Create();
    }
    return holder.get();
}

TStateJournalSeam *dtmBrenvoState = nullptr;
TParameterRegistrySeam *ParameterManager = nullptr;
TOracleManagerSeam *OracleManager = nullptr;
TConnectionActionsSeam *dtmConnections = nullptr;
TProjectLoaderSeam *dtmProjectLoader = nullptr;
TProjectManagerSeam *dtmProjectManager = nullptr;
TQueryFactorySeam *OracleQueryFactorySeam = nullptr;
TBrowserManagerSeam *dtmBrowserManager = nullptr;
TScriptGeneratorSeam *OracleScriptGenerator = nullptr;
THelpManagerSeam *OracleHelpManager = nullptr;
TSoftwareManagerSeam *dtmSoftwareManager = nullptr;
TMainMenuSeam *MainMenuMerger = nullptr;

bool TSettingsDialogSeam::EditSettings(QWidget *owner)
{
    (void)owner;
    return false;
}

std::unique_ptr<TSettingsDialogSeam> TSettingsDialogSeam::CreateNull()
{
    return std::make_unique<TSettingsDialogSeam>();
}
