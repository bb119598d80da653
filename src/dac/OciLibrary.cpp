#include "dac/OciLibrary.h"

#include "dac/OraError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <dlfcn.h>

#include <algorithm>

using namespace oci;

namespace {

QMutex &OciLibraryMutex()
{
    static QMutex mutex;
    return mutex;
}

// Loaded libraries stay loaded for the life of the process: unloading a client library that has
// created an environment is not safe. The list is never destroyed either, so that the
// environments stay referenced (and unfreed) through the process's exit as well.
QHash<QString, std::shared_ptr<TOciLibrary>> &OciLibraries()
{
    static auto *libraries = new QHash<QString, std::shared_ptr<TOciLibrary>>;
    return *libraries;
}

QString OciFindLibrary(const TOraHome &home, QStringList *searched)
{
    for (const QString &folder : home.LibraryFolders()) {
        searched->append(folder);
        const QDir dir(folder);
        if (!dir.exists()) {
            continue;
        }
        if (QFileInfo(dir.filePath(QStringLiteral("libclntsh.so"))).exists()) {
            return dir.filePath(QStringLiteral("libclntsh.so"));
        }
        // Instant Client ships only the versioned name unless a link was made: take the newest.
        QStringList versions = dir.entryList({QStringLiteral("libclntsh.so.*")}, QDir::Files);
        std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) {
            return QStringView(a).mid(13).toDouble() > QStringView(b).mid(13).toDouble();
        });
        if (!versions.isEmpty()) {
            return dir.filePath(versions.first());
        }
    }
    return QString();
}

template <typename T> bool OciResolve(void *handle, const char *name, T &target, QString *missing)
{
    void *symbol = dlsym(handle, name);
    if (!symbol) {
        if (missing->isEmpty()) {
            *missing = QString::fromLatin1(name);
        }
        return false;
    }
    target = reinterpret_cast<T>(symbol);
    return true;
}

} // namespace

