#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A ":name" bind variable of a statement text: the name upper-cased and the 1-based position of
// its colon in the text.
struct TBindVariable {
    QString Name;
    int Position = 0;
};
using TBindVariableList = QList<TBindVariable>;

// Every ":name" outside string literals (also q-quoted ones), double-quoted identifiers and
// comments. A "--" comment ends at any line end (LF, CR LF or a lone CR). Each name once unless
// AllowDuplicates. An unterminated literal or comment ends the scan with the names found before.
TBindVariableList FindBindVariables(const QString &SQL, bool AllowDuplicates);

// The bind variables of a statement, or nothing for trigger DDL (its :new and :old are not bind
// variables): a text with the word TRIGGER and the word CREATE or REPLACE is trigger DDL.
// IsTriggerDDL tells the two cases apart.
bool IsTriggerDDL(const QString &SQL);

// Statement text with its passwords replaced by asterisks: the engine's masker
// (engine::MaskPasswords), so that what the client shows and what the engine keeps follow the
// same rules. Everything that shows or keeps statement text (SQL monitors, histories, logs) puts
// it through this first.
QString MaskSQLPasswords(const QString &SQL);
QStringList MaskSQLPasswords(const QStringList &SQL);
