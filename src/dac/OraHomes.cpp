#include "dac/OraHomes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

bool DacHasClientLibrary(const QString &folder)
{
    const QDir dir(folder);
    return dir.exists() && !dir.entryList({QStringLiteral("libclntsh.so*")}, QDir::Files).isEmpty();
}

QString DacCleanPath(const QString &path)
{
    return QDir::cleanPath(QDir(path.trimmed()).absolutePath());
}

} // namespace

QStringList TOraHome::LibraryFolders() const
{
    switch (Kind) {
    case hkEmbedded:
        return {};
    case hkInstantClient:
        return {Path, Path + QStringLiteral("/lib")};
    case hkClient:
        return {Path + QStringLiteral("/lib"), Path};
    }
    return {};
}

QString TOraHome::NetworkAdminFolder() const
{
    return Kind == hkEmbedded ? QString() : Path + QStringLiteral("/network/admin");
}

TOraHomeSources TOraHomeSources::FromEnvironment(const QString &instantClientFolder)
{
    TOraHomeSources sources;
    sources.OracleHome = qEnvironmentVariable("ORACLE_HOME");
    sources.OratabFile = QStringLiteral("/etc/oratab");
    sources.InstantClientFolder = instantClientFolder;
    return sources;
}

TOraHomes::TOraHomes()
{
    FHomes.append(TOraHome{QString::fromLatin1(EmbeddedHomeName), QString(), hkEmbedded});
}

TOraHomes &TOraHomes::Instance()
{
    static TOraHomes homes = [] {
        TOraHomes result;
        result.Discover(TOraHomeSources::FromEnvironment());
        return result;
    }();
    return homes;
}

QStringList TOraHomes::ReadOratab(const QString &fileName)
{
    QStringList folders;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return folders;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        QString line = in.readLine();
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0) {
            line.truncate(hash);
        }
        line = line.trimmed();
        const QStringList parts = line.split(u':');
        if (parts.size() < 2 || parts.at(1).trimmed().isEmpty()) {
            continue;
        }
        const QString folder = DacCleanPath(parts.at(1));
        if (!folders.contains(folder)) {
            folders.append(folder);
        }
    }
    return folders;
}

void TOraHomes::Discover(const TOraHomeSources &sources)
{
    FHomes.clear();
    QStringList seen;
    auto addFolder = [&](const QString &folder, const QString &preferredName, TOraHomeKind kind) {
        if (folder.trimmed().isEmpty()) {
            return;
        }
        const QString path = DacCleanPath(folder);
        if (!QFileInfo(path).isDir() || seen.contains(path)) {
            return;
        }
        seen.append(path);
        QString name = preferredName.isEmpty() ? QFileInfo(path).fileName() : preferredName;
        if (name.isEmpty()) {
            name = QStringLiteral("OraHome");
        }
        // Names identify homes in the settings: keep them unique.
        QString unique = name;
        for (int n = 2; FindHome(unique); ++n) {
            unique = QStringLiteral("%1_%2").arg(name).arg(n);
        }
        FHomes.append(TOraHome{unique, path, kind});
    };
    auto kindOf = [](const QString &folder) {
        // A full home keeps the library in lib/; an Instant Client folder holds it directly.
        return !DacHasClientLibrary(folder + QStringLiteral("/lib")) &&
                       DacHasClientLibrary(folder)
                   ? hkInstantClient
                   : hkClient;
    };
    addFolder(sources.OracleHome, QString(), kindOf(DacCleanPath(sources.OracleHome)));
    if (!sources.OratabFile.isEmpty()) {
        for (const QString &folder : ReadOratab(sources.OratabFile)) {
            addFolder(folder, QString(), kindOf(folder));
        }
    }
    addFolder(sources.InstantClientFolder, QString::fromLatin1(InstantClientHomeName),
              hkInstantClient);
    FHomes.append(TOraHome{QString::fromLatin1(EmbeddedHomeName), QString(), hkEmbedded});
}

const TOraHome *TOraHomes::FindHome(const QString &name) const
{
    for (const TOraHome &home : FHomes) {
        if (home.Name.compare(name, Qt::CaseInsensitive) == 0) {
            return &home;
        }
    }
    return nullptr;
}

const TOraHome *TOraHomes::DefaultClientHome() const
{
    for (const TOraHome &home : FHomes) {
        if (home.IsClient()) {
            return &home;
        }
    }
    return nullptr;
}

const TOraHome *TOraHomes::DefaultHome() const
{
    if (const TOraHome *client = DefaultClientHome()) {
        return client;
    }
    return FindHome(QString::fromLatin1(EmbeddedHomeName));
}

const TOraHome &TOraHomes::AddHome(const QString &name, const QString &path, TOraHomeKind kind)
{
    const TOraHome home{name, path.trimmed().isEmpty() ? QString() : DacCleanPath(path), kind};
    for (TOraHome &existing : FHomes) {
        if (existing.Name.compare(name, Qt::CaseInsensitive) == 0) {
            existing = home;
            return existing;
        }
    }
    // Client homes go before the engine, so that the engine stays last.
    qsizetype at = FHomes.size();
    while (at > 0 && FHomes.at(at - 1).Kind == hkEmbedded) {
        --at;
    }
    FHomes.insert(at, home);
    return FHomes.at(at);
}
