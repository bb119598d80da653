// Translation of the SQL/XML functions (functions/XmlFunctions.cpp and functions/XmlQuery.cpp hold
// the SQL functions they become): the generation functions XMLELEMENT with XMLATTRIBUTES,
// XMLFOREST, XMLAGG, XMLCONCAT, XMLCDATA, XMLCOMMENT, XMLPI, the conversions XMLSERIALIZE,
// XMLPARSE, XMLCAST and XMLSEQUENCE, the queries XMLQUERY and XMLEXISTS, and XMLTABLE as a FROM
// item.

#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Translator.h"
#include "engine/functions/TypeRulesHelpers.h"

namespace engine {

namespace {

constexpr int kXmlTableColumns = 100;  // as many value columns as ora_xmltable has

TOraType XmlType()
{
    return TOraType::Simple(TOraTypeCode::otXmlType);
}

bool IsXml(const TOraType &type)
{
    return type.Code == TOraTypeCode::otXmlType;
}

}  // namespace

// A value as the text it has in XML: XMLTYPE as it is, dates and timestamps in the XML Schema
// form (2024-05-01, 2024-05-01T10:30:00.000000), other values as TO_CHAR writes them.
QString TTranslator::XmlValueText(const TExpr &value)
{
    const TOraType &type = value.Type;
    if (IsXml(type) || type.IsNull() || type.IsCharacter()) {
        return value.Sql;
    }
    if (type.Code == TOraTypeCode::otDate) {
        return QStringLiteral("substr(%1, 1, 10)").arg(value.Sql);
    }
    if (type.IsTimestamp()) {
        const int fraction = type.EffectiveFractional();
        return QStringLiteral("replace(substr(%1, 1, %2), ' ', 'T')").arg(value.Sql).arg(fraction > 0 ? 20 + fraction : 19);
    }
    const TSqlCall text = ResolveImplicitConversion(type, TOraType::Varchar2(4000));
    return text.Ok() ? text.Render({value.Sql}) : value.Sql;
}

// A value as element content: XMLTYPE as markup, anything else as escaped text.
QString TTranslator::XmlContent(const TExpr &value, bool escape)
{
    if (IsXml(value.Type) || !escape) {
        return XmlValueText(value);
    }
    return QStringLiteral("ora_xml_escape(%1)").arg(XmlValueText(value));
}

// The name of an argument of XMLFOREST or XMLATTRIBUTES: its alias, or the name of the column
// it is; ORA-19208 for other expressions without an alias.
QString TTranslator::XmlArgumentName(const TFunctionCallExpr &call, size_t index)
{
    const TIdent &alias = call.Xml->Aliases[index];
    if (!alias.IsEmpty()) {
        return alias.Name;
    }
    if (const auto *column = call.Args[index].Value->As<TColumnRefExpr>(); column != nullptr && !column->Parts.empty()) {
        return column->Parts.back().Name;
    }
    Fail(19208, QStringLiteral("parameter %1 of function %2 must be aliased").arg(index + 1).arg(call.FunctionName()),
         call.Args[index].Value->Offset);
}

TTranslator::TExpr TTranslator::XmlCall(const TFunctionCallExpr &call, TScope &scope)
{
    const TXmlOptions &xml = *call.Xml;
    const QString name = call.FunctionName();
    const auto arg = [&](size_t i) { return Expr(*call.Args[i].Value, scope); };
    const auto needArgs = [&](size_t min, size_t max) {
        if (call.Args.size() < min || call.Args.size() > max) {
            Fail(909, QStringLiteral("invalid number of arguments"), call.Offset);
        }
    };
    const auto needXml = [&](const TExpr &value, size_t i) {
        if (!IsXml(value.Type) && !value.Type.IsNull()) {
            Fail(932, QStringLiteral("inconsistent datatypes: expected - got %1").arg(value.Type.DataTypeName()),
                 call.Args[i].Value->Offset);
        }
    };
    const auto attributes = [&](const TFunctionCallExpr &attrs) {
        QStringList parts;
        for (size_t i = 0; i < attrs.Args.size(); ++i) {
            const TExpr value = Expr(*attrs.Args[i].Value, scope);
            parts << SqlText(XmlArgumentName(attrs, i)) << XmlValueText(value);
        }
        return parts.isEmpty() ? QStringLiteral("''") : QStringLiteral("ora_xml_attrs(%1)").arg(parts.join(QStringLiteral(", ")));
    };

    if (name == QLatin1String("XMLELEMENT")) {
        const QString elementName = xml.EvalName ? Expr(*xml.EvalName, scope).Sql : SqlText(xml.ElementName.Name);
        QString attrs = QStringLiteral("''");
        QStringList parts;
        for (size_t i = 0; i < call.Args.size(); ++i) {
            const auto *inner = call.Args[i].Value->As<TFunctionCallExpr>();
            if (i == 0 && inner != nullptr && inner->Xml && inner->FunctionName() == QLatin1String("XMLATTRIBUTES")) {
                attrs = attributes(*inner);
                continue;
            }
            parts << XmlContent(arg(i), !xml.NoEscaping);
        }
        return {QStringLiteral("ora_xml_elem(%1, %2%3)")
                    .arg(elementName, attrs, parts.isEmpty() ? QString() : QStringLiteral(", ") + parts.join(QStringLiteral(", "))),
                XmlType(), false};
    }
    if (name == QLatin1String("XMLATTRIBUTES")) {
        Fail(904, QStringLiteral("\"XMLATTRIBUTES\": invalid identifier"), call.Offset);
    }
    if (name == QLatin1String("XMLFOREST")) {
        needArgs(1, 1000);
        QStringList parts;
        for (size_t i = 0; i < call.Args.size(); ++i) {
            parts << SqlText(XmlArgumentName(call, i)) << XmlContent(arg(i), true);
        }
        return {QStringLiteral("ora_xml_forest(%1)").arg(parts.join(QStringLiteral(", "))), XmlType(), true};
    }
    if (name == QLatin1String("XMLAGG")) {
        needArgs(1, 1);
        const TExpr value = arg(0);
        needXml(value, 0);
        // the values joined as LISTAGG joins them (in the ORDER BY order), without its length
        // limit; no rows give NULL
        QStringList operands{value.Sql, QStringLiteral("''")};
        QList<TOraType> types{TOraType::Varchar2(4000), TOraType::Char(1)};
        for (const TOrderItem &k : call.WithinGroup) {
            const TExpr e = Expr(*k.Expr, scope);
            operands << e.Sql << (k.Desc ? QStringLiteral("'DESC'") : QStringLiteral("'ASC'"));
            types << e.Type << TOraType::Char(4);
        }
        QString joined = Call(ResolveFunction(QStringLiteral("LISTAGG"), types), operands, call.Offset);
        const QLatin1String plain("ora_listagg(");
        if (joined.startsWith(plain)) {
            joined = QStringLiteral("ora_listagg_long(") + joined.mid(plain.size());
        }
        return {joined, XmlType(), true};
    }
    if (name == QLatin1String("XMLCONCAT")) {
        needArgs(1, 1000);
        QStringList parts;
        for (size_t i = 0; i < call.Args.size(); ++i) {
            const TExpr value = arg(i);
            needXml(value, i);
            parts << value.Sql;
        }
        return {QStringLiteral("ora_xml_concat(%1)").arg(parts.join(QStringLiteral(", "))), XmlType(), true};
    }
    if (name == QLatin1String("XMLCDATA") || name == QLatin1String("XMLCOMMENT")) {
        needArgs(1, 1);
        return {QStringLiteral("%1(%2)")
                    .arg(name == QLatin1String("XMLCDATA") ? QStringLiteral("ora_xml_cdata") : QStringLiteral("ora_xml_comment"),
                         XmlValueText(arg(0))),
                XmlType(), true};
    }
    if (name == QLatin1String("XMLPI")) {
        needArgs(0, 1);
        const QString target = xml.EvalName ? Expr(*xml.EvalName, scope).Sql : SqlText(xml.ElementName.Name);
        return {QStringLiteral("ora_xml_pi(%1, %2)").arg(target, call.Args.empty() ? QStringLiteral("NULL") : XmlValueText(arg(0))),
                XmlType(), false};
    }
    if (name == QLatin1String("XMLPARSE")) {
        needArgs(1, 1);
        return {QStringLiteral("ora_xml_parse(%1, %2)").arg(XmlValueText(arg(0))).arg(xml.Document ? 1 : 0), XmlType(), true};
    }
    if (name == QLatin1String("XMLSERIALIZE")) {
        needArgs(1, 1);
        TOraType returning = TOraType::Simple(TOraTypeCode::otClob);
        if (xml.Returning) {
            const TTypeSpec &spec = *xml.Returning;
            if (!TOraType::FromName(spec.Name, spec.Length.value_or(spec.Precision.value_or(-1)),
                                    spec.Length ? -1 : spec.Scale.value_or(-1), spec.Semantics == TCharSemantics::csChar,
                                    returning) ||
                !(returning.IsCharacter() || returning.Code == TOraTypeCode::otBlob)) {
                Fail(902, QStringLiteral("invalid datatype"), spec.Offset);
            }
        }
        const int limit = returning.IsLob() ? 0 : returning.DataLength();
        QString sql = QStringLiteral("ora_xml_serialize(%1, %2, %3, %4)")
                          .arg(XmlValueText(arg(0)))
                          .arg(xml.Document ? 1 : 0)
                          .arg(xml.Indent)
                          .arg(limit);
        if (returning.Code == TOraTypeCode::otBlob) {
            sql = QStringLiteral("CAST(%1 AS BLOB)").arg(sql);
        }
        return {sql, returning, true};
    }
    if (name == QLatin1String("XMLCAST")) {
        needArgs(1, 1);
        const TTypeSpec &spec = *xml.Returning;
        TOraType type;
        if (!TOraType::FromName(spec.Name, spec.Length.value_or(spec.Precision.value_or(-1)), spec.Length ? -1 : spec.Scale.value_or(-1),
                                spec.Semantics == TCharSemantics::csChar, type)) {
            Fail(902, QStringLiteral("invalid datatype"), spec.Offset);
        }
        const TExpr value = arg(0);
        needXml(value, 0);
        return {XmlTextAs(QStringLiteral("ora_xml_cast(%1)").arg(value.Sql), type), type, true};
    }
    if (name == QLatin1String("XMLSEQUENCE")) {
        needArgs(1, 1);
        const TExpr value = arg(0);
        needXml(value, 0);
        return {QStringLiteral("ora_xml_sequence(%1)").arg(value.Sql), TOraType(), false};
    }
    // XMLQUERY / XMLEXISTS: the query, then what PASSING gives with the names it gives them
    needArgs(1, 1000);
    const auto *query = call.Args[0].Value->As<TLiteralExpr>();
    if (query == nullptr || query->LitKind != TLiteralKind::lkString) {
        Fail(19102, QStringLiteral("XQuery string literal expected"), call.Args[0].Value->Offset);
    }
    QStringList operands{SqlText(query->Value)};
    for (size_t i = 1; i < call.Args.size(); ++i) {
        operands << XmlValueText(arg(i)) << SqlText(xml.Aliases[i].Name);
    }
    if (name == QLatin1String("XMLEXISTS")) {
        return {QStringLiteral("ora_xml_exists(%1)").arg(operands.join(QStringLiteral(", "))),
                TOraType::Simple(TOraTypeCode::otBoolean), false};
    }
    return {QStringLiteral("ora_xml_query(%1)").arg(operands.join(QStringLiteral(", "))), XmlType(), true};
}

// The text an XML value gives, made a value of type: dates and timestamps read in the XML
// Schema form, the rest converted as CAST converts text.
QString TTranslator::XmlTextAs(const QString &text, const TOraType &type)
{
    if (type.Code == TOraTypeCode::otDate) {
        return QStringLiteral("ora_xml_datetime(%1, 0)").arg(text);
    }
    if (type.Code == TOraTypeCode::otTimestamp) {
        return QStringLiteral("ora_xml_datetime(%1, 1)").arg(text);
    }
    if (IsXml(type)) {
        return text;
    }
    const TSqlCall cast = ResolveCast(TOraType::Varchar2(4000), type);
    if (!cast.Ok()) {
        Fail(cast.ErrorCode, cast.ErrorMessage, -1);
    }
    return cast.Render({text});
}

QString TTranslator::XmlTableItem(const TXmlTableRef &table, TScope &scope)
{
    if (table.Passing.size() > 1) {
        Fail(19114, QStringLiteral("XPST0003 - error during parsing the XQuery expression: only one PASSING value is supported"),
             table.Passing[1]->Offset);
    }
    const QString doc = table.Passing.empty() ? QStringLiteral("NULL") : XmlValueText(Expr(*table.Passing[0], scope));
    const QString contextName = table.PassingNames.empty() ? QString() : table.PassingNames[0].Name;
    QString namespaces;
    for (const TXmlNamespace &ns : table.Namespaces) {
        namespaces += ns.Prefix.isEmpty() ? QStringLiteral(" xmlns=\"%1\"").arg(ns.Uri)
                                          : QStringLiteral(" xmlns:%1=\"%2\"").arg(ns.Prefix, ns.Uri);
    }
    TItem item;
    item.Name = table.Alias.Name;
    item.SqlAlias = QStringLiteral("t%1").arg(++FAliasCounter);
    QStringList specs;
    if (table.Columns.empty()) {
        item.Columns.push_back({QStringLiteral("COLUMN_VALUE"), item.SqlAlias + QStringLiteral(".node"), XmlType(), true});
    }
    for (const TXmlColumn &c : table.Columns) {
        for (const TColumn &existing : item.Columns) {
            if (existing.Name == c.Name.Name) {
                Fail(957, QStringLiteral("duplicate column name"), c.Name.Offset);
            }
        }
        if (c.Ordinality) {
            item.Columns.push_back({c.Name.Name, item.SqlAlias + QStringLiteral(".ord"), TOraType::Number(), false});
            continue;
        }
        if (specs.size() == kXmlTableColumns) {
            Fail(1792, QStringLiteral("maximum number of columns in a table or view is %1").arg(kXmlTableColumns), c.Name.Offset);
        }
        TOraType type = TOraType::Varchar2(4000);
        if (c.Type && !TOraType::FromName(c.Type->Name, c.Type->Length.value_or(c.Type->Precision.value_or(-1)),
                                           c.Type->Length ? -1 : c.Type->Scale.value_or(-1),
                                           c.Type->Semantics == TCharSemantics::csChar, type)) {
            Fail(902, QStringLiteral("invalid datatype"), c.Type->Offset);
        }
        const QString path = c.Path.isEmpty() ? c.Name.Name : c.Path;
        const QString raw = QStringLiteral("%1.c%2").arg(item.SqlAlias).arg(specs.size());
        specs << (IsXml(type) ? QStringLiteral("x") : QStringLiteral("v")) + path;
        QString sql = XmlTextAs(raw, type);
        if (c.Default) {
            const TExpr value = Expr(*c.Default, scope);
            const TSqlCall conv = ResolveImplicitConversion(value.Type, type);
            sql = QStringLiteral("coalesce(%1, %2)").arg(sql, conv.Ok() ? conv.Render({value.Sql}) : value.Sql);
        }
        item.Columns.push_back({c.Name.Name, sql, type, true});
    }
    scope.Items.push_back(item);
    // no PASSING: the name is NULL, and the query runs without a context item
    return QStringLiteral("ora_xmltable(%1, %2, %3, %4, %5) AS %6")
        .arg(doc, SqlText(table.Path), table.Passing.empty() ? QStringLiteral("NULL") : SqlText(contextName),
             SqlText(namespaces.trimmed()),
             SqlText(specs.join(QChar(0x1f))), item.SqlAlias);
}

}  // namespace engine
