#include "workspace/OracleHelpBrowser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>
#include <unistd.h>

namespace
{

THelpBrowserFactory &HelpBrowserFactoryHolder()
{
    static THelpBrowserFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<THelpBrowser> CreateHelpBrowser(QWidget *Parent)
{
    if (HelpBrowserFactoryHolder()) {
        return HelpBrowserFactoryHolder()(Parent);
    }
    if (HelpBrowserWithoutSandbox()) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    using TCreate = THelpBrowser *(*)(QWidget *);
    static TCreate create = nullptr;
    if (create == nullptr) {
        // The module stands beside this library.
        Dl_info info{};
        const QString folder = ::dladdr(reinterpret_cast<void *>(&CreateHelpBrowser), &info) != 0 &&
                                       info.dli_fname != nullptr
                                   ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath()
                                   : QCoreApplication::applicationDirPath();
        QLibrary module(folder + QStringLiteral("/libbrenvo_helpbrowser.so"));
        create = reinterpret_cast<TCreate>(module.resolve("BrenvoCreateWebEngineHelpBrowser"));
        if (create == nullptr) {
            throw EHelpBrowserError(
                QStringLiteral("The documentation browser cannot be loaded: %1")
                    .arg(module.errorString())
                    .toStdString());
        }
    }
    return std::unique_ptr<THelpBrowser>(create(Parent));
}

void SetHelpBrowserFactory(THelpBrowserFactory Factory_)
{
    HelpBrowserFactoryHolder() = std::move(Factory_);
}

bool HelpBrowserWithoutSandbox()
{
    return ::geteuid() == 0 || qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") == 1;
}
