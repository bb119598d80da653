#include "core/ObjectFileNames.h"

#include <QDir>
#include <QFileInfo>

namespace
{

Qt::CaseSensitivity ObjectFilePathCase()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

} // namespace

EObjectFileNameError::EObjectFileNameError(const QString &Message)
    : std::runtime_error(Message.toStdString())
{
}

TObjectFileNames::TObjectFileNames(const QString &Folder)
{
    const QFileInfo info(Folder.isEmpty() ? QStringLiteral(".") : Folder);
    FFolder = info.canonicalFilePath();
    if (FFolder.isEmpty() || !info.isDir()) {
        throw EObjectFileNameError(QStringLiteral("The folder \"%1\" does not exist.").arg(Folder));
    }
}

QString TObjectFileNames::SafeBaseName(const QString &ObjectName)
{
    QString name;
    // By code point, so a letter outside the basic plane stays one letter.
    for (const char32_t c : ObjectName.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || c == U'_' || c == U'$' || c == U'#' || c == U'-') {
            name += QString::fromUcs4(&c, 1);
        } else {
            name += u'_';
        }
    }
    if (name.isEmpty()) {
        return QStringLiteral("_");
    }
    return name;
}

QString TObjectFileNames::FilePath(const QString &ObjectName, const QString &Extension)
{
    const QString base = SafeBaseName(ObjectName);
    const QString dotExtension = Extension.isEmpty() ? QString() : u'.' + Extension;
    QString name = base + dotExtension;
    for (int n = 2; FTaken.contains(name.toCaseFolded()); ++n) {
        name = base + u'_' + QString::number(n) + dotExtension;
    }
    const QString path = QDir::cleanPath(FFolder + u'/' + name);
    // The name holds no separator and cannot be "..", but a link of that name in the folder would
    // still carry the write elsewhere: the file is replaced at the end of the link.
    const QFileInfo info(path);
    const QString resolved = info.exists() || info.isSymLink() ? info.canonicalFilePath() : path;
    if (resolved.isEmpty() || !InsideFolder(resolved)) {
        throw EObjectFileNameError(
            QStringLiteral("The file \"%1\" for \"%2\" would lie outside the folder \"%3\".")
                .arg(name, ObjectName, FFolder));
    }
    FTaken.insert(name.toCaseFolded());
    return path;
}

bool TObjectFileNames::InsideFolder(const QString &Path) const
{
    const QString prefix = FFolder.endsWith(u'/') ? FFolder : FFolder + u'/';
    return Path.size() > prefix.size() && Path.startsWith(prefix, ObjectFilePathCase());
}
