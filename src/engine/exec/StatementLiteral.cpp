// The literal INSERT path of TStatement: a script's INSERT .. VALUES of literals, and a query of
// a literal shape, run through the parameter form of their shape (LiteralStatements.h), so that
// statements that differ only in their values are parsed and translated once.

#include "engine/ddl/Security.h"
#include "engine/Engine.h"

#include "engine/storage/Catalog.h"
#include "engine/session/AlterSystem.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/ddl/Ddl.h"
#include "engine/translate/Views.h"
#include "engine/session/Deferred.h"
#include "engine/translate/Explain.h"
#include "engine/exec/LiteralStatements.h"
#include "engine/exec/StatementImpl.h"
#include "engine/exec/ErrorLog.h"
#include "engine/storage/LobStore.h"
#include "engine/storage/PartitionCatalog.h"
#include "engine/types/OraError.h"
#include "engine/exec/QueryCache.h"
#include "engine/session/SessionImpl.h"
#include "engine/session/SessionCall.h"
#include "engine/session/RedoCapture.h"
#include "engine/sql/SqlText.h"
#include "engine/StoredLob.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/dyn/DynamicViews.h"
#include "engine/functions/StoreCoercion.h"
#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlHost.h"
#include "engine/plsql/PlsqlPreprocessor.h"
#include "engine/plsql/PlsqlScope.h"
#include "engine/plsql/PlsqlStored.h"
#include "engine/plsql/PlsqlTriggers.h"
#include "engine/translate/Translator.h"
#include "engine/sql/Parser.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include <sqlite3.h>

