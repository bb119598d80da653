// DBMS_XMLGEN: the rows of a query as XML, in canonical form. A context (NEWCONTEXT from a query's
// text or an open cursor variable) keeps the statement, the tags and the row limits; each GETXML
// reads the next rows (all, or MAXROWS of them after SKIPROWS) and writes them as Oracle does:
//
//   <?xml version="1.0"?>
//   <ROWSET>
//    <ROW>
//     <ID>1</ID>
//    </ROW>
//   </ROWSET>
//
// one blank of indentation a level, NULL columns left out, written as xsi:nil or as empty tags
// (SETNULLHANDLING); dates in the session's NLS formats, numbers as TO_CHAR writes them, RAW
// as hexadecimal digits, XMLTYPE columns as their markup, a CURSOR(subquery) column as an element
// of its rows (<EMPS><EMPS_ROW>...</EMPS_ROW></EMPS>), an object column as an element of its
// attributes (<POINT><X>1</X><Y>2</Y></POINT>). A query without rows gives NULL.

#include "engine/plsql/PlsqlPkgCommon.h"
#include "engine/plsql/PlsqlStored.h"

#include "engine/Engine.h"
#include "engine/types/FormatModel.h"
#include "engine/types/OraDateTime.h"

#include <map>

namespace engine {

namespace {

constexpr const char *kXmlgen = "DBMS_XMLGEN";

enum TXgNulls { xnDrop = 0, xnAttr = 1, xnEmpty = 2 };

struct TXgContext {
    QString Sql;                          // empty for a context made from a cursor variable
    std::shared_ptr<TStatement> Stmt;
    std::map<QString, QVariant> Binds;
    bool Executed = false;
    bool Exhausted = false;
    bool RowTagSet = false, RowSetTagSet = false;
    QString RowTag = QStringLiteral("ROW");
    QString RowSetTag = QStringLiteral("ROWSET");
    qint64 MaxRows = -1;                  // -1: all
    qint64 SkipRows = 0;
    bool Skipped = false;
    int Nulls = xnDrop;
    bool Escape = true;
    qint64 Processed = 0;                 // rows of the last GETXML
};

struct TXgState {
    std::map<qint64, TXgContext> Contexts;
    qint64 Next = 1;
};

TXgState &XgState(TPlsqlRunContext &ctx)
{
    return PkgState<TXgState>(ctx, kXmlgen);
}

template <typename F>
auto XgEngine(F f)
{
    try {
        return f();
    } catch (const EEngineError &e) {
        PlsqlRaise(e.Code(), e.Message());
    }
}

TXgContext &XgContext(TPlsqlRunContext &ctx, const TPlValue &handle)
{
    TXgState &st = XgState(ctx);
    auto it = handle.IsNull() ? st.Contexts.end() : st.Contexts.find(*PkInt(handle));
    if (it == st.Contexts.end()) {
        PlsqlRaise(19010, QStringLiteral("Cannot insert XML fragments: invalid DBMS_XMLGEN context handle"));
    }
    return it->second;
}

QString XgEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += ch;
        }
    }
    return out;
}

