#pragma once

// Conditional compilation of PL/SQL: the selection directive ($IF .. $THEN .. $ELSIF .. $ELSE ..
// $END), the error directive ($ERROR .. $END) and the inquiry directives ($$PLSQL_LINE,
// $$PLSQL_UNIT, flags of PLSQL_CCFLAGS, ...). The result keeps every line of the source where it
// was: directives and unselected text become blanks, so compile errors and the line hook report
// the lines of the stored source.

#include "engine/plsql/PlsqlParser.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace engine {

// What the inquiry directives of one compile answer besides the unit's own name and type,
// which come from the CREATE head of the text.
struct TPlsqlCcContext {
    QString Owner;    // the unit's schema when the head names none; "" for blocks (NULL)
    QString CcFlags;  // PLSQL_CCFLAGS in force: "name:value, ..."
    QString PlscopeSettings;  // PLSCOPE_SETTINGS of the unit; "" for the default
    // The value of a static BOOLEAN or PLS_INTEGER constant of a package specification, named
    // PKG.NAME or SCHEMA.PKG.NAME (upper case); nullopt when the name is no such constant.
    std::function<std::optional<QVariant>(const QStringList &parts)> PackageConstant;
};

struct TPlsqlPreprocessed {
    QString Text;  // the post-processed source, line for line
    std::optional<TPlsqlError> Error;
};

// Whether the text may hold directives at all (a '$' that does not continue an identifier);
// cheap, for skipping the preprocessor.
bool PlsqlHasDirectives(const QString &text);

TPlsqlPreprocessed PlsqlPreprocess(const QString &text, const TPlsqlCcContext &context);

// Reads a PLSQL_CCFLAGS value: flags separated by commas, each "name:value" with value TRUE,
// FALSE, NULL or a PLS_INTEGER literal. False with *error set for anything else.
bool PlsqlParseCcFlags(const QString &flags, QMap<QString, QVariant> *out, QString *error);

} // namespace engine
