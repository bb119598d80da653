#include "workspace/OracleHelpBrowser.h"

#include "core/LibraryModules.h"

#include <QCoreApplication>

#include <unistd.h>

namespace
{

// Qt WebEngine needs the application's graphics contexts shared from the application object's
// creation on, and its module is loaded later: the attribute is set when this library loads,
// before any application object exists, in the program and in every process that may open the
// documentation window.
const bool HelpBrowserContextsShared = [] {
    if (QCoreApplication::instance() == nullptr) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    return true;
}();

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
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        // Qt WebEngine would fail on its first page without a shared context.
        throw EHelpBrowserError("The documentation browser cannot start: the application was "
                                "created without shared graphics contexts");
    }
    using TCreate = THelpBrowser *(*)(QWidget *);
    static TCreate create = nullptr;
    if (create == nullptr) {
        QString error;
        create = reinterpret_cast<TCreate>(
            ResolveModuleSymbol(QStringLiteral("libbrenvo_helpbrowser.so"), "BrenvoCreateWebEngineHelpBrowser", &error));
        if (create == nullptr) {
            throw EHelpBrowserError(
                QStringLiteral("The documentation browser cannot be loaded: %1").arg(error).toStdString());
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
