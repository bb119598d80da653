#include "workspace/OracleHelpMgr.h"

#include "core/XMLSettingsLoader.h"
#include "editors/EditorServices.h"
#include "oracle/OracleManager.h"
#include "workspace/OracleHelpFiles.h"
#include "workspace/OracleHelpModel.h"
#include "workspace/OracleHelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

TOracleHelpManager *&InstalledManager()
{
    static TOracleHelpManager *manager = nullptr;
    return manager;
}

class TOracleHelpLookup : public TOracleHelpLookupSeam
{
public:
    void LookupErrorCode(QWidget *MainWindow, const QString &Code) override
    {
        ShowOracleHelpForError(MainWindow, Code);
    }
};

class TOracleKeywordHelp : public TKeywordHelpSeam
{
public:
    void ShowKeywordHelp(QWidget *Owner, const QString &Keyword) override
    {
        ShowOracleHelpForKeyword(Owner ? Owner->window() : nullptr, Keyword);
    }
};

} // namespace

TOracleHelpManager::TOracleHelpManager(TServerVersionSource ServerVersionOf)
    : FServerVersionOf(std::move(ServerVersionOf))
{
    if (!FServerVersionOf) {
        FServerVersionOf = [](TConnID ConnID) {
            TOracleManager *manager = TOracleManager::Instance();
            return manager ? manager->GetConnServerVersion(ConnID) : QString();
        };
    }
    InstalledManager() = this;
}

TOracleHelpManager::~TOracleHelpManager()
{
    Clear();
    if (InstalledManager() == this) {
        InstalledManager() = nullptr;
    }
}

void TOracleHelpManager::ShowOracleHelp(QWidget *MainWindow)
{
    ShowOracleHelpHome(MainWindow);
}

void TOracleHelpManager::Clear()
{
    std::unique_ptr<TOracleHelpVersionList> old = std::move(FOracleHelpVersions);
}

namespace
{
QString &CatalogueOverride()
{
    static QString name;
    return name;
}
} // namespace

void TOracleHelpManager::SetDefaultCatalogueFileName(const QString &FileName)
{
    CatalogueOverride() = FileName;
}

QString TOracleHelpManager::DefaultCatalogueFileName()
{
    if (!CatalogueOverride().isEmpty()) {
        return CatalogueOverride();
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = QDir(dir).filePath(QLatin1String(OracleHelpCatalogueName));
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    const QString shared = QDir(dir).filePath(QStringLiteral("../share/brenvo/") +
                                              QLatin1String(OracleHelpCatalogueName));
    return QFileInfo::exists(shared) ? QDir::cleanPath(shared) : beside;
}

QString TOracleHelpManager::DefaultSettingsFileName(bool ForWrite)
{
    return GetSettingsFileName(QLatin1String(OracleHelpSettingsName), ForWrite);
}

void TOracleHelpManager::LoadOracleHelpVersions(const QString &FileName)
{
    Clear();
    const QString name =
        FileName.trimmed().isEmpty() ? DefaultCatalogueFileName() : FileName.trimmed();
    TdtmOracleHelpLoader loader;
    FOracleHelpVersions = loader.LoadFromFile(name);
}

void TOracleHelpManager::LoadOracleHelpSettings(const QString &FileName)
{
    if (!FOracleHelpVersions) {
        return;
    }
    const QString name =
        FileName.trimmed().isEmpty() ? DefaultSettingsFileName(false) : FileName.trimmed();
    TdtmOracleHelpSettingsLoader loader;
    loader.LoadFromFile(name, *FOracleHelpVersions);
}

void TOracleHelpManager::SaveOracleHelpSettings(const QString &FileName)
{
    if (!FOracleHelpVersions) {
        return;
    }
    const QString name =
        FileName.trimmed().isEmpty() ? DefaultSettingsFileName(true) : FileName.trimmed();
    TdtmOracleHelpSettingsLoader loader;
    loader.SaveToFile(name, *FOracleHelpVersions);
}

TOracleHelpVersion *TOracleHelpManager::FindOracleHelpVersion(const QString &S) const
{
    return FOracleHelpVersions ? FOracleHelpVersions->FindVersion(S) : nullptr;
}

TOracleHelpVersion *TOracleHelpManager::GetOracleHelpDefaultVersion() const
{
    return FOracleHelpVersions ? FOracleHelpVersions->GetDefaultVersion() : nullptr;
}

TOracleHelpVersion *TOracleHelpManager::GetOracleHelpVersion(int Index) const
{
    return FOracleHelpVersions ? FOracleHelpVersions->GetVersion(Index) : nullptr;
}

QString TOracleHelpManager::GetVersion(int Index) const
{
    return FOracleHelpVersions ? FOracleHelpVersions->GetName(Index) : QString();
}

int TOracleHelpManager::Count() const
{
    return FOracleHelpVersions ? FOracleHelpVersions->Count() : 0;
}

void TOracleHelpManager::SetConnId(TConnID Value)
{
    if (Value != FConnId && Value >= -1) {
        if (Value == -1) {
            FOracleServerVersion.clear();
        } else {
            QString text = OracleHelpTrim(FServerVersionOf(Value));
            const qsizetype blank = text.lastIndexOf(u' ');
            if (blank >= 0) {
                text = OracleHelpTrim(text.mid(blank + 1));
            }
            FOracleServerVersion = text;
        }
    }
    FConnId = Value;
}

TOracleHelpManager *OracleHelpMgr()
{
    // Without the main window's manager (a window opened on its own) one of the unit serves.
    static std::unique_ptr<TOracleHelpManager> spare;
    if (InstalledManager() == nullptr) {
        spare = std::make_unique<TOracleHelpManager>();
    }
    return InstalledManager();
}

void RegisterOracleHelp()
{
    TSeam<THelpManagerSeam>::SetFactory([] { return std::make_unique<TOracleHelpManager>(); });
    TSeam<TOracleHelpLookupSeam>::SetFactory([] { return std::make_unique<TOracleHelpLookup>(); });
    TSeam<TKeywordHelpSeam>::SetFactory([] { return std::make_unique<TOracleKeywordHelp>(); });
    FreeEditorServices();
}