QString XgUnescaped(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&apos;"), QLatin1String("'"));
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

// A column name as an element name: characters XML does not allow in a name become _xHHHH_.
QString XgTag(const QString &name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar ch = name[i];
        const bool start = ch.isLetter() || ch == QLatin1Char('_');
        const bool inner = start || ch.isDigit() || ch == QLatin1Char('-') || ch == QLatin1Char('.');
        if (i == 0 ? start : inner) {
            out += ch;
        } else {
            out += QStringLiteral("_x%1_").arg(QString::number(ch.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        }
    }
    return out;
}

void XgExecute(TXgContext &c, TSession *session)
{
    if (!c.Stmt) {
        if (!session) {
            PlsqlRaise(1012, QStringLiteral("not logged on"));
        }
        c.Stmt = XgEngine([&] { return std::shared_ptr<TStatement>(session->Prepare(c.Sql)); });
        if (!c.Stmt->IsQuery()) {
            PlsqlRaise(19206, QStringLiteral("Invalid value for query or REF CURSOR parameter"));
        }
    }
    for (const auto &[name, value] : c.Binds) {
        XgEngine([&, &name = name, &value = value] { c.Stmt->Bind(name, value); });
    }
    XgEngine([&] { c.Stmt->Execute(); });
    c.Executed = true;
    c.Exhausted = false;
    c.Skipped = false;
}

// One column's value as element content.
QString XgValue(TPlsqlRunContext &ctx, TStatement &stmt, int column, const TColumnInfo &info, bool escape, bool *isNull)
{
    const TRawCell cell = stmt.RawValue(column);
    *isNull = cell.Kind == TRawCell::rcNull;
    if (*isNull) {
        return QString();
    }
    if (info.Type.IsDatetime() && cell.Kind == TRawCell::rcText) {
        TOraDateTime dt;
        if (TOraDateTime::Decode(QString::fromUtf8(cell.Data, cell.Size), dt)) {
            const TNlsSettings &nls = PkgSession(ctx).Context.Nls;
            return DateToChar(dt, DefaultDateFormat(nls, info.Type.Code), nls, info.Type.Code);
        }
    }
    const QVariant v = XgEngine([&] { return stmt.Value(column); });
    if (v.typeId() == QMetaType::QByteArray) {
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    }
    const TPlValue pv = TPlValue::FromVariant(v);
    if (info.Type.IsNumeric()) {
        return PlNumberText(pv.IsNumber() ? pv : PlToNumber(pv));
    }
    const QString text = PlToText(pv);
    if (info.Type.Code == TOraTypeCode::otXmlType) {
        return text;
    }
    return escape ? XgEscaped(text) : text;
}

// An object as the element tag holding an element for each attribute, in the type's order
// (NULL attributes as NULL columns are); an attribute that is an object nests the same way.
QString XgObject(TPlsqlRunContext &ctx, const TXgContext &c, const QString &tag, const TPlRecord &object, const QString &indent)
{
    const TNlsSettings &nls = PkgSession(ctx).Context.Nls;
    QString body;
    const TPlTypeInfo &type = *object.Type;
    for (size_t i = 0; i < object.Values.size() && i < type.FieldNames.size(); ++i) {
        const TPlValue &v = object.Values[i];
        const QString field = XgTag(type.FieldNames[i]);
        const QString inner = indent + QLatin1Char(' ');
        if (v.IsNull()) {
            if (c.Nulls == xnAttr) {
                body += inner + QLatin1Char('<') + field + QLatin1String(" xsi:nil = \"true\"/>\n");
            } else if (c.Nulls == xnEmpty) {
                body += inner + QLatin1Char('<') + field + QLatin1String("/>\n");
            }
            continue;
        }
        if (const auto *nested = v.Kind == TPlValue::vkComposite ? dynamic_cast<const TPlRecord *>(v.C.get()) : nullptr;
            nested && nested->Type) {
            body += XgObject(ctx, c, field, *nested, inner);
            continue;
        }
        QString text;
        if (v.Kind == TPlValue::vkComposite) {
            text = PlToText(v);  // a collection attribute: the text SQL holds it in
        } else if (v.Kind == TPlValue::vkDate) {
            text = PlImplicitText(v, &nls);
        } else if (v.IsNumber()) {
            text = PlNumberText(v);
        } else {
            text = PlToText(v);
        }
        body += inner + QLatin1Char('<') + field + QLatin1Char('>') + (c.Escape ? XgEscaped(text) : text) + QLatin1String("</") +
                field + QLatin1String(">\n");
    }
    return indent + QLatin1Char('<') + tag + QLatin1String(">\n") + body + indent + QLatin1String("</") + tag +
           QLatin1String(">\n");
}

// The columns of the statement's current row as elements at indent. A CURSOR(subquery) column
// is an element holding an element <column>_ROW for each of its rows; an object column an
// element holding its attributes.
QString XgColumns(TPlsqlRunContext &ctx, const TXgContext &c, TStatement &stmt,
                  const QString &indent)
{
    const std::vector<TColumnInfo> &columns = stmt.Columns();
    QString body;
    for (int i = 0; i < int(columns.size()); ++i) {
        const TColumnInfo &info = columns[size_t(i)];
        const QString tag = XgTag(info.Name);
        if (info.Type.Code == TOraTypeCode::otRefCursor) {
            const QVariant value = XgEngine([&] { return stmt.Value(i); });
            if (!value.isNull()) {
                const std::shared_ptr<TStatement> rows =
                    XgEngine([&] { return PlsqlRowsCursor(PkgSession(ctx), value.toString()); });
                QString nested;
                while (XgEngine([&] { return rows->Next(); })) {
                    nested += indent + QLatin1Char(' ') + QLatin1Char('<') + tag +
                              QLatin1String("_ROW>\n");
                    nested += XgColumns(ctx, c, *rows, indent + QLatin1String("  "));
                    nested += indent + QLatin1Char(' ') + QLatin1String("</") + tag +
                              QLatin1String("_ROW>\n");
                }
                body += nested.isEmpty()
                            ? indent + QLatin1Char('<') + tag + QLatin1String("/>\n")
                            : indent + QLatin1Char('<') + tag + QLatin1String(">\n") + nested +
                                  indent + QLatin1String("</") + tag + QLatin1String(">\n");
                continue;
            }
        }
        if (info.Type.Code == TOraTypeCode::otObject && ctx.Host) {
            const QVariant raw = XgEngine([&] { return stmt.Value(i); });
            const TPlTypeInfoPtr type =
                raw.isNull() ? nullptr : PlsqlSessionResolver(*ctx.Host)->FindType({info.Type.NamedOwner(), info.Type.NamedName()});
            if (type && type->IsObject) {
                TPlVarType declared;
                declared.Kind = TPlTypeKind::tkComposite;
                declared.Composite = type;
                TPlValue object;
                PlCoerceInto(object, declared, PlValueOfSql(raw, info.Type));
                if (const auto *record = object.Kind == TPlValue::vkComposite ? dynamic_cast<const TPlRecord *>(object.C.get()) : nullptr;
                    record && record->Type) {
                    body += XgObject(ctx, c, tag, *record, indent);
                    continue;
                }
            }
        }
        bool isNull = false;
        const QString value = XgValue(ctx, stmt, i, info, c.Escape, &isNull);
        if (isNull) {
            if (c.Nulls == xnAttr) {
                body += indent + QLatin1Char('<') + tag + QLatin1String(" xsi:nil = \"true\"/>\n");
            } else if (c.Nulls == xnEmpty) {
                body += indent + QLatin1Char('<') + tag + QLatin1String("/>\n");
            }
            continue;
        }
        body += indent + QLatin1Char('<') + tag + QLatin1Char('>') + value + QLatin1String("</") +
                tag + QLatin1String(">\n");
    }
    return body;
}

// The next rows of the context as a document; NULL when there were none. With prolog false the
// XML declaration is left out (GETXMLTYPE).
TPlValue XgGetXml(TPlsqlRunContext &ctx, TXgContext &c, bool prolog)
{
    if (!c.Executed) {
        XgExecute(c, ctx.Session);
    }
    c.Processed = 0;
    if (c.Exhausted) {
        return TPlValue();
    }
    TStatement &stmt = *c.Stmt;
    if (!c.Skipped) {
        for (qint64 i = 0; i < c.SkipRows; ++i) {
            if (!XgEngine([&] { return stmt.Next(); })) {
                c.Exhausted = true;
                return TPlValue();
            }
        }
        c.Skipped = true;
    }
    const std::vector<TColumnInfo> &columns = stmt.Columns();
    const bool rowSet = !c.RowSetTag.isEmpty();
    const bool rowTag = !c.RowTag.isEmpty();
    const QString rowIndent = rowSet ? QStringLiteral(" ") : QString();
    const QString colIndent = rowIndent + (rowTag ? QStringLiteral(" ") : QString());
    QString body;
    while (c.MaxRows < 0 || c.Processed < c.MaxRows) {
        if (!XgEngine([&] { return stmt.Next(); })) {
            c.Exhausted = true;
            break;
        }
        ++c.Processed;
        if (rowTag) {
            body += rowIndent + QLatin1Char('<') + c.RowTag + QLatin1String(">\n");
        }
        body += XgColumns(ctx, c, stmt, colIndent);
        if (rowTag) {
            body += rowIndent + QLatin1String("</") + c.RowTag + QLatin1String(">\n");
        }
    }
    if (c.Processed == 0) {
        return TPlValue();
    }
    if (!rowSet && (c.Processed > 1 || !rowTag)) {
        if (c.Processed > 1 || columns.size() > 1) {
            PlsqlRaise(19202, QStringLiteral("Error occurred in XML processing\nLPX-00216: invalid character 0 (0x0)"));
        }
    }
    QString out = prolog ? QStringLiteral("<?xml version=\"1.0\"?>\n") : QString();
    if (rowSet) {
        out += QLatin1Char('<') + c.RowSetTag;
        if (c.Nulls == xnAttr) {
            out += QLatin1String(" xmlns:xsi = \"http://www.w3.org/2001/XMLSchema-instance\"");
        }
        out += QLatin1String(">\n") + body + QLatin1String("</") + c.RowSetTag + QLatin1String(">\n");
    } else {
        out += body;
    }
    return TPlValue::Str(out);
}

qint64 XgNewContext(TPlsqlRunContext &ctx, TXgContext c)
{
    TXgState &st = XgState(ctx);
    const qint64 id = st.Next++;
    st.Contexts[id] = std::move(c);
    return id;
}

TXgContext XgFromQuery(const TPlValue &query)
{
    TXgContext c;
    c.Sql = PkgText(query).trimmed();
    while (c.Sql.endsWith(QLatin1Char(';'))) {
        c.Sql.chop(1);
    }
    if (c.Sql.isEmpty()) {
        PlsqlRaise(19206, QStringLiteral("Invalid value for query or REF CURSOR parameter"));
    }
    return c;
}

TXgContext XgFromCursor(const TPlValue &value)
{
    TPlCursor *cursor = value.Kind == TPlValue::vkComposite ? dynamic_cast<TPlCursor *>(value.C.get()) : nullptr;
    if (!cursor || !cursor->IsOpen || !cursor->Stmt) {
        PlsqlRaise(1001, QStringLiteral("invalid cursor"));
    }
    TXgContext c;
    c.Stmt = cursor->Stmt;
    c.Executed = true;
    return c;
}

// A query given as text: its own context for the one call.
TPlValue XgOnce(TPlsqlRunContext &ctx, const TPlValue &query, bool prolog)
{
    TXgContext c = XgFromQuery(query);
    return XgGetXml(ctx, c, prolog);
}

QString XgTagArg(const TPlValue &v)
{
    return PkgText(v);
}

}  // namespace

void PlsqlRegisterDbmsXmlgen()
{
    const char *p = kXmlgen;
    PlsqlDefineBuiltinConstant(p, "NONE", TPlValue::Int(0));
    PlsqlDefineBuiltinConstant(p, "SCHEMA", TPlValue::Int(1));
    PlsqlDefineBuiltinConstant(p, "DTD", TPlValue::Int(2));
    PlsqlDefineBuiltinConstant(p, "DROP_NULLS", TPlValue::Int(xnDrop));
    PlsqlDefineBuiltinConstant(p, "NULL_ATTR", TPlValue::Int(xnAttr));
    PlsqlDefineBuiltinConstant(p, "EMPTY_TAG", TPlValue::Int(xnEmpty));
    PlsqlDefineBuiltinConstant(p, "ENTITY_ENCODE", TPlValue::Int(0));
    PlsqlDefineBuiltinConstant(p, "ENTITY_DECODE", TPlValue::Int(1));
    PlsqlDefineBuiltinConstant(p, "DEFAULT_ROWSETTAG", TPlValue::Str(QStringLiteral("ROWSET")));
    PlsqlDefineBuiltinConstant(p, "DEFAULT_ROWTAG", TPlValue::Str(QStringLiteral("ROW")));
    TPlVarType number;
    number.Kind = TPlTypeKind::tkNumber;
    PlsqlDefineBuiltinSubtype(p, "CTXHANDLE", number);
    PlsqlDefineBuiltinSubtype(p, "CTXTYPE", number);

    // The cursor form first: a cursor variable finds it, a text is refused by it and takes the
    // other; a value whose kind is known only when it runs may come to either.
    const auto newContext = [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        const bool cursor = a[0].Kind == TPlValue::vkComposite && dynamic_cast<TPlCursor *>(a[0].C.get());
        return TPlValue::Int(XgNewContext(ctx, cursor ? XgFromCursor(a[0]) : XgFromQuery(a[0])));
    };
    PlsqlDefineBuiltin(p, "NEWCONTEXT(QUERYSTRING SYS_REFCURSOR) NUMBER", newContext);
    PlsqlDefineBuiltin(p, "NEWCONTEXT(QUERYSTRING VARCHAR2) NUMBER", newContext);
    PlsqlDefineBuiltin(p, "CLOSECONTEXT(CTX NUMBER)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TXgContext &c = XgContext(ctx, a[0]);
        if (c.Stmt) {
            c.Stmt->Close();
        }
        XgState(ctx).Contexts.erase(*PkInt(a[0]));
        return TPlValue();
    });
    const auto getXml = [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        if (a[0].IsNumber()) {
            return XgGetXml(ctx, XgContext(ctx, a[0]), true);
        }
        return XgOnce(ctx, a[0], true);
    };
    const auto getXmlType = [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        if (a[0].IsNumber()) {
            return XgGetXml(ctx, XgContext(ctx, a[0]), false);
        }
        return XgOnce(ctx, a[0], false);
    };
    PlsqlDefineBuiltin(p, "GETXML(CTX NUMBER, DTDORSCHEMA NUMBER :=) CLOB", getXml);
    PlsqlDefineBuiltin(p, "GETXML(SQLQUERY VARCHAR2, DTDORSCHEMA NUMBER :=) CLOB", getXml);
    PlsqlDefineBuiltin(p, "GETXML(CTX NUMBER, TMPCLOB IN OUT CLOB, DTDORSCHEMA NUMBER :=) BOOLEAN",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TPlValue xml = XgGetXml(ctx, XgContext(ctx, a[0]), true);
                           if (xml.IsNull()) {
                               return TPlValue::Bool(false);
                           }
                           a[1] = std::move(xml);
                           return TPlValue::Bool(true);
                       });
    PlsqlDefineBuiltin(p, "GETXMLTYPE(CTX NUMBER, DTDORSCHEMA NUMBER :=) XMLTYPE", getXmlType);
    PlsqlDefineBuiltin(p, "GETXMLTYPE(SQLQUERY VARCHAR2, DTDORSCHEMA NUMBER :=) XMLTYPE", getXmlType);
    PlsqlDefineBuiltin(p, "SETROWTAG(CTX NUMBER, ROWTAGNAME VARCHAR2)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TXgContext &c = XgContext(ctx, a[0]);
        c.RowTag = XgTagArg(a[1]);
        c.RowTagSet = true;
        return TPlValue();
    });
    PlsqlDefineBuiltin(p, "SETROWSETTAG(CTX NUMBER, ROWSETTAGNAME VARCHAR2)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TXgContext &c = XgContext(ctx, a[0]);
        c.RowSetTag = XgTagArg(a[1]);
        c.RowSetTagSet = true;
        return TPlValue();
    });
    PlsqlDefineBuiltin(p, "SETMAXROWS(CTX NUMBER, MAXROWS NUMBER)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        const std::optional<qint64> n = PkInt(a[1]);
        XgContext(ctx, a[0]).MaxRows = n && *n >= 0 ? *n : -1;
        return TPlValue();
    });
    PlsqlDefineBuiltin(p, "SETSKIPROWS(CTX NUMBER, SKIPROWS NUMBER)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        XgContext(ctx, a[0]).SkipRows = std::max<qint64>(0, PkInt(a[1]).value_or(0));
        return TPlValue();
    });
    PlsqlDefineBuiltin(p, "SETNULLHANDLING(CTX NUMBER, FLAG NUMBER)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        const qint64 flag = PkInt(a[1]).value_or(0);
        XgContext(ctx, a[0]).Nulls = flag == xnAttr || flag == xnEmpty ? int(flag) : int(xnDrop);
        return TPlValue();
    });
    PlsqlDefineBuiltin(p, "SETCONVERTSPECIALCHARS(CTX NUMBER, CONV BOOLEAN)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        XgContext(ctx, a[0]).Escape = PkgBool(a[1], true);
        return TPlValue();
    });
    PlsqlDefineBuiltin(p, "USEITEMTAGSFORCOLL(CTX NUMBER)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        XgContext(ctx, a[0]);
        return TPlValue();
    });
    PlsqlDefineBuiltin(p, "USENULLATTRIBUTEINDICATOR(CTX NUMBER, ATTRIND BOOLEAN :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           XgContext(ctx, a[0]).Nulls = PkgBool(a[1], true) ? xnAttr : xnDrop;
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(p, "SETBINDVALUE(CTX NUMBER, BINDVARIABLENAME VARCHAR2, BINDVALUE VARCHAR2)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TXgContext &c = XgContext(ctx, a[0]);
                           QString name = PkgText(a[1]).trimmed();
                           if (name.startsWith(QLatin1Char(':'))) {
                               name.remove(0, 1);
                           }
                           c.Binds[name.toUpper()] = a[2].ToVariant();
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(p, "CLEARBINDVALUES(CTX NUMBER)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        XgContext(ctx, a[0]).Binds.clear();
        return TPlValue();
    });
    PlsqlDefineBuiltin(p, "GETNUMROWSPROCESSED(CTX NUMBER) NUMBER", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        return TPlValue::Int(XgContext(ctx, a[0]).Processed);
    });
    PlsqlDefineBuiltin(p, "RESTARTQUERY(CTX NUMBER)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TXgContext &c = XgContext(ctx, a[0]);
        if (c.Sql.isEmpty()) {
            PlsqlRaise(19206, QStringLiteral("Invalid value for query or REF CURSOR parameter"));
        }
        XgExecute(c, ctx.Session);
        return TPlValue();
    });
    PlsqlDefineBuiltin(p, "CONVERT(XMLDATA VARCHAR2, FLAG NUMBER :=) VARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        if (a[0].IsNull()) {
            return TPlValue();
        }
        const QString text = PkgText(a[0]);
        return TPlValue::Str(PkInt(a[1]).value_or(0) == 1 ? XgUnescaped(text) : XgEscaped(text));
    });
}

}  // namespace engine
