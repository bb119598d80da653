#pragma once

#include <QSet>
#include <QString>

#include <stdexcept>

// A file of an object that must not be written: the chosen folder is missing, or the file would
// lie outside it.
class EObjectFileNameError : public std::runtime_error
{
public:
    explicit EObjectFileNameError(const QString &Message);
    QString Message() const { return QString::fromUtf8(what()); }
};

// The files of one run that writes a file per database object into the folder the user chose
// (the data export's "one file per table"). A quoted Oracle name may hold anything but a double
// quote ("../x", "A/B", "/etc/passwd"), so an object name never becomes a path as it stands.
class TObjectFileNames
{
public:
    // Folder: the chosen folder; it must exist (EObjectFileNameError otherwise).
    explicit TObjectFileNames(const QString &Folder);

    // The file name, without extension, that ObjectName maps to: letters, digits, "_", "$", "#"
    // and "-" kept in the letter case the caller gives, every other character "_" (so no name
    // starts with a dot or holds a separator); "_" for an empty name.
    static QString SafeBaseName(const QString &ObjectName);

    // The path of the next object's file: SafeBaseName with Extension (given without its dot;
    // empty for none), and "_2", "_3", ... once an earlier object of this run took that name in
    // any letter case, so two tables EMP and "emp" get two files on every file system. The path
    // is resolved (a link of that name is followed) and must lie inside the folder: otherwise
    // EObjectFileNameError, and the name is not taken.
    QString FilePath(const QString &ObjectName, const QString &Extension);

    // The chosen folder, resolved.
    QString Folder() const { return FFolder; }

private:
    bool InsideFolder(const QString &Path) const;

    QString FFolder;
    QSet<QString> FTaken; // file names handed out in this run, case-folded
};
