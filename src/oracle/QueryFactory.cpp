#include "oracle/QueryFactory.h"

#include "engine/sql/Lexer.h"

#include "core/ConfigManager.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TSQLLines

void TSQLLines::Clear()
{
    FLines.clear();
    FBinds.clear();
}

void TSQLLines::Add(const QString &Line)
{
    FLines << Line;
}

void TSQLLines::AddBind(const QString &Name, const QString &Value)
{
    FBinds << TBind{int(FLines.size()), Name, Value};
    FLines << Name;
}

QString TSQLLines::Text() const
{
    return FLines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------------------------
// Names and values

EOracleNameError::EOracleNameError(const QString &Message)
    : std::runtime_error(Message.toStdString())
{
}

namespace {

// Characters no script can carry inside a name: every reader ends a line at them (the C0 and C1
// controls, DEL, and the Unicode line and paragraph separators).
bool QueryFactoryIsControl(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
}

void QueryFactoryCheckName(const QString &Name)
{
    const QString problem = OracleNameProblem(Name);
    if (!problem.isEmpty()) {
        throw EOracleNameError(problem);
    }
}

// The words Oracle reserves in SQL: such a name must be quoted even when it is upper case. The
// embedded engine's lexer keeps Oracle's list.
bool QueryFactoryIsReservedWord(const QString &Name)
{
    return engine::IsReservedWord(Name);
}

// An upper-case identifier Oracle reads back as the same name without quotes.
bool QueryFactoryIsPlainUpperName(const QString &Name)
{
    if (Name.isEmpty() || Name[0] < u'A' || Name[0] > u'Z') {
        return false;
    }
    for (const QChar c : Name) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'$'
              || u == u'#')) {
            return false;
        }
    }
    return !QueryFactoryIsReservedWord(Name);
}

IQueryFactoryConnectionInfo *QueryFactoryInfo = nullptr; // not owned

QList<TOracleFactoryQueryClass> &QueryFactoryClassList()
{
    static QList<TOracleFactoryQueryClass> list;
    return list;
}

} // namespace

QString OracleNameProblem(const QString &Name)
{
    if (Name.contains(QLatin1Char('"')) || Name.contains(QChar(0))) {
        return QStringLiteral("The name %1 cannot be used: an Oracle name cannot contain a double "
                              "quote or a NUL character.")
            .arg(VisibleOracleName(Name));
    }
    if (std::any_of(Name.cbegin(), Name.cend(), QueryFactoryIsControl)) {
        return QStringLiteral("The name \"%1\" cannot be written into SQL or a script: it holds a "
                              "line break or another control character, which would end the line "
                              "and let the rest of the name run as commands of the script.")
            .arg(VisibleOracleName(Name));
    }
    return {};
}

QString VisibleOracleName(const QString &Name)
{
    if (std::none_of(Name.cbegin(), Name.cend(), QueryFactoryIsControl)) {
        return Name;
    }
    QString text;
    text.reserve(Name.size() + 8);
    for (const QChar c : Name) {
        if (!QueryFactoryIsControl(c)) {
            text += c;
        } else if (c == u'\n') {
            text += QLatin1String("<LF>");
        } else if (c == u'\r') {
            text += QLatin1String("<CR>");
        } else if (c == u'\t') {
            text += QLatin1String("<TAB>");
        } else {
            text += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        }
    }
    return text;
}

QString QuoteOracleName(const QString &DictionaryName)
{
    QueryFactoryCheckName(DictionaryName);
    return QLatin1Char('"') + DictionaryName + QLatin1Char('"');
}

QString QuoteOracleNameIfNeeded(const QString &DictionaryName)
{
    QueryFactoryCheckName(DictionaryName);
    return QueryFactoryIsPlainUpperName(DictionaryName) ? DictionaryName
                                                         : QuoteOracleName(DictionaryName);
}

QString TypedOracleName(const QString &TypedName)
{
    const QString name = TypedName.trimmed();
    if (name.isEmpty()) {
        throw EOracleNameError(QStringLiteral("No name has been given: an Oracle name cannot be empty."));
    }
    if (name.startsWith(QLatin1Char('"'))) {
        if (name.size() < 2 || !name.endsWith(QLatin1Char('"'))) {
            throw EOracleNameError(
                QStringLiteral("The name %1 cannot be used: its closing double quote is missing.")
                    .arg(name));
        }
        const QString inner = name.mid(1, name.size() - 2);
        if (inner.isEmpty()) {
            throw EOracleNameError(
                QStringLiteral("The name %1 cannot be used: an Oracle name cannot be empty.").arg(name));
        }
        QueryFactoryCheckName(inner);
        return inner;
    }
    QueryFactoryCheckName(name);
    // Without quotes Oracle reads a letter, then letters, digits, "_", "$" and "#", and folds the
    // letters to upper case; anything else would be read as another name or fail later.
    bool plain = name.at(0).isLetter();
    for (const QChar c : name) {
        plain = plain && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
                          || c == QLatin1Char('#'));
    }
    if (!plain) {
        throw EOracleNameError(
            QStringLiteral("The name %1 cannot be used: a name without double quotes starts with a "
                           "letter and holds only letters, digits, \"_\", \"$\" and \"#\". Put "
                           "the name in double quotes to keep it as written.")
                .arg(name));
    }
    return name.toUpper();
}

