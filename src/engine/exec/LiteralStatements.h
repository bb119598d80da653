#pragma once

// Statements that differ only in their literal values: scripts insert row after row so
// (generated data, exports as INSERT statements, sample-schema installs), and programs read the
// dictionary with the object's name written into the query. Such a statement is seen here
// through its shape, the text with each of its plain literals marked, so that its translation
// can be reused for the next statement of the same shape with that statement's values.
//
// Which literals a shape marks is deliberately narrow: the items of an INSERT's VALUES list, and
// in a query only a literal compared with a plain column (`col = 'X'`, `t.col >= 5`) and
// standing as the whole right side of that comparison. Every other literal (ROWNUM limits,
// format masks, LIKE patterns, ORDER BY positions, DATE literals, function arguments) stays in
// the shape as written, so that statements differing there have different shapes. A shape's
// translation is only reused after a second statement with other values (the probe) translated
// to the same text with the literals in the same places.

#include "engine/storage/SqliteUtil.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace engine {

// One plain literal of the VALUES list: a non-empty text literal, a whole number of 64 bits, a
// decimal. Other literals stay in the shape as written.
struct TSourceLiteral {
    qsizetype Start = 0;  // in the statement's text
    qsizetype Length = 0; // of the literal as written, quotes included
    qsizetype Mark = 0;   // where its mark stands in the shape
    char Kind = 0;        // 'S' text, 'I' whole number, 'D' decimal, 'W' decimal of a whole number
};

struct TSourceShape {
    QString Shape; // the text with each literal as a mark: U+0001 and its kind
    std::vector<TSourceLiteral> Literals;
};

// The shape of INSERT INTO .. VALUES (..) with plain literals among its items; false for any
// other statement (a query in it, RETURNING, binds, comments, a database link) or one without
// such literals.
bool SourceInsertShape(const QString &sql, TSourceShape &out);

// The shape of a query (SELECT or WITH) with at least one literal compared with a plain column,
// as the header describes; false for any other statement, or one with a database link,
// substitution variables or quoted literals of another form (q'..', N'..'). Binds and comments
// (hints among them) stay in the shape as written.
bool SourceQueryShape(const QString &sql, TSourceShape &out);

// The statement of a shape with distinct values no script writes in place of its literals.
QString ProbeStatement(const TSourceShape &shape);

// The value literal Index of sql holds, as the translation binds it: text without its quotes
// and with doubled quotes single (UTF-8, appended to storage; the cell's Data is set by the
// caller once storage no longer grows), a whole number as an integer (5.00 too), a decimal as its
// digits.
TSqlCell SourceLiteralCell(const QString &sql, const TSourceLiteral &literal, QByteArray &storage,
                           qsizetype &storageAt);

// Where each parameter of a translated statement's parameter form takes its value from.
struct TLiteralSource {
    enum TKind { lsConstant, lsLiteral, lsOffset };
    TKind Kind = lsConstant;
    int Literal = -1;          // lsLiteral: the source literal
    qsizetype ShapeAt = 0;     // lsOffset: a position of the shape, as an offset of the text
};

// Tells, from the parameter cells of two translations of one shape (a statement and its probe),
// which parameter holds which literal, which is a constant of the translation and which an
// offset into the statement's text (error positions). False when a parameter fits none of
// these, or a literal is not found exactly once: the translation then depends on the values.
bool MapLiteralSources(const TSourceShape &shape, const QString &sql, const std::vector<TSqlCell> &cells,
                       const TSourceShape &probeShape, const QString &probe, const std::vector<TSqlCell> &probeCells,
                       std::vector<TLiteralSource> &sources);

// The offset in a statement's text of a position of its shape.
qsizetype ShapeTextOffset(const TSourceShape &shape, qsizetype shapeAt);

// The parameter form of a query's translation: the SQLite text of the probe's translation with
// each of the probe's literals, where the translation writes it as a whole SQLite literal, as
// parameter firstParam + its index. True only when every literal is found so, and the form with
// the statement's own literals written back in is exactly the statement's translation: then
// the translation holds the literals only as values, and the form serves every statement of
// the shape with the literals bound.
bool QueryParamForm(const TSourceShape &shape, const QString &sql, const QString &translated,
                    const TSourceShape &probeShape, const QString &probe, const QString &probeTranslated,
                    int firstParam, QString &form);

} // namespace engine
