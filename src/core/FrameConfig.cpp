#include "core/FrameConfig.h"

#include <QWidget>

#include <memory>

namespace
{

struct TFrameConfigDefaults {
    std::unique_ptr<TGeneralConfig> General =
        TConfigItem::Make<TGeneralConfig>(nullptr, QStringLiteral("General"));
    std::unique_ptr<TInterfaceConfig> Interface =
        TConfigItem::Make<TInterfaceConfig>(nullptr, QStringLiteral("Interface"));
    std::unique_ptr<TOracleConfig> Oracle =
        TConfigItem::Make<TOracleConfig>(nullptr, QStringLiteral("Oracle"));
};

TFrameConfigDefaults &FrameConfigDefaults()
{
    static TFrameConfigDefaults defaults;
    return defaults;
}

std::unique_ptr<TConfigManager> &FrameConfigStoreHolder()
{
    static std::unique_ptr<TConfigManager> store;
    return store;
}

} // namespace

TGeneralConfig *GeneralConfig()
{
    return ConfigManager ? ConfigManager->General() : FrameConfigDefaults().General.get();
}

TInterfaceConfig *InterfaceConfig()
{
    return ConfigManager ? ConfigManager->Interfac() : FrameConfigDefaults().Interface.get();
}

TOracleConfig *OracleConfig()
{
    return ConfigManager ? ConfigManager->Oracle() : FrameConfigDefaults().Oracle.get();
}

QColor ConfigColor(TColor color)
{
    return TColorToQColor(color);
}

void WriteNavigatorSize()
{
    if (!ConfigManager) {
        return;
    }
    TInterfaceConfig *item = ConfigManager->Interfac();
    ConfigManager->Store().WriteDWord(item->Path(), QStringLiteral("MainTreeWidth"),
                                      quint32(item->MainTreeWidth));
    ConfigManager->Store().Sync();
}

void ReadFormPos(QWidget *form)
{
    if (ConfigManager) {
        ConfigManager->ReadFormPos(form);
    }
}

void WriteFormPos(QWidget *form)
{
    if (ConfigManager) {
        ConfigManager->WriteFormPos(form);
    }
}

void CreateConfigStore()
{
    auto &holder = FrameConfigStoreHolder();
    if (ConfigManager == holder.get()) {
        ConfigManager = nullptr;
    }
    holder = std::make_unique<TConfigManager>();
    ConfigManager = holder.get();
}

void FreeConfigStore()
{
    auto &holder = FrameConfigStoreHolder();
    if (ConfigManager == holder.get()) {
        ConfigManager = nullptr;
    }
    holder.reset();
}
