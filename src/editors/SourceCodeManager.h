#pragma once

#include "core/ConfigManager.h"

#include <QString>
#include <QStringList>

// Turns the lines of a SQL statement into host-language code that builds the same text in a
// string variable, and such code back into SQL. Every operation changes the list in place.
//
// The code is valid in its language: each string literal is escaped by that language's rules,
// and the C++ buffer is large enough for the whole text with its terminator. Stripping code made
// here gives the original lines back exactly; SQL comment lines become commented-out code lines
// and come back as the same comment lines.
class TSourceCodeManager
{
public:
    // Mode 1 is the plain form, 2 (and 3 for C#) the builder forms; another mode changes nothing.
    void MakeCPlusPlusCode(QStringList &tsSQL, int mode) const;
    void MakeCSharpCode(QStringList &tsSQL, int mode) const;
    void MakeJavaCode(QStringList &tsSQL, int mode) const;
    void MakeDelphiCode(QStringList &tsSQL) const;
    void MakeOracleDynamicSQLCode(QStringList &tsSQL) const;
    void MakePHPCode(QStringList &tsSQL) const;
    void MakeVBasicCode(QStringList &tsSQL) const;

    // Code that holds no string literal of the language is left as it is.
    void StripCPlusPlusCode(QStringList &tsSQL) const;
    void StripCSharpCode(QStringList &tsSQL) const;
    void StripDelphiCode(QStringList &tsSQL) const;
    void StripJavaCode(QStringList &tsSQL) const;
    void StripOracleDynamicSQLCode(QStringList &tsSQL) const;
    void StripPHPCode(QStringList &tsSQL) const;
    void StripVBasicCode(QStringList &tsSQL) const;

    // The operation that serves a language, as the code-language menu offers them.
    void MakeCode(QStringList &tsSQL, TEditorCodeLanguage language) const;
    void StripCode(QStringList &tsSQL, TEditorCodeLanguage language) const;
    static QString CodeLanguageName(TEditorCodeLanguage language);
};