namespace engine {

// Past the end of the quoted SQLite name ("..", `..` or [..]) that starts at c[i], or -1 when it
// is not closed.
static qsizetype QuotedNameEnd(const QChar *c, qsizetype n, qsizetype i)
{
    const QChar close = c[i] == QLatin1Char('[') ? QLatin1Char(']') : c[i];
    qsizetype j = i + 1;
    while (j < n && c[j] != close) {
        ++j;
    }
    return j < n ? j + 1 : -1;
}

namespace {

// The form of a translated INSERT .. VALUES with every string literal and every whole-number
// literal of 64 bits as a parameter ?1, ?2, .. in order, and the literals' values, which SQLite
// reads from a parameter exactly as from the literal. False for any other statement: one with
// binds, comments, a query in it (where ORDER BY 1 names a column), or what the scan does not
// know.
bool LiteralForm(const QString &sql, QString &shape, std::vector<TSqlCell> &cells, QByteArray &text)
{
    if (!sql.startsWith(QLatin1String("INSERT INTO "))) {
        return false;
    }
    struct TLiteral {
        bool IsText;
        qint64 Integer;
        qsizetype Start, Size; // in text
    };
    std::vector<TLiteral> literals;
    text.clear();
    shape.clear();
    shape.reserve(sql.size());
    const qsizetype n = sql.size();
    const QChar *c = sql.constData();
    const auto isWord = [](QChar ch) {
        return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('$');
    };
    // The text up to a literal goes into the shape as it is, then the literal's parameter.
    qsizetype copied = 0;
    const auto replace = [&](qsizetype from, qsizetype to) {
        shape.append(c + copied, from - copied);
        shape += QLatin1Char('?');
        shape += QString::number(literals.size());
        copied = to;
    };
    bool values = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = c[i];
        if (ch == QLatin1Char('\'')) {
            if (i > 0 && (c[i - 1] == QLatin1Char('x') || c[i - 1] == QLatin1Char('X'))) {
                return false; // a blob literal
            }
            bool doubled = false;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= n) {
                    return false;
                }
                if (c[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && c[j + 1] == QLatin1Char('\'')) {
                        doubled = true;
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            const QStringView body(c + i + 1, j - i - 1);
            const QByteArray utf8 =
                doubled ? body.toString().replace(QLatin1String("''"), QLatin1String("'")).toUtf8() : body.toUtf8();
            literals.push_back({true, 0, text.size(), utf8.size()});
            text += utf8;
            replace(i, j + 1);
            i = j + 1;
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('[')) {
            i = QuotedNameEnd(c, n, i);
            if (i < 0) {
                return false;
            }
            continue;
        }
        if (ch == QLatin1Char('?') || ch == QLatin1Char(':') || ch == QLatin1Char('@') || ch == QLatin1Char('#') ||
            (ch == QLatin1Char('-') && i + 1 < n && c[i + 1] == QLatin1Char('-')) ||
            (ch == QLatin1Char('/') && i + 1 < n && c[i + 1] == QLatin1Char('*'))) {
            return false; // a parameter or a comment
        }
        if (ch.isDigit() || (ch == QLatin1Char('.') && i + 1 < n && c[i + 1].isDigit())) {
            qsizetype j = i;
            bool whole = true;
            while (j < n && (isWord(c[j]) || c[j] == QLatin1Char('.') ||
                             ((c[j] == QLatin1Char('+') || c[j] == QLatin1Char('-')) && j > i &&
                              (c[j - 1] == QLatin1Char('e') || c[j - 1] == QLatin1Char('E'))))) {
                whole = whole && c[j].isDigit();
                ++j;
            }
            bool ok = false;
            const qint64 value = whole && values ? QStringView(c + i, j - i).toLongLong(&ok) : 0;
            if (ok) {
                literals.push_back({false, value, 0, 0});
                replace(i, j);
            }
            // else a real, or a number SQLite reads as one: kept as written
            i = j;
            continue;
        }
        if (isWord(ch)) {
            qsizetype j = i;
            while (j < n && isWord(c[j])) {
                ++j;
            }
            const QStringView word(c + i, j - i);
            if (word.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
                word.compare(QLatin1String("RETURNING"), Qt::CaseInsensitive) == 0 ||
                word.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0) {
                return false;
            }
            if (word.compare(QLatin1String("VALUES"), Qt::CaseInsensitive) == 0) {
                values = true;
            }
            i = j;
            continue;
        }
        ++i;
    }
    if (!values || literals.empty() || literals.size() > 999) {
        return false;
    }
    shape.append(c + copied, n - copied);
    cells.resize(literals.size());
    for (size_t k = 0; k < literals.size(); ++k) {
        TSqlCell &cell = cells[k];
        if (literals[k].IsText) {
            cell.Kind = TSqlCell::ckText;
            cell.Data = text.constData() + literals[k].Start;
            cell.Size = int(literals[k].Size);
        } else {
            cell.Kind = TSqlCell::ckInteger;
            cell.Integer = literals[k].Integer;
        }
    }
    return true;
}

} // namespace

// A single INSERT of literals: its parameter form, kept prepared on the connection. False when
// the statement has another form or its parameter form does not compile.
bool PrepareLiteralForm(TStatementImpl &d, sqlite3 *conn)
{
    if (d.Tr.Sql.size() != 1 || !d.BindNames.isEmpty() || !d.Tr.ReturningBinds.empty() || !d.Tr.StoreTargets.empty() ||
        !LiteralForm(d.Tr.Sql.front(), d.LiteralShape, d.LiteralCells, d.LiteralText)) {
        d.LiteralShape.clear();
        return false;
    }
    d.LiteralShapeHash = SqlKeptHash(d.LiteralShape);
    sqlite3_stmt *stmt = SqlTakeKept(conn, d.LiteralShape, d.LiteralShapeHash);
    if (stmt == nullptr) {
        const QByteArray utf8 = d.LiteralShape.toUtf8();
        if (sqlite3_prepare_v3(conn, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK ||
            sqlite3_bind_parameter_count(stmt) != int(d.LiteralCells.size())) {
            sqlite3_finalize(stmt);
            d.LiteralShape.clear();
            return false;
        }
    }
    d.Stmts.push_back(stmt);
    d.LiteralConn = conn;
    return true;
}

void PrepareTranslated(TStatementImpl &d, sqlite3 *conn)
{
    for (const QString &text : d.Tr.Sql) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = text.toUtf8();
        if (sqlite3_prepare_v3(conn, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            ThrowSqlite(conn, text);
        }
        d.Stmts.push_back(stmt);
    }
}

namespace {

constexpr size_t kLiteralInsertForms = 256;

bool LiteralFormCurrent(const TLiteralInsertForm &form)
{
    return form.Catalog == CatalogGeneration() && form.Code == PlsqlCodeGeneration() &&
           form.Privileges == PrivilegeGeneration();
}

} // namespace

// What a translation depends on besides its text: the schema its names resolve in and, while the
// session acts as another user (a definer's-rights unit, a view compiling), that user's privileges.
QString TranslationScope(const TSessionImpl &session)
{
    return session.User == session.Schema ? session.Schema : session.Schema + QChar(0) + session.User;
}

namespace {

// The parameter form of a literal INSERT with its constant parameters (those that are the same
// for every statement of the shape) written back as the SQL literals they stand for, and the
// others numbered ?1, ?2, .. in order; valueSources gets the source of each. cells are the
// values of the parameter form's parameters for one statement. False when the form holds
// something the scan does not know (it holds no string literals: those are parameters).
bool ValueShapeOf(const QString &paramShape, const std::vector<TLiteralSource> &sources, const std::vector<TSqlCell> &cells,
                  QString &valueShape, std::vector<size_t> &valueSources)
{
    valueShape.clear();
    valueSources.clear();
    valueShape.reserve(paramShape.size());
    const QChar *c = paramShape.constData();
    const qsizetype n = paramShape.size();
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = c[i];
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('[')) {
            i = QuotedNameEnd(c, n, i);
            if (i < 0) {
                return false;
            }
            continue;
        }
        if (ch == QLatin1Char('\'')) {
            return false;
        }
        if (ch != QLatin1Char('?')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        size_t number = 0;
        while (j < n && c[j] >= QLatin1Char('0') && c[j] <= QLatin1Char('9') && number <= sources.size()) {
            number = number * 10 + size_t(c[j].unicode() - '0');
            ++j;
        }
        if (number == 0 || number > sources.size() || number > cells.size()) {
            return false;
        }
        const size_t index = number - 1;
        valueShape.append(c + copied, i - copied);
        copied = j;
        i = j;
        if (sources[index].Kind != TLiteralSource::lsConstant) {
            valueSources.push_back(index);
            valueShape += QLatin1Char('?');
            valueShape += QString::number(valueSources.size());
            continue;
        }
        const TSqlCell &cell = cells[index];
        switch (cell.Kind) {
        case TSqlCell::ckInteger:
            valueShape += cell.Integer < 0 ? QLatin1Char('(') + QString::number(cell.Integer) + QLatin1Char(')')
                                           : QString::number(cell.Integer);
            break;
        case TSqlCell::ckText:
            if (std::memchr(cell.Data, 0, size_t(cell.Size)) != nullptr) {
                return false; // SQLite's text of a statement ends at a zero
            }
            valueShape += SqlText(QString::fromUtf8(cell.Data, cell.Size));
            break;
        default:
            return false;
        }
    }
    valueShape.append(c + copied, n - copied);
    return true;
}

// The stored shape of a value shape (see TLiteralInsertForm): each ora_store(?n, code, length,
// charsem, precision, scale, fractional, leading, 'column') whose arguments after ?n are
// literals becomes ?n, and types[n - 1] the type those arguments give; so does
// ora_store(ora_num(?n), ..) (converted[n - 1] 2 for it). False when there is none.
bool StoredShapeOf(const QString &valueShape, size_t count, QString &stored, std::vector<TOraType> &types,
                   std::vector<unsigned char> &converted)
{
    static const QString call = QStringLiteral("ora_store(");
    static const QString numberCall = QStringLiteral("ora_num(?");
    stored.clear();
    types.assign(count, TOraType());
    converted.assign(count, 0);
    const QChar *c = valueShape.constData();
    const qsizetype n = valueShape.size();
    qsizetype copied = 0;
    bool any = false;
    for (qsizetype at = valueShape.indexOf(call); at >= 0; at = valueShape.indexOf(call, at + 1)) {
        if (at < copied) {
            continue; // inside the column name of the call just taken
        }
        qsizetype i = at + call.size();
        const bool ofNumber = QStringView(valueShape).mid(i).startsWith(numberCall);
        if (ofNumber) {
            i += numberCall.size();
        } else if (i < n && c[i] == QLatin1Char('?')) {
            ++i;
        } else {
            continue;
        }
        const auto number = [&](long long &value) {
            const bool negative = i < n && c[i] == QLatin1Char('-');
            qsizetype j = negative ? i + 1 : i;
            const qsizetype first = j;
            value = 0;
            while (j < n && c[j].isDigit() && j - first < 9) {
                value = value * 10 + (c[j].unicode() - '0');
                ++j;
            }
            if (j == first || (j < n && c[j].isDigit())) {
                return false;
            }
            value = negative ? -value : value;
            i = j;
            return true;
        };
        const auto comma = [&] {
            if (i + 1 < n && c[i] == QLatin1Char(',') && c[i + 1] == QLatin1Char(' ')) {
                i += 2;
                return true;
            }
            return false;
        };
        long long parameter = 0;
        if (!number(parameter) || parameter < 1 || size_t(parameter) > count ||
            (ofNumber && (i >= n || c[i++] != QLatin1Char(')')))) {
            continue;
        }
        long long args[7] = {};
        bool ok = true;
        for (long long &arg : args) {
            ok = ok && comma() && number(arg);
        }
        // the column's name, a SQL text literal
        ok = ok && comma() && i < n && c[i] == QLatin1Char('\'');
        if (ok) {
            ++i;
            for (;; ++i) {
                if (i >= n) {
                    ok = false;
                    break;
                }
                if (c[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && c[i + 1] == QLatin1Char('\'')) {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
        }
        ok = ok && i < n && c[i] == QLatin1Char(')');
        if (!ok || converted[size_t(parameter - 1)]) {
            continue;
        }
        TOraType &type = types[size_t(parameter - 1)];
        type.Code = static_cast<TOraTypeCode>(int(args[0]));
        type.Length = int(args[1]);
        type.CharSemantics = args[2] != 0;
        type.Precision = int(args[3]);
        type.Scale = int(args[4]);
        type.FractionalPrecision = int(args[5]);
        type.LeadingPrecision = int(args[6]);
        converted[size_t(parameter - 1)] = ofNumber ? 2 : 1;
        stored.append(c + copied, at - copied);
        stored += QLatin1Char('?');
        stored += QString::number(parameter);
        copied = i + 1;
        any = true;
    }
    if (!any) {
        stored.clear();
        return false;
    }
    stored.append(c + copied, n - copied);
    return true;
}

// The cells of a literal INSERT with the store conversions of the form's stored shape applied,
// into converted; false when one of them needs the general conversion (or stores NULL).
bool ConvertStoredCells(const TLiteralInsertForm &form, const std::vector<TSqlCell> &cells,
                        QVarLengthArray<TSqlCell, 16> &converted)
{
    converted.resize(qsizetype(cells.size()));
    for (size_t i = 0; i < cells.size(); ++i) {
        TSqlCell &cell = converted[qsizetype(i)];
        cell = cells[i];
        if (!form.StoredConverted[i]) {
            continue;
        }
        if (form.StoredConverted[i] == 2) {
            // ora_num of the literal's digits: the number as ora_num hands it on
            if (cell.Kind != TSqlCell::ckText) {
                return false;
            }
            TOraNumber value;
            if (!TryParseOraNumber(QString::fromLatin1(cell.Data, cell.Size), value) || value.StoresAsText() ||
                (!value.IsInt && std::isnan(value.Dbl))) {
                return false;
            }
            cell = TSqlCell();
            if (value.IsInt) {
                cell.Kind = TSqlCell::ckInteger;
                cell.Integer = value.Int;
            } else {
                cell.Kind = TSqlCell::ckFloat;
                cell.Float = value.Dbl;
            }
        }
        const TSqlCell source = cell;
        TOraNumber number;
        switch (StoreFast(source, form.StoredTypes[i], &number)) {
        case TStoreFast::sfAsIs:
            break;
        case TStoreFast::sfNumber:
            if (number.IsInt) {
                cell = TSqlCell();
                cell.Kind = TSqlCell::ckInteger;
                cell.Integer = number.Int;
            } else if (!number.StoresAsText() && !std::isnan(number.Dbl)) {
                cell = TSqlCell();
                cell.Kind = TSqlCell::ckFloat;
                cell.Float = number.Dbl;
            } else {
                return false; // kept as text, or NULL: the SQL form does it
            }
            break;
        case TStoreFast::sfGeneral:
            return false;
        }
    }
    return true;
}

} // namespace

// A literal INSERT whose shape has a form: its parameters bound from its own literals, nothing
// parsed or translated. False when the shape has no current form.
bool PrepareFromLiteralForm(TStatementImpl &d, TSessionImpl &session, const QString &sql, const TSourceShape &shape,
                            const QString &key)
{
    const auto it = session.LiteralInserts.find(key);
    if (it == session.LiteralInserts.end()) {
        return false;
    }
    if (!LiteralFormCurrent(*it->second)) {
        session.LiteralInserts.erase(it);
        return false;
    }
    if (it->second->Ast == nullptr) {
        return false; // seen once so far, or the shape's translation depends on its values
    }
    const std::shared_ptr<const TLiteralInsertForm> form = it->second;
    const size_t count = form->ValueSources.size();
    d.LiteralCells.resize(count);
    d.LiteralText.clear();
    // A text cell's Data is set once LiteralText no longer grows.
    QVarLengthArray<qsizetype, 64> textAt{};
    textAt.resize(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        const TLiteralSource &source = form->Sources[form->ValueSources[i]];
        TSqlCell &cell = d.LiteralCells[i];
        qsizetype at = -1;
        if (source.Kind == TLiteralSource::lsLiteral) {
            cell = SourceLiteralCell(sql, shape.Literals[size_t(source.Literal)], d.LiteralText, at);
        } else {
            cell = TSqlCell();
            cell.Kind = TSqlCell::ckInteger;
            cell.Integer = ShapeTextOffset(shape, source.ShapeAt);
        }
        textAt[qsizetype(i)] = at;
    }
    for (size_t i = 0; i < count; ++i) {
        if (textAt[qsizetype(i)] >= 0) {
            d.LiteralCells[i].Data = d.LiteralText.constData() + textAt[qsizetype(i)];
        }
    }
    // The values the store conversion takes here go in converted, through the stored shape.
    QVarLengthArray<TSqlCell, 16> converted;
    const bool stored = !form->StoredShape.isEmpty() && ConvertStoredCells(*form, d.LiteralCells, converted);
    if (stored) {
        std::copy(converted.begin(), converted.end(), d.LiteralCells.begin());
    }
    const QString &text = stored ? form->StoredShape : form->ValueShape;
    const size_t textHash = stored ? form->StoredShapeHash : form->ValueShapeHash;
    sqlite3_stmt *stmt = SqlTakeKept(session.Conn, text, textHash);
    if (stmt == nullptr) {
        const QByteArray utf8 = text.toUtf8();
        if (sqlite3_prepare_v3(session.Conn, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
                SQLITE_OK ||
            sqlite3_bind_parameter_count(stmt) != int(count)) {
            sqlite3_finalize(stmt);
            session.LiteralInserts.erase(key);
            return false;
        }
    }
    d.Form = form;
    d.Tr = form->Tr;
    d.CommandCode = form->CommandCode;
    d.Translated = true;
    d.Query = false;
    d.Stmts.push_back(stmt);
    d.LiteralConn = session.Conn;
    d.LiteralShape = text;
    d.LiteralShapeHash = textHash;
    return true;
}

// After a literal INSERT was translated: translates its probe (the same shape with other
// values) and keeps the form when both translations differ only where the literals stand, else
// notes that the shape has none. Generations are read first, so a change meanwhile makes the
// form stale at once.
void NoteLiteralForm(const TStatementImpl &d, TSessionImpl &session, const QString &sql, const TSourceShape &shape,
                     const QString &key, quint64 catalog, quint64 code, quint64 privileges)
{
    if (session.LiteralInserts.size() >= kLiteralInsertForms) {
        session.LiteralInserts.clear();
    }
    const auto made = [&] {
        auto form = std::make_shared<TLiteralInsertForm>();
        form->Catalog = catalog;
        form->Code = code;
        form->Privileges = privileges;
        return form;
    };
    // A shape seen the first time is only noted: most statements of a script that are not
    // repeated cost no probe.
    const auto note = [&](bool probed) {
        auto none = made();
        none->Probed = probed;
        session.LiteralInserts[key] = std::move(none);
    };
    const auto seen = session.LiteralInserts.find(key);
    if (seen == session.LiteralInserts.end()) {
        note(false);
        return;
    }
    if (seen->second->Probed) {
        return;
    }
    auto form = made();
    form->Probed = true;
    // Kept without a statement when the shape's translation depends on its values.
    const auto noForm = [&] { note(true); };
    try {
        const QString probe = ProbeStatement(shape);
        TSourceShape probeShape;
        if (!SourceInsertShape(probe, probeShape)) {
            noForm();
            return;
        }
        TParseResult parsed = ParseStatement(probe);
        if (!parsed.Ok() || parsed.Statement->Kind != TNodeKind::nkInsert) {
            noForm();
            return;
        }
        TTranslator translator(session, probe);
        const TTranslation tr = translator.Translate(*parsed.Statement);
        QString probeParams;
        std::vector<TSqlCell> probeCells;
        QByteArray probeText;
        if (tr.Sql.size() != 1 || !tr.BindNames.isEmpty() || !tr.ReturningBinds.empty() || !tr.StoreTargets.empty() ||
            !LiteralForm(tr.Sql.front(), probeParams, probeCells, probeText) || probeParams != d.LiteralShape ||
            !MapLiteralSources(shape, sql, d.LiteralCells, probeShape, probe, probeCells, form->Sources)) {
            noForm();
            return;
        }
        form->ParamShape = d.LiteralShape;
        if (!ValueShapeOf(form->ParamShape, form->Sources, d.LiteralCells, form->ValueShape, form->ValueSources)) {
            noForm();
            return;
        }
        form->ValueShapeHash = SqlKeptHash(form->ValueShape);
        if (StoredShapeOf(form->ValueShape, form->ValueSources.size(), form->StoredShape, form->StoredTypes,
                          form->StoredConverted)) {
            form->StoredShapeHash = SqlKeptHash(form->StoredShape);
        }
        form->Tr = d.Tr;
        form->CommandCode = d.CommandCode;
        form->Ast = std::shared_ptr<const TStatementNode>(std::move(parsed.Statement));
    } catch (const EEngineError &) {
        noForm(); // the probe does not translate: values matter
        return;
    }
    session.LiteralInserts[key] = std::move(form);
}

// A query of a shape whose parameter form is in the session's query cache: the form with this
// query's literals bound, nothing parsed or translated. False when the shape has no form.
bool PrepareFromQueryForm(TStatementImpl &d, TSessionImpl &session, const QString &sql, const TSourceShape &shape)
{
    const TQueryCache::TKey key = TQueryCache::KeyOfShape(shape.Shape, TranslationScope(session));
    if (!session.QueryCache->Take(key, d.Tr, d.CommandCode, d.Stmts)) {
        return false;
    }
    d.Translated = true;
    d.Query = true;
    d.Cache = session.QueryCache;
    d.CacheKey = key;
    std::vector<qsizetype> textAt(shape.Literals.size(), -1);
    d.QueryLiteralCells.resize(shape.Literals.size());
    for (size_t k = 0; k < shape.Literals.size(); ++k) {
        d.QueryLiteralCells[k] = SourceLiteralCell(sql, shape.Literals[k], d.QueryLiteralText, textAt[k]);
    }
    for (size_t k = 0; k < textAt.size(); ++k) {
        if (textAt[k] >= 0) {
            d.QueryLiteralCells[k].Data = d.QueryLiteralText.constData() + textAt[k];
        }
    }
    if (d.Stmts.empty()) {
        PrepareTranslated(d, session.Conn);
    }
    return true;
}

namespace {

bool SameColumns(const std::vector<TColumnInfo> &a, const std::vector<TColumnInfo> &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const TColumnInfo &x = a[i];
        const TColumnInfo &y = b[i];
        if (x.Name != y.Name || !(x.Type == y.Type) || x.TypeCode != y.TypeCode || x.TypeName != y.TypeName ||
            x.Size != y.Size || x.CharLength != y.CharLength || x.Precision != y.Precision || x.Scale != y.Scale ||
            x.Nullable != y.Nullable) {
            return false;
        }
    }
    return true;
}

} // namespace

// After a query of a literal shape was translated and prepared: the second time the shape comes,
// translates its probe and keeps the parameter form in the query cache when both translations
// differ only where the literals stand; otherwise notes that the shape has none. Generations
// are read before the first translation, so a change meanwhile makes the form stale at once.
void NoteQueryForm(const TStatementImpl &d, TSessionImpl &session, const QString &sql, const TSourceShape &shape,
                   const QString &noteKey, quint64 catalog, quint64 code, quint64 privileges)
{
    if (session.LiteralInserts.size() >= kLiteralInsertForms) {
        session.LiteralInserts.clear();
    }
    const auto note = [&](bool probed) {
        auto none = std::make_shared<TLiteralInsertForm>();
        none->Catalog = catalog;
        none->Code = code;
        none->Privileges = privileges;
        none->Probed = probed;
        session.LiteralInserts[noteKey] = std::move(none);
    };
    const auto seen = session.LiteralInserts.find(noteKey);
    if (seen == session.LiteralInserts.end() || !LiteralFormCurrent(*seen->second)) {
        note(false); // one-off queries cost no probe
        return;
    }
    if (seen->second->Probed) {
        return;
    }
    note(true);
    if (d.Tr.Sql.size() != 1 || d.Stmts.size() != 1 || !d.Tr.StoreTargets.empty() || !d.Tr.ReturningBinds.empty() ||
        !d.Tr.StoreFallbackSql.isEmpty()) {
        return;
    }
    try {
        const QString probe = ProbeStatement(shape);
        TSourceShape probeShape;
        if (!SourceQueryShape(probe, probeShape)) {
            return;
        }
        TParseResult parsed = ParseStatement(probe);
        if (!parsed.Ok() || parsed.Statement->Kind != TNodeKind::nkSelectStmt) {
            return;
        }
        TTranslator translator(session, probe);
        StatementTranslated();
        TTranslation tr = translator.Translate(*parsed.Statement);
        if (tr.Sql.size() != 1 || !tr.IsQuery || tr.IsWrite || tr.NoWait != d.Tr.NoWait || tr.IsUpdate != d.Tr.IsUpdate ||
            tr.BindNames != d.Tr.BindNames || tr.Aliases != d.Tr.Aliases || !tr.StoreTargets.empty() ||
            !tr.ReturningBinds.empty() || !tr.StoreFallbackSql.isEmpty() || !SameColumns(tr.Columns, d.Tr.Columns)) {
            return;
        }
        // The literals follow the parameters the query's binds use.
        const int firstParam = sqlite3_bind_parameter_count(d.Stmts.front()) + 1;
        QString form;
        if (!QueryParamForm(shape, sql, d.Tr.Sql.front(), probeShape, probe, tr.Sql.front(), firstParam, form)) {
            return;
        }
        tr.Sql = QStringList{form};
        std::vector<sqlite3_stmt *> none;
        TQueryCache::TKey key = TQueryCache::KeyOfShape(shape.Shape, TranslationScope(session));
        key.Catalog = catalog;
        key.Code = code;
        session.QueryCache->Give(key, tr, d.CommandCode, none);
    } catch (const EEngineError &) {
        // the probe does not translate: the values matter
    }
}

} // namespace engine
