#pragma once

#include "core/Seams.h"
#include "core/XMLSettingsLoader.h"

#include <QDir>
#include <QString>

#include <stdexcept>

class QDomElement;
class TProject;
class TProjectConnection;
class TProjectFolder;

// A project file that cannot be read: missing, not XML, or holding what a project cannot hold.
class EProjectFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads and writes project files (".bpx"): root "brenvoproject" with the root folder's
// connections, files and folders and the table aliases. Item paths are stored relative to the
// project file's folder with "/"; "\" is read as well (files written on Windows).
class TdtmProjectLoader : public TdtmXMLSettingsLoader, public TProjectLoaderSeam
{
    Q_OBJECT
public:
    explicit TdtmProjectLoader(QObject *AOwner = nullptr);

    // Keeps the backups, then writes Project to FileName. Throws on a write failure.
    void SaveToFile(const QString &FileName, const TProject &Project);
    // Fills the empty Project from FileName and sets its file name. Throws EProjectFileError
    // (a half-filled Project is then the caller's to drop).
    void LoadFromFile(const QString &FileName, TProject &Project);

    // A stored path made absolute against the project's folder.
    static QString ExpandPath(const QString &Stored, const QDir &ProjectDir);
    // The path as stored: relative to the project's folder, with "/".
    static QString RelativePath(const QString &Path, const QDir &ProjectDir);

private:
    void WriteFolderItems(QDomElement &Node, const TProjectFolder &Folder, const QDir &Base);
    void WriteConnection(QDomElement &Node, const TProjectConnection &Connection);
    void ReadItem(const QDomElement &Node, TProjectFolder &Folder, const QDir &Base);
    void ReadFolder(const QDomElement &Node, TProjectFolder &Parent, const QDir &Base);
    void ReadConnection(const QDomElement &Node, TProjectFolder &Folder);
    void ReadFile(const QDomElement &Node, TProjectFolder &Folder, const QDir &Base);
};
