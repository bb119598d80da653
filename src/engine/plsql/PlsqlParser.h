#pragma once

// Parser of PL/SQL blocks and stored units (CREATE [OR REPLACE] PROCEDURE/FUNCTION/PACKAGE/
// PACKAGE BODY/TRIGGER/TYPE/TYPE BODY). It drives the SQL parser over one token stream for
// expressions, types and the SQL statements inside the code.

#include "engine/plsql/PlsqlAst.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace engine {

struct TPlsqlCcContext;

// A compile error or warning as Oracle reports it: "PLS-00103: Encountered ...".
struct TPlsqlError {
    QString Facility = QStringLiteral("PLS");  // "PLS", "ORA" or "PLW"
    int Number = 0;
    QString Text;    // message without the "PLS-nnnnn: " prefix
    int Offset = 0;  // into the unit text (TPlUnit::Text)
    int Line = 1;    // 1-based, in the unit text
    int Column = 1;  // 1-based, UTF-16 code units
    bool Warning = false;

    QString Message() const;  // "PLS-00103: Encountered the symbol ..."
    // For an anonymous block: "ORA-06550: line 3, column 5:\nPLS-00103: ..."
    QString BlockMessage() const;
};

struct TPlsqlParseResult {
    std::unique_ptr<TPlUnit> Unit;      // set on success
    std::optional<TPlsqlError> Error;   // set on failure
    bool Ok() const { return Unit != nullptr; }
};

// Parses a block ("DECLARE .."/"BEGIN ..") or a CREATE statement of a PL/SQL unit. A trailing
// ';' after END and a final '/' line are allowed. Conditional compilation directives are
// processed first with the context given (no flags and no owner without one); the unit's Text
// is then the post-processed source, line for line. Never throws.
TPlsqlParseResult ParsePlsql(const QString &text, const TPlsqlCcContext *context = nullptr);

// 1-based line and column of an offset; lines end at LF, CR LF or a lone CR.
void PlsqlLineColumn(const QString &text, int offset, int &line, int &column);

// The same for many offsets of one text: the line starts are found once.
class TPlsqlLineIndex {
public:
    explicit TPlsqlLineIndex(const QString &text);
    void LineColumn(int offset, int &line, int &column) const;

private:
    std::vector<int> FStarts;
};

}  // namespace engine
