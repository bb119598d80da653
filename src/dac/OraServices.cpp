#include "dac/OraServices.h"

#include "dac/OraDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int TnsMaxIncludeDepth = 16;
constexpr qint64 TnsMaxFileSize = 16 * 1024 * 1024;

QString TnsStripComment(const QString &line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'#' && !quoted) {
            return line.left(i);
        }
    }
    return line;
}

// True when the text is one parenthesised group (plus blanks), with quotes respected.
bool TnsIsBalancedGroup(const QString &value)
{
    const QString text = value.trimmed();
    if (!text.startsWith(u'(') || !text.endsWith(u')')) {
        return false;
    }
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0) {
                return false;
            }
            if (depth == 0 && !text.mid(i + 1).trimmed().isEmpty() &&
                !text.mid(i + 1).trimmed().startsWith(u'(')) {
                return false;
            }
        }
    }
    return depth == 0 && !quoted;
}

bool TnsIsAlias(const QString &name)
{
    static const QRegularExpression alias(QStringLiteral("^[A-Za-z0-9_$#][A-Za-z0-9_.$#-]*$"));
    return alias.match(name).hasMatch();
}

QString TnsCanonical(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QList<TNetServiceName> TTnsNamesParser::ParseFile(const QString &fileName)
{
    QList<TNetServiceName> out;
    QStringList visited;
    ParseFileInto(fileName, visited, out, 0);
    return out;
}

QList<TNetServiceName> TTnsNamesParser::ParseText(const QString &text, const QString &fileName)
{
    QList<TNetServiceName> out;
    QStringList visited;
    if (!fileName.isEmpty()) {
        visited.append(TnsCanonical(fileName));
    }
    ParseInto(text, fileName, visited, out, 0);
    return out;
}

void TTnsNamesParser::ParseFileInto(const QString &fileName, QStringList &visited,
                                    QList<TNetServiceName> &out, int depth)
{
    const QString canonical = TnsCanonical(fileName);
    if (depth > TnsMaxIncludeDepth || visited.contains(canonical)) {
        return;  // an include loop: the file has been read already
    }
    visited.append(canonical);
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || QFileInfo(fileName).size() > TnsMaxFileSize ||
        !file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    ParseInto(text, fileName, visited, out, depth);
}

void TTnsNamesParser::ParseInto(const QString &text, const QString &fileName, QStringList &visited,
                                QList<TNetServiceName> &out, int depth)
{
    // Cut the text into parameters: one per line that starts in the first column, with the
    // indented lines (and lines starting with a parenthesis) that follow it.
    QStringList parameters;
    QString current;
    bool continued = false;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &rawLine : lines) {
        QString line = TnsStripComment(rawLine);
        const bool endsWithBackslash = line.trimmed().endsWith(u'\\');
        if (endsWithBackslash) {
            line = line.left(line.lastIndexOf(u'\\'));
        }
        const bool startsParameter = !continued && !line.isEmpty() && !line.at(0).isSpace() &&
                                     line.at(0) != u'(' && line.at(0) != u')';
        if (startsParameter) {
            if (!current.trimmed().isEmpty()) {
                parameters.append(current);
            }
            current = line;
        } else if (!line.trimmed().isEmpty() && !current.isEmpty()) {
            // An indented line continues the parameter before it; with none, it is dropped.
            current += u'\n' + line;
        }
        continued = endsWithBackslash;
    }
    if (!current.trimmed().isEmpty()) {
        parameters.append(current);
    }

    const QDir folder = QFileInfo(fileName).absoluteDir();
    for (const QString &parameter : parameters) {
        const qsizetype eq = parameter.indexOf(u'=');
        if (eq <= 0) {
            continue;
        }
        const QString left = parameter.left(eq).trimmed();
        const QString value = parameter.mid(eq + 1).trimmed();
        if (left.compare(QStringLiteral("IFILE"), Qt::CaseInsensitive) == 0) {
            QString path = value;
            if (path.size() >= 2 && (path.startsWith(u'"') || path.startsWith(u'\'')) &&
                path.endsWith(path.at(0))) {
                path = path.mid(1, path.size() - 2);
            }
            if (path.startsWith(QStringLiteral("~/"))) {
                path = QDir::homePath() + path.mid(1);
            }
            if (!path.isEmpty()) {
                ParseFileInto(QDir::isAbsolutePath(path) ? path : folder.filePath(path), visited,
                              out, depth + 1);
            }
            continue;
        }
        if (!TnsIsBalancedGroup(value)) {
            continue;
        }
        QStringList names;
        bool valid = true;
        for (const QString &name : left.split(u',')) {
            const QString alias = name.trimmed();
            if (!TnsIsAlias(alias)) {
                valid = false;
                break;
            }
            names.append(alias);
        }
        if (!valid) {
            continue;
        }
        for (const QString &name : names) {
            out.append(TNetServiceName{name, value, fileName});
        }
    }
}

TTnsNamesSources TTnsNamesSources::FromEnvironment()
{
    TTnsNamesSources sources;
    sources.TnsAdmin = qEnvironmentVariable("TNS_ADMIN");
    sources.UserHome = QDir::homePath();
    return sources;
}

TOraServerEnumerator::TOraServerEnumerator() : FSources(TTnsNamesSources::FromEnvironment()) {}

void TOraServerEnumerator::SetHome(const TOraHome &home)
{
    FHome = home;
    FHasHome = true;
}

QStringList TOraServerEnumerator::TnsNamesFiles() const
{
    TOraHome home;
    if (FHasHome) {
        home = FHome;
    } else if (const TOraHome *found = TOraHomes::Instance().DefaultHome()) {
        home = *found;
    }
    if (!home.IsClient()) {
        // The engine reads no tnsnames.ora; a client installed beside it does.
        const TOraHome *client = TOraHomes::Instance().DefaultClientHome();
        if (!client) {
            return {};
        }
        home = *client;
    }
    QStringList candidates;
    if (!FSources.TnsAdmin.trimmed().isEmpty()) {
        candidates.append(QDir(FSources.TnsAdmin.trimmed()).filePath(QStringLiteral("tnsnames.ora")));
    }
    candidates.append(QDir(home.NetworkAdminFolder()).filePath(QStringLiteral("tnsnames.ora")));
    if (!FSources.UserHome.isEmpty()) {
        candidates.append(QDir(FSources.UserHome).filePath(QStringLiteral(".tnsnames.ora")));
    }
    QStringList files;
    for (const QString &candidate : candidates) {
        const QString path = TnsCanonical(candidate);
        if (QFileInfo(candidate).isFile() && !files.contains(path)) {
            files.append(path);
        }
    }
    return files;
}

QList<TNetServiceName> TOraServerEnumerator::NetServiceNames() const
{
    QList<TNetServiceName> result;
    QStringList seen;
    for (const QString &file : TnsNamesFiles()) {
        for (const TNetServiceName &entry : TTnsNamesParser::ParseFile(file)) {
            if (!seen.contains(entry.Name, Qt::CaseInsensitive)) {
                seen.append(entry.Name);
                result.append(entry);
            }
        }
    }
    return result;
}

QStringList TOraServerEnumerator::GetServerList() const
{
    QStringList names = TOraDrivers::EmbeddedServiceNames();
    for (const TNetServiceName &entry : NetServiceNames()) {
        if (!names.contains(entry.Name, Qt::CaseInsensitive)) {
            names.append(entry.Name);
        }
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}