QStringList SplitOracleName(const QString &Name)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    for (const QChar c : Name) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        }
        if (c == QLatin1Char('.') && !quoted) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

QString QuoteTypedOracleName(const QString &TypedName)
{
    return QuoteOracleName(TypedOracleName(TypedName));
}

QString QuoteSQLLiteral(const QString &Value)
{
    return QLatin1Char('\'') + QString(Value).replace(QLatin1Char('\''), QStringLiteral("''"))
           + QLatin1Char('\'');
}

QString QuoteSQLPassword(const QString &Password)
{
    if (Password.contains(QLatin1Char('"')) || Password.contains(QChar(0))) {
        throw EOracleNameError(QStringLiteral(
            "An Oracle password cannot contain a double quote or a NUL character."));
    }
    return QLatin1Char('"') + Password + QLatin1Char('"');
}

QString CheckSQLNumber(const QString &Value, const QString &FieldCaption)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = Value.trimmed();
    if (!number.match(text).hasMatch()) {
        throw EOracleNameError(
            QStringLiteral("%1 must be a whole number: \"%2\" is not.").arg(FieldCaption, Value));
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Connection information

void SetQueryFactoryConnectionInfo(IQueryFactoryConnectionInfo *Info)
{
    QueryFactoryInfo = Info;
}

IQueryFactoryConnectionInfo &QueryFactoryConnectionInfo()
{
    static TNullQueryFactoryConnectionInfo nullInfo;
    return QueryFactoryInfo ? *QueryFactoryInfo : nullInfo;
}

// ---------------------------------------------------------------------------------------------
// Registry

bool QueryFactoryDetail::RegisterQueryClass(TOracleFactoryQueryClass QueryClass)
{
    QueryFactoryClassList() << QueryClass;
    return true;
}

const QList<TOracleFactoryQueryClass> &RegisteredQueryClasses()
{
    return QueryFactoryClassList();
}

TOracleFactoryQueryClass FindQueryClass(const QString &Name)
{
    for (TOracleFactoryQueryClass c : QueryFactoryClassList()) {
        if (QLatin1String(c->Name) == Name) {
            return c;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TOracleFactoryQuery

TOracleFactoryQuery::TOracleFactoryQuery(const QString &ASchemaName, const QString &AObjectName,
                                         const QStringList &ACustomInfo)
    : FCustomInfo(ACustomInfo)
    , FObjectName(AObjectName)
    , FSchemaName(ASchemaName)
{
}

const TOracleVersion &TOracleFactoryQuery::OraVersion()
{
    if (FOraVersion[0] == 0) {
        FOraVersion = QueryFactoryConnectionInfo().GetOracleVersion(FConnID);
    }
    return FOraVersion;
}

QString TOracleFactoryQuery::GetOptimizerHint()
{
    if (ConfigManager && ConfigManager->Oracle()) {
        return ConfigManager->Oracle()->DDQueryOptimizer;
    }
    return {};
}

void TOracleFactoryQuery::AddBindLine(TSQLLines &SQL, const QString &Name, const QString &Value)
{
    SQL.AddBind(Name.startsWith(QLatin1Char(':')) ? Name : QLatin1Char(':') + Name, Value);
}

QString TOracleFactoryQuery::Custom(int Index) const
{
    return Index < FCustomInfo.size() ? FCustomInfo[Index] : QString();
}

void TOracleFactoryQuery::SetConnection(TConnID AConnID, bool AUseDBAViews)
{
    FConnID = AConnID;
    FUseDBAViews = AUseDBAViews;
    FOraViewPrefix = AUseDBAViews ? QStringLiteral("DBA") : QStringLiteral("ALL");
}

// ---------------------------------------------------------------------------------------------
// TOracleQueryFactory

void TOracleQueryFactory::BuildQuery(TConnID ConnID, const QString &SchemaName,
                                     const QString &ObjectName,
                                     TOracleFactoryQueryClass DDQueryClass, TSQLLines &SQL,
                                     const QStringList &CustomInfo) const
{
    IQueryFactoryConnectionInfo &info = QueryFactoryConnectionInfo();
    const QString schema = SchemaName.isEmpty() ? info.GetUserName(ConnID) : SchemaName;
    std::unique_ptr<TOracleFactoryQuery> query = DDQueryClass->Create(schema, ObjectName, CustomInfo);
    SQL.Clear();
    query->SetConnection(ConnID, info.UseDBAViews(ConnID));
    query->GenerateSQL(SQL);
}

void TOracleQueryFactory::BuildQuery(TConnID ConnID, const QString &SchemaName,
                                     const QString &ObjectName,
                                     TOracleFactoryQueryClass DDQueryClass, TSQLLines &SQL,
                                     const QString &CustomInfo) const
{
    BuildQuery(ConnID, SchemaName, ObjectName, DDQueryClass, SQL, QStringList{CustomInfo});
}

void TOracleQueryFactory::BuildQuery(TConnID ConnID, TOracleFactoryQueryClass DDQueryClass,
                                     TSQLLines &SQL) const
{
    BuildQuery(ConnID, QString(), QString(), DDQueryClass, SQL, QStringList{});
}

TOracleQueryFactory &OracleQueryFactory()
{
    if (auto *made = dynamic_cast<TOracleQueryFactory *>(OracleQueryFactorySeam)) {
        return *made;
    }
    static TOracleQueryFactory factory;
    return factory;
}
