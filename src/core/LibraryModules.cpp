#include "core/LibraryModules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

void *ResolveModuleSymbol(const QString &File, const char *Symbol, QString *Error)
{
    // The modules stand beside this library.
    Dl_info info{};
    const QString folder = ::dladdr(reinterpret_cast<void *>(&ResolveModuleSymbol), &info) != 0 && info.dli_fname != nullptr
                               ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath()
                               : QCoreApplication::applicationDirPath();
    QLibrary module(folder + QLatin1Char('/') + File);
    void *symbol = reinterpret_cast<void *>(module.resolve(Symbol));
    if (symbol == nullptr && Error != nullptr) {
        *Error = module.errorString();
    }
    return symbol;
}