namespace oci {

std::shared_ptr<TOciLibrary> LoadLibrary(const TOraHome &home)
{
    QStringList searched;
    const QString path = OciFindLibrary(home, &searched);
    if (path.isEmpty()) {
        throw EOraError(0, QStringLiteral("No Oracle client library (libclntsh.so) has been found in "
                                          "the Oracle home \"%1\" (searched: %2)")
                               .arg(home.Name, searched.join(QStringLiteral(", "))));
    }
    QMutexLocker lock(&OciLibraryMutex());
    if (auto found = OciLibraries().value(path)) {
        return found;
    }
    // The client's own dependencies sit beside it; load them first so that a folder that is not
    // on the library path still works.
    const QDir folder = QFileInfo(path).absoluteDir();
    for (const QString &dependency :
         folder.entryList({QStringLiteral("libnnz*.so*"), QStringLiteral("libclntshcore.so*")},
                          QDir::Files)) {
        dlopen(QFile::encodeName(folder.filePath(dependency)).constData(), RTLD_NOW | RTLD_GLOBAL);
    }
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *reason = dlerror();
        throw EOraError(0, QStringLiteral("The Oracle client library %1 cannot be loaded: %2")
                               .arg(path, reason ? QString::fromLocal8Bit(reason)
                                                 : QStringLiteral("unknown reason")));
    }
    auto library = std::make_shared<TOciLibrary>();
    library->Path = path;
    TOciApi &api = library->Api;
    QString missing;
    bool ok = true;
    ok &= OciResolve(handle, "OCIEnvNlsCreate", api.OCIEnvNlsCreate, &missing);
    ok &= OciResolve(handle, "OCIHandleAlloc", api.OCIHandleAlloc, &missing);
    ok &= OciResolve(handle, "OCIHandleFree", api.OCIHandleFree, &missing);
    ok &= OciResolve(handle, "OCIDescriptorAlloc", api.OCIDescriptorAlloc, &missing);
    ok &= OciResolve(handle, "OCIDescriptorFree", api.OCIDescriptorFree, &missing);
    ok &= OciResolve(handle, "OCIServerAttach", api.OCIServerAttach, &missing);
    ok &= OciResolve(handle, "OCIServerDetach", api.OCIServerDetach, &missing);
    ok &= OciResolve(handle, "OCISessionBegin", api.OCISessionBegin, &missing);
    ok &= OciResolve(handle, "OCISessionEnd", api.OCISessionEnd, &missing);
    ok &= OciResolve(handle, "OCIStmtPrepare2", api.OCIStmtPrepare2, &missing);
    ok &= OciResolve(handle, "OCIStmtRelease", api.OCIStmtRelease, &missing);
    ok &= OciResolve(handle, "OCIBindByName", api.OCIBindByName, &missing);
    ok &= OciResolve(handle, "OCIDefineByPos", api.OCIDefineByPos, &missing);
    ok &= OciResolve(handle, "OCIStmtExecute", api.OCIStmtExecute, &missing);
    ok &= OciResolve(handle, "OCIStmtFetch2", api.OCIStmtFetch2, &missing);
    ok &= OciResolve(handle, "OCIAttrGet", api.OCIAttrGet, &missing);
    ok &= OciResolve(handle, "OCIAttrSet", api.OCIAttrSet, &missing);
    ok &= OciResolve(handle, "OCIParamGet", api.OCIParamGet, &missing);
    ok &= OciResolve(handle, "OCIErrorGet", api.OCIErrorGet, &missing);
    ok &= OciResolve(handle, "OCITransCommit", api.OCITransCommit, &missing);
    ok &= OciResolve(handle, "OCITransRollback", api.OCITransRollback, &missing);
    ok &= OciResolve(handle, "OCIBreak", api.OCIBreak, &missing);
    ok &= OciResolve(handle, "OCIReset", api.OCIReset, &missing);
    ok &= OciResolve(handle, "OCIServerVersion", api.OCIServerVersion, &missing);
    ok &= OciResolve(handle, "OCILobGetLength2", api.OCILobGetLength2, &missing);
    ok &= OciResolve(handle, "OCILobRead2", api.OCILobRead2, &missing);
    ok &= OciResolve(handle, "OCILobLocatorAssign", api.OCILobLocatorAssign, &missing);
    ok &= OciResolve(handle, "OCIDateTimeGetDate", api.OCIDateTimeGetDate, &missing);
    ok &= OciResolve(handle, "OCIDateTimeGetTime", api.OCIDateTimeGetTime, &missing);
    ok &= OciResolve(handle, "OCIDateTimeGetTimeZoneOffset", api.OCIDateTimeGetTimeZoneOffset,
                     &missing);
    if (!ok) {
        dlclose(handle);
        throw EOraError(0, QStringLiteral("%1 is not a usable Oracle client library: it lacks %2 "
                                          "(Oracle Client 11.2 or later is needed)")
                               .arg(path, missing));
    }
    if (home.Kind == hkClient && qEnvironmentVariableIsEmpty("ORACLE_HOME")) {
        // A full client finds its message files through ORACLE_HOME.
        qputenv("ORACLE_HOME", QFile::encodeName(home.Path));
    }
    const sword rc = api.OCIEnvNlsCreate(&library->Env, OCI_THREADED, nullptr, nullptr, nullptr,
                                         nullptr, 0, nullptr, OCI_CHARSET_AL32UTF8,
                                         OCI_CHARSET_AL32UTF8);
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) {
        QString detail;
        if (library->Env) {
            sb4 code = 0;
            OraText buffer[1024] = {};
            api.OCIErrorGet(library->Env, 1, nullptr, &code, buffer, sizeof buffer, OCI_HTYPE_ENV);
            detail = QString::fromUtf8(reinterpret_cast<const char *>(buffer)).trimmed();
        }
        // The library stays loaded: it may have started threads of its own.
        throw EOraError(0, QStringLiteral("The Oracle client %1 cannot create its environment "
                                          "(check ORACLE_HOME and the client installation)%2")
                               .arg(path, detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
    }
    OciLibraries().insert(path, library);
    return library;
}

} // namespace oci
