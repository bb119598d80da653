#include "language/CodeCompletion.h"

#include "language/AdvOracleSQLMemoStyler.h"
#include "language/CodeCompletionMgr.h"
#include "language/FormatSQLMgr.h"
#include "language/OracleSyntaxWords.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/DDQuerySourceSession.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <numeric>
#include <memory>

namespace
{

// A statement runs on the session: the list is not built.
struct ECompletionBusy {
};

struct TNamedColor {
    const char *Name;
    QRgb Rgb;
};

// The platform's colour names that lists and highlighters use.
constexpr TNamedColor ProposalNamedColors[] = {
    {"clBlack", 0x000000},   {"clMaroon", 0x800000}, {"clGreen", 0x008000},
    {"clOlive", 0x808000},   {"clNavy", 0x000080},   {"clPurple", 0x800080},
    {"clTeal", 0x008080},    {"clGray", 0x808080},   {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},     {"clLime", 0x00FF00},   {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},   {"clHotLight", 0x0066CC}, {"clWindowText", 0x000000},
};

TCharCase CaseKey()
{
    return FormatSQLManager()->Case_Key;
}
TCharCase CaseType()
{
    return FormatSQLManager()->Case_Type;
}
TCharCase CaseException()
{
    return FormatSQLManager()->Case_Exception;
}
TCharCase CaseOther()
{
    return FormatSQLManager()->Case_Other;
}

// The colours of the highlighter's attributes, as markup names.
struct TProposalColors {
    QString Identifier, DataType, Keyword, Exception, PLSQLWord, ProcedureName, TableName;
};

TProposalColors ColorsOf(const TAdvOracleSQLMemoStyler *Highlighter)
{
    TProposalColors c;
    if (Highlighter == nullptr) {
        return c;
    }
    c.Identifier = ProposalColorName(Highlighter->Element(ossDefault).Color);
    c.DataType = ProposalColorName(Highlighter->Element(ossOracleTypes).Color);
    c.Keyword = ProposalColorName(Highlighter->Element(ossOracleKeywords).Color);
    c.Exception = ProposalColorName(Highlighter->Element(ossOracleExceptions).Color);
    c.PLSQLWord = ProposalColorName(Highlighter->Element(ossOraclePLSqlKeywords).Color);
    c.ProcedureName = ProposalColorName(Highlighter->Element(ossPLSQLNames).Color);
    c.TableName = ProposalColorName(Highlighter->Element(ossTableNames).Color);
    return c;
}

// "\color{...}", or nothing for the colour "none".
QString Cmd(const QString &Color)
{
    return Color.isEmpty() ? QString() : QStringLiteral("\\color{") + Color + QLatin1Char('}');
}

QString Col()
{
    return QStringLiteral(" \\column{}");
}

bool HasQuote(const QString &S)
{
    return S.contains(QLatin1Char('"')) || S.contains(QLatin1Char('\''));
}

TOracleManager *Manager()
{
    return TOracleManager::Instance();
}

bool SessionBusy(TConnID ConnID)
{
    TOracleManager *m = Manager();
    if (m == nullptr) {
        return false;
    }
    if (m->CallRunningOn(ConnID)) {
        return true;
    }
    const TBrenvoSession *s = m->FindSession(ConnID);
    return s != nullptr && s->IsQueryRunning();
}

// Opens a dictionary query; a query that fails to open gives no dataset.
std::unique_ptr<TBrenvoDataset> OpenList(TConnID ConnID, TOracleFactoryQueryClass Class,
                                         const QString &Schema, const QString &Object,
                                         const QStringList &CustomInfo, QAction *CancelAction,
                                         bool UniDirectional = false)
{
    if (SessionBusy(ConnID)) {
        throw ECompletionBusy();
    }
    TOracleManager *m = Manager();
    if (m == nullptr) {
        return nullptr;
    }
    try {
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(ConnID, Schema, Object, Class, sql, CustomInfo);
        return std::unique_ptr<TBrenvoDataset>(
            m->OpenQuery(ConnID, nullptr, sql, CancelAction, UniDirectional));
    } catch (...) {
        return nullptr;
    }
}

QString Field(TBrenvoDataset &Ds, const QString &Name)
{
    TOraField *f = Ds.FindField(Name);
    return f ? f->AsString() : QString();
}

QString DataTypeOf(TBrenvoDataset &Ds)
{
    return GetDataTypeText([&Ds](const QString &Name) -> std::optional<QVariant> {
        TOraField *f = Ds.FindField(Name);
        if (f == nullptr) {
            return std::nullopt;
        }
        return f->IsNull() ? QVariant() : QVariant(f->AsString());
    });
}

void AddFixed(QStringList &Items, const QString &Color, const QStringList &Lines)
{
    for (const QString &l : Lines) {
        Items.append(Cmd(Color) + l);
    }
}

const char *const CollectionMethods[][2] = {
    {"COUNT", "COUNT returns the number of elements that a collection currently contains"},
    {"DELETE", "DELETE / DELETE(n) removes all elements / elements n from a collection"},
    {"EXISTS", "EXISTS(n) returns TRUE if the nth element in a collection exists"},
    {"EXTEND", "Increases the size of a collection"},
    {"FIRST", "return the first (smallest) index number in a collection"},
    {"LAST", "return the last (largest) index number in a collection"},
    {"LIMIT", "returns the maximum number of elements, NULL if no maximum"},
    {"NEXT", "NEXT(n) returns the index number that succeeds index n"},
    {"PRIOR", "PRIOR(n) returns the index number that precedes index n in a collection"},
    {"TRIM", "TRIM(n) removes n elements from the end of the collection"},
};

const char *const ExceptionDescriptions[][2] = {
    {"ACCESS_INTO_NULL", "Trying to assign values to attributes of an uninitialized object."},
    {"CASE_NOT_FOUND", "None of the choices in the WHEN clauses is selected, and there is no ELSE clause."},
    {"COLLECTION_IS_NULL", "Applying collection methods to an uninitialized nested table or varray."},
    {"CURSOR_ALREADY_OPEN", "OPEN an already open cursor"},
    {"DUP_VAL_ON_INDEX", "INSERT or UPDATE duplicate values"},
    {"INVALID_CURSOR", "illegal cursor operation (e.g. closing an unopened cursor)"},
    {"INVALID_NUMBER", "failed character to string conversion"},
    {"LOGIN_DENIED", "invalid username/password"},
    {"NO_DATA_FOUND", "a SELECT INTO returns no rows / uninitialized row in a PL/SQL table"},
    {"NOT_LOGGED_ON", "database call while not logged on to Oracle"},
    {"OTHERS", "any exception (not already handled before)"},
    {"PROGRAM_ERROR", "internal PL/SQL problem (e.g. function without RETURN statement)"},
    {"ROWTYPE_MISMATCH", "The host cursor variable and PL/SQL cursor variable involved in an assignment have incompatible return types."},
    {"SELF_IS_NULL", "Your program attempts to call a MEMBER method on a null instance. "},
    {"STORAGE_ERROR", "PL/SQL runs out of memory or memory is corrupted"},
    {"SUBSCRIPT_BEYOND_COUNT", "References a table or varray element beyound limits of the collection."},
    {"SUBSCRIPT_OUTSIDE_LIMIT", "References a table or varray element outside legal range (e.g. -1)."},
    {"SYS_INVALID_ROWID", "The conversion of a character string into a universal rowid fails."},
    {"TIMEOUT_ON_RESOURCE", "timeout while waiting for a resource"},
    {"TOO_MANY_ROWS", "a SELECT INTO returns more than one row"},
    {"VALUE_ERROR", "failed string to a number conversion / constraint error"},
    {"ZERO_DIVIDE", "division of a number by zero"},
};

const char *const HelpLines[] = {
    "A \\column{}Parameter [PL/SQL]", "D \\column{}Datatype", "E \\column{}Type",
    "F \\column{}Functions (Oracle standard)", "I \\column{}Index", "K \\column{}Keywords",
    "M \\column{}Methods (procedures & functions)", "N \\column{}TNS Name", "P \\column{}Package",
    "R \\column{}Trigger", "S \\column{}Sequence", "T \\column{}Table", "U \\column{}User / scheme",
    "V \\column{}View", "X \\column{}Exception", "Y \\column{}Synonym", "@ \\column{}Database link",
    "Space \\column{}Table, view and synonym", "? \\column{}This list of proposal shortcuts",
};

void BuildFixed(TProposalLayout &P, const TProposalColors &C, TConnID ConnID, TProposalType Kind,
                const QString &Prefix, const QString &SchemaName, QStringList &Items)
{
    switch (Kind) {
    case ptCollectionMethod:
        P.Title = QStringLiteral("COLLECTION METHODS");
        for (const auto &m : CollectionMethods) {
            Items.append(Cmd(C.Keyword) + ApplyCharCase(QLatin1String(m[0]), CaseKey()) + Col() +
                         QLatin1String(m[1]));
        }
        break;
    case ptDatatype:
        P.Title = QStringLiteral("DATATYPE");
        for (const char *w : OracleTypes) {
            Items.append(Cmd(C.DataType) + ApplyCharCase(QLatin1String(w), CaseType()) + Col());
        }
        break;
    case ptException:
        P.Title = QStringLiteral("EXCEPTION");
        for (const auto &e : ExceptionDescriptions) {
            Items.append(Cmd(C.Exception) +
                         ApplyCharCase(QLatin1String(e[0]), CaseException()).leftJustified(23) +
                         QStringLiteral(" \\column{} \\style{-B}\\color{clBlack}") +
                         QLatin1String(e[1]));
        }
        break;
    case ptHelp:
        P.Title = QStringLiteral("PROPOSAL SHORTCUTS (# Ctrl+Space)");
        for (const char *l : HelpLines) {
            Items.append(Cmd(C.Keyword) + QLatin1String(l));
        }
        break;
    case ptKeywords:
        P.Title = QStringLiteral("KEYWORDS");
        for (const char *w : OracleKeywords) {
            Items.append(QLatin1String(w));
        }
        for (const char *w : OraclePLSQLKeywords) {
            Items.append(QLatin1String(w));
        }
        for (const char *w : OracleExceptions) {
            Items.append(QLatin1String(w));
        }
        for (const char *w : OracleFunctions) {
            Items.append(QLatin1String(w));
        }
        break;
    case ptSequenceVal:
        P.Title = QStringLiteral("SEQUENCE");
        AddFixed(Items, C.Keyword, {QStringLiteral("CurrVal"), QStringLiteral("NextVal")});
        break;
    case ptTNSName: {
        P.Title = QStringLiteral("TNS NAMES");
        QStringList names;
        if (TOracleManager *m = Manager()) {
            m->FillTNSNamesList(names);
        }
        Items.append(names);
        break;
    }
    case ptVarColumnType: {
        QString name = Prefix;
        QString prefix;
        QString schema = SchemaName;
        const QString rowtype = ApplyCharCase(QStringLiteral("ROWTYPE"), CaseKey()) +
                                QStringLiteral(" \\column{}record variable of type equal to object");
        const QString type = ApplyCharCase(QStringLiteral("TYPE"), CaseKey()) +
                             QStringLiteral(" \\column{}variable of type equal to column");
        if (ResolveObjectType(ConnID, name, prefix, schema) == ootTable) {
            P.Title = QStringLiteral("TYPE");
            AddFixed(Items, C.Keyword, {type, rowtype});
        } else {
            P.Title = QStringLiteral("CURSOR");
            AddFixed(Items, C.Keyword,
                     {ApplyCharCase(QStringLiteral("FOUND"), CaseKey()) +
                          QStringLiteral(" \\column{}returns TRUE if the last fetch returned a row"),
                      ApplyCharCase(QStringLiteral("ISOPEN"), CaseKey()) +
                          QStringLiteral(" \\column{}returns TRUE if its cursor or cursor variable is open"),
                      ApplyCharCase(QStringLiteral("NOTFOUND"), CaseKey()) +
                          QStringLiteral(" \\column{}returns FALSE if the last fetch returned a row"),
                      ApplyCharCase(QStringLiteral("ROWCOUNT"), CaseKey()) +
                          QStringLiteral(" \\column{}returns number of rows fetched so far")});
        }
        break;
    }
    case ptVarRecordType:
        P.Title = QStringLiteral("TYPE");
        AddFixed(Items, C.Keyword,
                 {ApplyCharCase(QStringLiteral("ROWTYPE"), CaseKey()) +
                      QStringLiteral(" \\column{}record variable of type equal to object"),
                  ApplyCharCase(QStringLiteral("TYPE"), CaseKey()) +
                      QStringLiteral(" \\column{}variable of type equal to column")});
        break;
    default:
        break;
    }
}

// One query list of the simple form: a name column, a colour and the extra columns.
struct TSimpleList {
    TOracleFactoryQueryClass Class;
    const char *Title;
    int NameColumn; // 0: first, 1: second
    QString TProposalColors::*Color;
};

// The package specification's cursors, types and variables.
QStringList PackagePublicItems(TConnID ConnID, const QString &Schema, const QString &Package,
                               QAction *CancelAction)
{
    QStringList result;
    auto ds = OpenList(ConnID, TDDQueryObjectSource::Class(), Schema, Package,
                       {QStringLiteral("PACKAGE")}, CancelAction, true);
    if (!ds) {
        return result;
    }
    QStringList lines;
    for (; !ds->Eof(); ds->Next()) {
        QString line = ds->Fields(0).AsString();
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        lines.append(line);
    }
    TPLSQLAnalyzer analyzer;
    analyzer.ParseSource(lines.join(QLatin1Char('\n')));
    for (int i = 0; i < analyzer.ItemCount(); ++i) {
        const TPLSQLItem *pkg = analyzer.Items(i);
        if (pkg->ObjectType() != potPackage) {
            continue;
        }
        for (int j = 0; j < pkg->ItemCount(); ++j) {
            const TPLSQLItem *item = pkg->Items(j);
            switch (item->ObjectType()) {
            case potCursor:
            case potRefCursor:
            case potType:
            case potVariable:
                result.append(item->ObjectName());
                break;
            default:
                break;
            }
        }
    }
    return result;
}

void BuildArguments(TProposalLayout &P, const TProposalColors &C, TConnID ConnID,
                    const QString &ObjectName, const QString &Prefix, const QString &SchemaName,
                    QStringList &Items, QStringList &Inserts, QList<int> *Overloads,
                    QAction *CancelAction)
{
    const QString base = P.ParameterMode ? QString() : QStringLiteral("RETURN:");
    P.Title = base;
    auto ds = OpenList(ConnID, TDDQueryProcArguments::Class(), SchemaName, ObjectName,
                       {Prefix.toUpper(), QString(), QStringLiteral("1")}, CancelAction);
    const int firstItem = int(Items.size());
    int lastOverload = 0;
    int hintOverload = -1;
    for (; ds && !ds->Eof(); ds->Next()) {
        const QString name = Field(*ds, QStringLiteral("ARGUMENT_NAME")).trimmed();
        const int overload = Field(*ds, QStringLiteral("OVERLOAD")).toInt();
        Inserts.append(name.isEmpty() ? name : ProposalInsertName(name));
        if (Overloads) {
            Overloads->append(overload);
        }
        FitProposalColumnWidth(P, 0, name, 0);
        lastOverload = qMax(lastOverload, overload);
        if (Field(*ds, QStringLiteral("DATA_LEVEL")).toInt() >= 1) {
            continue;
        }
        const QString type = DataTypeOf(*ds);
        if (Field(*ds, QStringLiteral("POSITION")).toInt() == 0) {
            if (!P.ParameterMode) {
                P.Title = base + QLatin1Char(' ') + type;
            }
            continue;
        }
        if (P.ParameterMode) {
            const QString item = QLatin1Char('"') + name + QLatin1Char(' ') + Cmd(C.DataType) +
                                 type.toLower() + QLatin1Char('"');
            if (overload != hintOverload || Items.size() == firstItem) {
                Items.append(item);
                hintOverload = overload;
            } else {
                Items.last() += QStringLiteral(", ") + item;
            }
            continue;
        }
        QString line = name;
        if (overload > 1) {
            line += QStringLiteral(" (") + QString::number(overload) + QLatin1Char(')');
        }
        if (!C.Identifier.isEmpty()) {
            line = Cmd(C.Identifier) + line + Cmd(C.Keyword);
        }
        line += QStringLiteral(" \\style{-B}\\column{}") + Cmd(C.DataType) + type +
                QStringLiteral(" \\style{-B}") + Cmd(C.Identifier);
        Items.append(line);
    }
    if (!P.ParameterMode && Items.size() > firstItem) {
        if (lastOverload <= 1) {
            Items.append(Cmd(C.Identifier) + QLatin1Char('*'));
        } else {
            for (int n = 1; n <= lastOverload; ++n) {
                Items.append(Cmd(C.Identifier) + QStringLiteral("*(") + QString::number(n) +
                             QLatin1Char(')'));
            }
        }
    }
    if (P.Title == QLatin1String("RETURN:")) {
        P.Title += QStringLiteral("  Null");
    }
    SplitLongProposalLines(Items);
}

void BuildColumns(TProposalLayout &P, const TProposalColors &C, TConnID ConnID,
                  const QString &ObjectName, const QString &SchemaName, QStringList &Items,
                  QStringList &Inserts, QAction *CancelAction)
{
    P.Title = QStringLiteral("COLUMNS of ") + ObjectName;
    P.Width = 500;
    QStringList primaryKey;
    QHash<QString, QString> referenced;
    if (auto cs = OpenList(ConnID, TDDQueryConstraintPerTable::Class(), SchemaName, ObjectName, {},
                           CancelAction)) {
        for (; !cs->Eof(); cs->Next()) {
            const QString kind = Field(*cs, QStringLiteral("CONSTRAINT_TYPE"));
            const QString column = Field(*cs, QStringLiteral("COLUMN_NAME"));
            if (kind == QLatin1String("P")) {
                primaryKey.append(column);
            }
            const QString table = Field(*cs, QStringLiteral("TABLE_NAME"));
            if (kind == QLatin1String("R") && !table.isEmpty()) {
                referenced.insert(column, table);
            }
        }
    }
    auto ds = OpenList(ConnID, TDDQueryColumnsPerTable::Class(), SchemaName, ObjectName, {},
                       CancelAction);
    const int firstItem = int(Items.size());
    for (; ds && !ds->Eof(); ds->Next()) {
        const QString name = Field(*ds, QStringLiteral("NAME")).trimmed();
        Inserts.append(ProposalInsertName(name));
        FitProposalColumnWidth(P, 0, name, 0);
        QString line = name;
        if (primaryKey.contains(name)) {
            line = QStringLiteral("\\style{+U}") + ApplyCharCase(name, CaseOther()) +
                   QStringLiteral("\\style{-U}");
        }
        if (!C.Identifier.isEmpty()) {
            line = Cmd(C.Identifier) + line + Cmd(C.Keyword);
        }
        if (name.contains(QLatin1Char(' '))) {
            line = QLatin1Char('"') + ApplyCharCase(name, CaseOther()) + QLatin1Char('"');
        }
        const QString type = DataTypeOf(*ds);
        const QString ref = referenced.value(name);
        line += QStringLiteral(" \\column{}\\style{+B}") + Cmd(C.DataType) + type + Cmd(C.Keyword);
        if (!ref.isEmpty()) {
            line += QStringLiteral(" (") + Cmd(C.TableName) + ref + Cmd(C.Keyword) +
                    QStringLiteral(") ");
        }
        line += QStringLiteral("\\style{-B}");
        if (Field(*ds, QStringLiteral("NULLABLE")) == QLatin1String("NOT NULL")) {
            line += QStringLiteral(" \\column{}NOT NULL");
        }
        FitProposalColumnWidth(P, 1, type + ref + QStringLiteral("1234"), 4);
        Items.append(line);
    }
    if (Items.size() > firstItem) {
        Items.append(Cmd(C.Identifier) + QLatin1Char('*'));
        Items.append(Cmd(C.DataType) + QStringLiteral("rowid"));
        Items.append(Cmd(C.DataType) + QStringLiteral("rownum"));
    }
}

void BuildStandardFunctions(TProposalLayout &P, const TProposalColors &C, TConnID ConnID,
                            const QString &SchemaName, QStringList &Items, QStringList &Inserts,
                            QAction *CancelAction)
{
    P.Title = QStringLiteral("STANDARD FUNCTIONS");
    const QScreen *screen = QGuiApplication::primaryScreen();
    P.Width = qMin(850, (screen ? screen->geometry().width() : 900) - 50);
    auto ds = OpenList(ConnID, TDDQueryStandardFunctionList::Class(), SchemaName, QString(), {},
                       CancelAction);
    const int firstItem = int(Items.size());
    QString lastName;
    QString lastOverload;
    for (; ds && !ds->Eof(); ds->Next()) {
        const QString name = ds->Fields(0).AsString().trimmed();
        const QString overload = Field(*ds, QStringLiteral("OVERLOAD"));
        const int position = Field(*ds, QStringLiteral("POSITION")).toInt();
        const QString argument = Field(*ds, QStringLiteral("ARGUMENT_NAME")).toLower();
        const QString type = Field(*ds, QStringLiteral("DATA_TYPE")).toLower();
        Inserts.append(name);
        FitProposalColumnWidth(P, 0, name, 0);
        if (position >= 1 && Items.size() > firstItem &&
            name.compare(lastName, Qt::CaseInsensitive) == 0 && overload == lastOverload) {
            Items.last() += QStringLiteral(" \\style{+B}") + Cmd(C.Identifier) + argument +
                            QStringLiteral(" \\style{+B}") + Cmd(C.DataType) + QLatin1Char(' ') +
                            type;
            FitProposalColumnWidth(P, position, argument + QLatin1Char(' ') + type, 0);
            continue;
        }
        QString line = name;
        if (!C.Identifier.isEmpty()) {
            line = Cmd(C.Identifier) + line + Cmd(C.Keyword);
        }
        line += QStringLiteral(" \\column{}\\style{-B}") + argument + QStringLiteral(" \\style{+B}") +
                Cmd(C.DataType) + QLatin1Char(' ') + type + QLatin1Char(' ') + Cmd(C.Identifier) +
                Col();
        Items.append(line);
        lastName = name;
        lastOverload = overload;
    }
}

void BuildQueryList(TProposalLayout &P, const TProposalColors &C, TConnID ConnID,
                    TProposalType Kind, const QString &ObjectName, const QString &SchemaName,
                    QStringList &Items, QStringList &Inserts, QAction *CancelAction)
{
    TOracleFactoryQueryClass cls = nullptr;
    QString title;
    QString color = C.Identifier;
    int nameColumn = 0;
    QString extra;
    switch (Kind) {
    case ptDBLink:
        cls = TDDQueryDBLinkList::Class();
        title = QStringLiteral("DB LINK");
        break;
    case ptIndex:
        cls = TDDQueryIndexList::Class();
        title = QStringLiteral("INDEX");
        break;
    case ptMethod:
        cls = TDDQueryFunctionProcedureList::Class();
        title = QStringLiteral("PROCEDURES & FUNCTIONS");
        color = C.PLSQLWord;
        break;
    case ptPackage:
        cls = TDDQueryPackageList::Class();
        title = QStringLiteral("PACKAGE");
        color = C.ProcedureName;
        extra = QStringLiteral(" \\column{}\\style{+B}PACKAGE");
        break;
    case ptProcedure:
        cls = TDDQueryProceduresInPackage::Class();
        title = QStringLiteral("MEMBERS of ") + ObjectName;
        extra = QStringLiteral(" \\column{}\\style{+B}");
        break;
    case ptSequence:
        cls = TDDQuerySequenceList::Class();
        title = QStringLiteral("SEQUENCE");
        color = C.TableName;
        break;
    case ptSynonym:
        cls = TDDQuerySynonymList::Class();
        title = QStringLiteral("SYNONYM");
        color = C.TableName;
        nameColumn = 1;
        break;
    case ptTable:
    case ptTableView:
        cls = TDDQueryTableList::Class();
        title = QStringLiteral("TABLE");
        color = C.TableName;
        extra = QStringLiteral(" \\column{}\\style{+B}TABLE");
        break;
    case ptTrigger:
        cls = TDDQueryTriggerList::Class();
        title = QStringLiteral("TRIGGER");
        break;
    case ptType:
        cls = TDDQueryTypeList::Class();
        title = QStringLiteral("TYPE");
        break;
    case ptUser:
        cls = TDDQueryUserList::Class();
        title = QStringLiteral("USER/SCHEMA");
        break;
    case ptView:
        cls = TDDQueryViewList::Class();
        title = QStringLiteral("VIEW");
        color = C.TableName;
        extra = QStringLiteral(" \\column{}\\style{+B}VIEW");
        break;
    default:
        return;
    }
    P.Title = title;
    auto ds = OpenList(ConnID, cls, SchemaName, Kind == ptProcedure ? ObjectName : QString(), {},
                       CancelAction);
    const QString keyword = Cmd(C.Keyword);
    const QString colorCmd = Cmd(color);
    for (; ds && !ds->Eof(); ds->Next()) {
        const QString name = ds->Fields(nameColumn).AsString().trimmed();
        Inserts.append(ProposalInsertName(name));
        FitProposalColumnWidth(P, 0, name, 0);
        QString line;
        line.reserve(name.size() + colorCmd.size() + keyword.size() + extra.size() + 8);
        if (!color.isEmpty()) {
            line += colorCmd;
            line += name;
            line += keyword;
        } else {
            line += name;
        }
        if (Kind == ptMethod) {
            line += QStringLiteral(" \\column{}\\style{+B}") +
                    Field(*ds, QStringLiteral("OBJECT_TYPE")).toLower();
        } else if (Kind == ptSynonym) {
            line += QStringLiteral(" \\column{}\\style{+B}SYNONYM \\style{-B}\\color{clBlack} ") +
                    Field(*ds, QStringLiteral("TABLE_OWNER")).toLower() + QLatin1Char('.') +
                    QStringLiteral("\\style{-B}") + colorCmd +
                    Field(*ds, QStringLiteral("TABLE_NAME")).toLower() +
                    QStringLiteral(" \\style{-B}\\color{clBlack}") +
                    Field(*ds, QStringLiteral("DB_LINK")).toLower();
        } else {
            line += extra;
        }
        Items.append(line);
    }
    if (Kind == ptProcedure) {
        for (const QString &name : PackagePublicItems(ConnID, SchemaName, ObjectName, CancelAction)) {
            Items.append(QStringLiteral("\\color{clBlue}") + name + keyword);
        }
    }
}

// Restores the cursor however the build ends.
class TWaitCursor
{
public:
    TWaitCursor()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            FSet = true;
        }
    }
    ~TWaitCursor()
    {
        if (FSet) {
            QApplication::restoreOverrideCursor();
        }
    }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

