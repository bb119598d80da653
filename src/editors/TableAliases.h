#pragma once

#include "core/XMLSettingsLoader.h"

#include <QStringList>

// Reads and writes the table-alias file "brenvo_shortcuts.xml": root brenvotableshortcuts, one
// table element with name and shortcut children per alias.
class TdtmShortcutLoader : public TdtmXMLSettingsLoader
{
    Q_OBJECT
public:
    explicit TdtmShortcutLoader(QObject *AOwner = nullptr) : TdtmXMLSettingsLoader(AOwner) {}

    // TABLE=alias lines in file order; empty when the file does not exist. A file that is not
    // well-formed or holds other elements throws ESettingsFileError.
    QStringList LoadFromFile(const QString &FileName);
    void SaveToFile(const QString &FileName, const QStringList &TableShortCutList);
};

// The table-alias memory: the preferred alias of each table (TABLE=alias lines, kept in the
// settings file) and the aliases an SQL text gives its tables, for code completion.
class TShortcutManager
{
public:
    // The global list; read from the file whenever it is empty (so a failed or empty read is
    // tried again on the next call). Load errors reach the caller.
    QStringList &GloShortcutList();
    // Appends to List the alias=table lines of the table lists of the SQL (FROM, JOIN, UPDATE,
    // INSERT, MERGE) and the :NEW/:OLD correlation names of a trigger header.
    void GetTableShortcutsFromSQL(const QStringList &slSQL, QStringList &List) const;
    // Each line of FromList replaces the value of the line of ToList with the same name (letter
    // case ignored) or is appended.
    static void UpdateShortcutList(const QStringList &FromList, QStringList &ToList);

    // The file's path in the settings folder (read: with the former folder as fallback).
    static QString ShortcutFileName(bool ForWrite);
    // Writes the global list (reading it first when it is still empty, so the file keeps its
    // content).
    void Save();

private:
    QStringList FGloShortcutList;
};

// The program's alias memory, made on first use; FreeShortcutManager saves and frees it at
// program end.
TShortcutManager *ShortcutManager();
void FreeShortcutManager();
