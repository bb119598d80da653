#pragma once

#include "core/Seams.h"

// The DDL generator behind OracleScriptGenerator. Stored program units (functions, procedures,
// packages and their bodies, types and their bodies, triggers) come back as their stored source
// with "CREATE OR REPLACE " in front of the first line, line for line, so line N of the script is
// line N of the stored unit; every other kind is asked of DBMS_METADATA.GET_DDL.
class TOracleScriptGenerator : public TScriptGeneratorSeam
{
public:
    QString GenerateScript(TConnID ConnID, TScriptGeneratorClass Generator,
                           const QString &TypeName, const QString &Item, const QString &Schema,
                           const QStringList &Params = {}) override;

    // The dictionary object type a generator class writes ("PACKAGE BODY", "INDEX").
    static QString ObjectTypeOf(TScriptGeneratorClass Generator);
    // True for the generators that give the stored source of a program unit.
    static bool GivesStoredSource(TScriptGeneratorClass Generator);
    // The stored lines (as ALL_SOURCE keeps them, line breaks removed) with "CREATE OR REPLACE "
    // in front of the first.
    static QString SourceScript(const QStringList &StoredLines);
};

// Installs TOracleScriptGenerator as the program's script generator.
void RegisterScriptGenerator();