private:
    bool FSet = false;
};

} // namespace

QString ProposalBusyTitle()
{
    return QStringLiteral("CONNECTION BUSY: a statement is running");
}

QString ProposalColorName(const QColor &Color)
{
    if (!Color.isValid()) {
        return QString();
    }
    const QRgb rgb = Color.rgb() & 0xFFFFFF;
    for (const TNamedColor &c : ProposalNamedColors) {
        if (c.Rgb == rgb) {
            return QLatin1String(c.Name);
        }
    }
    return QStringLiteral("$00%1%2%3")
        .arg(Color.blue(), 2, 16, QLatin1Char('0'))
        .arg(Color.green(), 2, 16, QLatin1Char('0'))
        .arg(Color.red(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor ProposalColor(const QString &Name)
{
    for (const TNamedColor &c : ProposalNamedColors) {
        if (Name.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) {
            return QColor::fromRgb(c.Rgb);
        }
    }
    QString hex = Name.trimmed();
    if (hex.startsWith(QLatin1Char('$'))) {
        hex.remove(0, 1);
    } else if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        hex.remove(0, 2);
    } else {
        return QColor();
    }
    bool ok = false;
    const uint bgr = hex.toUInt(&ok, 16);
    if (!ok) {
        return QColor();
    }
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QString StripProposalMarkup(const QString &Line)
{
    static const QLatin1String column(" \\column{}");
    QString out;
    out.reserve(Line.size());
    qsizetype i = 0;
    while (i < Line.size()) {
        const QStringView rest = QStringView(Line).mid(i);
        if (rest.startsWith(column)) {
            out += QLatin1Char('\t');
            i += column.size();
            continue;
        }
        if (rest.startsWith(QLatin1String("\\color{")) || rest.startsWith(QLatin1String("\\style{")) ||
            rest.startsWith(QLatin1String("\\column{"))) {
            const qsizetype close = Line.indexOf(QLatin1Char('}'), i);
            if (close > 0) {
                if (rest.startsWith(QLatin1String("\\column{"))) {
                    out += QLatin1Char('\t');
                }
                i = close + 1;
                continue;
            }
        }
        out += Line.at(i);
        ++i;
    }
    return out;
}

TProposalBuildResult BuildProposalList(TProposalLayout &Proposal,
                                       const TAdvOracleSQLMemoStyler *Highlighter, TConnID ConnID,
                                       TProposalType Kind, const QString &ObjectName,
                                       const QString &Prefix, const QString &SchemaName,
                                       const QString &Token, QStringList &ItemList,
                                       QStringList &InsertList, QAction *CancelAction,
                                       QList<int> *InsertOverloads)
{
    (void)Token;
    const QString objectName = ObjectName.toUpper();
    if (HasQuote(objectName) || HasQuote(Prefix) || HasQuote(SchemaName)) {
        return pbrNothing;
    }
    try {
        QString schema = SchemaName.toUpper();
        const bool needsSession = Kind != ptCollectionMethod && Kind != ptDatatype &&
                                  Kind != ptException && Kind != ptHelp && Kind != ptKeywords &&
                                  Kind != ptSequenceVal && Kind != ptTNSName &&
                                  Kind != ptVarRecordType;
        if (schema.isEmpty() && needsSession) {
            if (TOracleManager *m = Manager(); m && m->FindSession(ConnID)) {
                if (SessionBusy(ConnID)) {
                    throw ECompletionBusy();
                }
                schema = m->GetCurrentSchema(ConnID);
            }
        }
        const TProposalColors colors = ColorsOf(Highlighter);
        switch (Kind) {
        case ptCollectionMethod:
        case ptDatatype:
        case ptException:
        case ptHelp:
        case ptKeywords:
        case ptSequenceVal:
        case ptTNSName:
        case ptVarColumnType:
        case ptVarRecordType:
            BuildFixed(Proposal, colors, ConnID, Kind, Prefix, schema, ItemList);
            break;
        case ptArgument:
            BuildArguments(Proposal, colors, ConnID, objectName, Prefix, schema, ItemList,
                           InsertList, InsertOverloads, CancelAction);
            break;
        case ptColumn:
            BuildColumns(Proposal, colors, ConnID, objectName, schema, ItemList, InsertList,
                         CancelAction);
            break;
        case ptStandardFunctions:
            BuildStandardFunctions(Proposal, colors, ConnID, schema, ItemList, InsertList,
                                   CancelAction);
            break;
        case ptCursorColumn:
        case ptParameter:
        case ptSynColumn:
        case ptVariable:
        case ptUnknown:
            return pbrNothing;
        default:
            BuildQueryList(Proposal, colors, ConnID, Kind, objectName, schema, ItemList,
                           InsertList, CancelAction);
            break;
        }
    } catch (const ECompletionBusy &) {
        Proposal.Title = ProposalBusyTitle();
        return pbrBusy;
    } catch (...) {
        ItemList.clear();
    }
    return pbrBuilt;
}

TProposalBuildResult LoadProposalList(TProposalLayout &Proposal,
                                      const TAdvOracleSQLMemoStyler *Highlighter, TConnID ConnID,
                                      TProposalType Kind, const QString &ObjectName,
                                      const QString &Prefix, const QString &SchemaName,
                                      const QString &Token, QStringList &ItemList,
                                      QStringList &InsertList, QAction *CancelAction,
                                      QList<int> *InsertOverloads)
{
    TWaitCursor wait;
    return BuildProposalList(Proposal, Highlighter, ConnID, Kind, ObjectName, Prefix, SchemaName,
                             Token, ItemList, InsertList, CancelAction, InsertOverloads);
}

TProposalBuildResult LoadCachedProposalList(TProposalLayout &Proposal,
                                            const TAdvOracleSQLMemoStyler *Highlighter,
                                            TConnID ConnID, TProposalType Kind,
                                            const QString &ObjectName, const QString &Prefix,
                                            const QString &SchemaName, QStringList &ItemList,
                                            QStringList &InsertList, QAction *CancelAction,
                                            bool *FromCache)
{
    if (FromCache) {
        *FromCache = false;
    }
    TCodeCompletionManager *cache = GetCodeCompletionManager();
    const QString key = ProposalCacheKey(ConnID, Kind, ObjectName.toUpper(), Prefix.toUpper(),
                                         SchemaName.toUpper());
    if (cache != nullptr) {
        if (const TCodeCompletionList *list = cache->GetList(ConnID, key)) {
            ItemList.append(list->Lines());
            InsertList.append(list->CacheList());
            Proposal.Title = list->Title();
            Proposal.Width = list->Width();
            Proposal.ColumnWidths = list->ColWidths();
            if (FromCache) {
                *FromCache = true;
            }
            return pbrBuilt;
        }
    }
    QStringList items;
    QStringList inserts;
    const TProposalBuildResult result =
        LoadProposalList(Proposal, Highlighter, ConnID, Kind, ObjectName, Prefix, SchemaName,
                         QString(), items, inserts, CancelAction);
    if (result == pbrBuilt && cache != nullptr && ConnID > 0) {
        cache->AddToHistory(items, inserts, ConnID, key, Proposal);
    }
    ItemList.append(items);
    InsertList.append(inserts);
    return result;
}

TProposalType ShortcutToProposalType(const QString &Word)
{
    static const QList<QPair<QStringList, TProposalType>> map{
        {{QStringLiteral("A")}, ptParameter},
        {{QStringLiteral("D")}, ptDatatype},
        {{QStringLiteral("E")}, ptType},
        {{QStringLiteral("F")}, ptStandardFunctions},
        {{QStringLiteral("I")}, ptIndex},
        {{QStringLiteral("K")}, ptKeywords},
        {{QStringLiteral("L")}, ptVariable},
        {{QStringLiteral("M")}, ptMethod},
        {{QStringLiteral("N")}, ptTNSName},
        {{QStringLiteral("P")}, ptPackage},
        {{QStringLiteral("R")}, ptTrigger},
        {{QStringLiteral("S")}, ptSequence},
        {{QStringLiteral("into"), QStringLiteral("update"), QStringLiteral("T")}, ptTable},
        {{QStringLiteral("U")}, ptUser},
        {{QStringLiteral("V")}, ptView},
        {{QStringLiteral("X"), QStringLiteral("when")}, ptException},
        {{QStringLiteral("Y")}, ptSynonym},
        {{QStringLiteral("select"), QStringLiteral("where"), QStringLiteral("set"),
          QStringLiteral("by"), QStringLiteral("C")},
         ptColumn},
        {{QStringLiteral("?")}, ptHelp},
        {{QString(), QStringLiteral("from")}, ptTableView},
    };
    for (const auto &entry : map) {
        for (const QString &w : entry.first) {
            if (w.compare(Word, Qt::CaseInsensitive) == 0) {
                return entry.second;
            }
        }
    }
    return ptUnknown;
}

TOraObjectType ResolveObjectType(TConnID ConnID, QString &AName, QString &APrefix, QString &ASchema)
{
    auto bad = [](const QString &s) {
        return s.contains(QLatin1Char('\'')) || s.contains(QLatin1Char('%'));
    };
    TOracleManager *m = Manager();
    if (bad(AName) || m == nullptr || m->FindSession(ConnID) == nullptr || SessionBusy(ConnID)) {
        return ootUnknown;
    }
    try {
        TOraObjectType kind = m->GetOraObjectType(ConnID, AName, ASchema);
        if (kind == ootUnknown && !APrefix.isEmpty() && !bad(APrefix)) {
            kind = m->GetOraObjectType(ConnID, AName, APrefix);
            if (kind != ootUnknown) {
                ASchema = APrefix;
                APrefix.clear();
            }
        }
        if (kind != ootPublicSynonym && kind != ootSynonym) {
            return kind;
        }
        if (!APrefix.isEmpty()) {
            const TOraObjectType inPrefix = m->GetOraObjectType(ConnID, AName, APrefix);
            if (inPrefix != ootUnknown) {
                ASchema = APrefix;
                APrefix.clear();
                return inPrefix;
            }
            return kind;
        }
        QString schema = ASchema;
        QString target;
        const TOraObjectType resolved = m->ResolveOraObject(ConnID, AName, schema, target);
        if (resolved != ootUnknown) {
            ASchema = schema;
            if (!target.isEmpty()) {
                AName = target;
            }
            APrefix.clear();
            return resolved;
        }
        return kind;
    } catch (...) {
        return ootUnknown;
    }
}

QStringList GetUserList(TConnID ConnID, QAction *CancelAction)
{
    QStringList result;
    TOracleManager *m = Manager();
    if (m == nullptr || m->FindSession(ConnID) == nullptr || SessionBusy(ConnID)) {
        return result;
    }
    try {
        auto ds = OpenList(ConnID, TDDQueryUserList::Class(), m->GetCurrentSchema(ConnID),
                           QString(), {}, CancelAction);
        for (; ds && !ds->Eof(); ds->Next()) {
            result.append(ds->Fields(0).AsString().trimmed());
        }
    } catch (...) {
    }
    return result;
}

void GetNamedArgumentList(const QList<TProposalArgument> &AArgs, int AOverload, int AIndent,
                          QString &Text)
{
    qsizetype width = 0;
    for (const TProposalArgument &a : AArgs) {
        width = qMax(width, a.Name.size());
    }
    Text.clear();
    bool first = true;
    for (const TProposalArgument &a : AArgs) {
        if (a.Name.trimmed().isEmpty() || (AOverload != -1 && a.Overload != AOverload)) {
            continue;
        }
        if (!first) {
            Text += QString(qMax(0, AIndent - 2), QLatin1Char(' ')) + QLatin1Char(',');
        }
        first = false;
        Text += ApplyCharCase(a.Name.trimmed(), CaseOther()).leftJustified(width) +
                QStringLiteral(" => ") + QLatin1Char('\n');
    }
    Text = Text.trimmed() + QStringLiteral(" )");
}

int FormatProposalColumns(QStringList &List, const QString &Name, TProposalType Kind,
                          const TAdvOracleSQLMemoStyler *Highlighter)
{
    const TProposalColors c = ColorsOf(Highlighter);
    QStringList colors;
    colors << (Kind == ptParameter ? c.Identifier : c.Keyword)
           << (Kind == ptParameter ? c.Keyword : c.Identifier);
    for (int i = 2; i < 10; ++i) {
        colors << c.Identifier;
    }
    int result = 15;
    QStringList out;
    for (const QString &raw : std::as_const(List)) {
        const QString line = raw.trimmed();
        const QStringList fields = line.split(QLatin1Char(','));
        if (!Name.isEmpty() && fields.first().trimmed().compare(Name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        QString formatted;
        for (int i = 1; i < fields.size() && i <= 10; ++i) {
            formatted += Cmd(colors.at(i - 1)) +
                         (i == 1 ? QStringLiteral("\\style{+B}") : QStringLiteral("\\style{-B}")) +
                         fields.at(i) + Col();
        }
        if (fields.size() > 2) {
            // The comma that ends the first displayed field, counted from 1.
            const int pos = int(fields.at(0).size() + 1 + fields.at(1).size() + 1);
            result = qMax(result, pos);
        }
        out.append(formatted);
    }
    List = out;
    return result;
}

void ApplyCharCaseToList(QStringList &List, TCharCase CharCase)
{
    for (QString &s : List) {
        s = ApplyCharCase(s, CharCase);
    }
}

namespace
{

// The advances of the printable ASCII characters in one font, so that plain names are measured
// by adding them up instead of laying each one out.
struct TAsciiAdvances {
    QFont Font;
    std::array<int, 128> Advance{};
    bool Valid = false;
};

int TextWidth(const QFont &Font, const QString &Text)
{
    static thread_local TAsciiAdvances cache;
    if (!cache.Valid || cache.Font != Font) {
        const QFontMetrics metrics(Font);
        for (int c = 32; c < 127; ++c) {
            cache.Advance[size_t(c)] = metrics.horizontalAdvance(QChar(c));
        }
        cache.Font = Font;
        cache.Valid = true;
    }
    int width = 0;
    for (QChar ch : Text) {
        const char16_t u = ch.unicode();
        if (u < 32 || u >= 127 || u == u'\\') {
            return QFontMetrics(Font).horizontalAdvance(StripProposalMarkup(Text));
        }
        width += cache.Advance[u];
    }
    return width;
}

} // namespace

void FitProposalColumnWidth(TProposalLayout &Proposal, int Index, const QString &Text, int Margin)
{
    if (Index < 0 || Index >= Proposal.ColumnWidths.size()) {
        return;
    }
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        return;
    }
    const int w = TextWidth(Proposal.Font, Text) + Margin;
    int &column = Proposal.ColumnWidths[Index];
    if (column < w) {
        column = w;
    }
}

void SplitLongProposalLines(QStringList &List)
{
    QStringList out;
    out.reserve(List.size());
    for (const QString &line : std::as_const(List)) {
        if (line.size() <= 400 && line.count(QLatin1Char(',')) <= 4) {
            out.append(line);
            continue;
        }
        int part = 0;
        int commas = 0;
        qsizetype start = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line.at(i) == QLatin1Char(',') && ++commas == 4) {
                out.append(QString(4 * part, QLatin1Char(',')) + line.mid(start, i + 1 - start));
                ++part;
                commas = 0;
                start = i + 1;
            }
        }
        if (start < line.size() || part == 0) {
            out.append(QString(4 * part, QLatin1Char(',')) + line.mid(start));
        }
    }
    List = out;
}

namespace
{

QStringView AfterFirstBrace(const QString &S)
{
    const qsizetype p = S.indexOf(QLatin1Char('}'));
    return p < 0 ? QStringView(S) : QStringView(S).mid(p + 1);
}

} // namespace

int CompareProposalItems(const QStringList &List, int Index1, int Index2,
                         Qt::CaseSensitivity Sensitivity)
{
    static const QString empty;
    const QString &a = Index1 < 0 || Index1 >= List.size() ? empty : List.at(Index1);
    const QString &b = Index2 < 0 || Index2 >= List.size() ? empty : List.at(Index2);
    return AfterFirstBrace(a).compare(AfterFirstBrace(b), Sensitivity);
}

void SortProposalItems(QStringList &ItemList, QStringList &InsertList, Qt::CaseSensitivity Sensitivity)
{
    // The texts compared (after the first "}"), folded once when the case does not count.
    QStringList keys;
    keys.reserve(ItemList.size());
    for (const QString &item : std::as_const(ItemList)) {
        const QStringView key = AfterFirstBrace(item);
        keys.append(Sensitivity == Qt::CaseSensitive ? key.toString() : key.toString().toCaseFolded());
    }
    QList<int> order(ItemList.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return QStringView(keys.at(a)).compare(keys.at(b)) < 0; });
    QStringList items;
    items.reserve(ItemList.size());
    const bool withInserts = InsertList.size() == ItemList.size();
    QStringList inserts;
    if (withInserts) {
        inserts.reserve(InsertList.size());
    }
    for (int i : order) {
        items.append(ItemList.at(i));
        if (withInserts) {
            inserts.append(InsertList.at(i));
        }
    }
    ItemList = items;
    if (withInserts) {
        InsertList = inserts;
    }
}

bool IsPlainOracleName(const QString &Name)
{
    if (Name.isEmpty() || !(Name.at(0) >= QLatin1Char('A') && Name.at(0) <= QLatin1Char('Z'))) {
        return false;
    }
    for (QChar ch : Name) {
        const bool ok = (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ||
                        (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ||
                        ch == QLatin1Char('_') || ch == QLatin1Char('$') || ch == QLatin1Char('#');
        if (!ok) {
            return false;
        }
    }
    return true;
}

QString ProposalInsertName(const QString &Name)
{
    if (Name.isEmpty() || IsPlainOracleName(Name)) {
        return Name;
    }
    try {
        return QuoteOracleName(Name);
    } catch (const EOracleNameError &) {
        // NUL starts no insert text: no Oracle name holds it.
        return QChar(0) + Name;
    }
}

bool IsRefusedProposalInsert(const QString &Insert)
{
    return Insert.startsWith(QChar(0));
}

QString RefusedProposalName(const QString &Insert)
{
    return IsRefusedProposalInsert(Insert) ? Insert.mid(1) : QString();
}

QString ProposalCacheKey(TConnID ConnID, TProposalType Kind, const QString &Word,
                         const QString &Prefix, const QString &Schema)
{
    QString descriptor;
    if (TOracleManager *m = Manager()) {
        descriptor = m->GetConnDescriptor(ConnID);
    }
    return QStringList{descriptor, QString::number(int(Kind)), Word, Prefix, Schema}.join(
        QLatin1Char(','));
}
