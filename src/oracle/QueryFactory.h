#pragma once

#include "core/Seams.h"
#include "oracle/OraVersionUtils.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

// ---------------------------------------------------------------------------------------------
// SQL text of a query class: the lines, and for each bind line the value to bind. A bind line is
// just the variable's name (":p_schemaname"), so the text stays runnable once the values are
// bound by name.

class TSQLLines
{
public:
    struct TBind {
        int Line = -1;
        QString Name; // with its leading colon
        QString Value;
    };

    void Clear();
    void Add(const QString &Line);
    void AddBind(const QString &Name, const QString &Value);
    int Count() const { return int(FLines.size()); }
    bool IsEmpty() const { return FLines.isEmpty(); }
    const QString &operator[](int Index) const { return FLines[Index]; }
    const QStringList &Lines() const { return FLines; }
    const QList<TBind> &Binds() const { return FBinds; }
    // The lines joined by line feeds, as the statement is sent.
    QString Text() const;

private:
    QStringList FLines;
    QList<TBind> FBinds;
};

// ---------------------------------------------------------------------------------------------
// Names and values put into generated SQL.

// A name or value that cannot go into SQL safely (a double quote, a NUL, a line break or another
// control character inside an Oracle name; a number field that holds no number).
class EOracleNameError : public std::runtime_error
{
public:
    explicit EOracleNameError(const QString &Message);
    QString Message() const { return QString::fromUtf8(what()); }
};

// The one way a name goes into SQL. A name read from the dictionary is quoted as it stands.
// Oracle takes any character but a double quote and NUL in a quoted name, so a user can name a
// table "X<LF>DROP USER ...". Such a name is refused with an EOracleNameError that shows it: a
// line break or another control character in a name would be read as the end of a line by every
// script reader, SQL*Plus included, and a script would run the rest as commands of its own.
QString QuoteOracleName(const QString &DictionaryName);
// Whether a name can go into SQL and script text at all (what QuoteOracleName refuses), without
// raising: empty when it can, else the reason.
QString OracleNameProblem(const QString &Name);
// A name as messages, PROMPT, REM and comment lines show it: control characters written as
// <LF>, <CR>, <TAB> or <U+nnnn>, so the line stays one line and the reader sees what is there.
QString VisibleOracleName(const QString &Name);
// A name read from the dictionary, written bare when Oracle reads it back unquoted as the same
// name (upper-case letters, digits, "_", "$" and "#", a letter first, no reserved word), else in
// double quotes. Scripts then read naturally for ordinary names and still work for the others.
QString QuoteOracleNameIfNeeded(const QString &DictionaryName);
// A name the user typed: a plain identifier is upper-cased first, as Oracle reads it without
// quotes (emp2 becomes "EMP2"); a name typed in double quotes keeps its case.
QString QuoteTypedOracleName(const QString &TypedName);
// The Oracle name a typed text stands for, unquoted (emp2 gives EMP2, "Emp" gives Emp). Anything
// that is neither a plain identifier nor a name in double quotes (empty, a blank, a hyphen or a
// leading digit outside quotes) is refused with an EOracleNameError that says why.
QString TypedOracleName(const QString &TypedName);
// The parts of a dotted name as SQL writes it ([schema.]name), split at each dot outside double
// quotes, since a quoted name may hold dots: scott."a.b" gives scott and "a.b". Each part is as
// written, quotes and blanks kept, for TypedOracleName or the caller to read; an empty text gives
// one empty part.
QStringList SplitOracleName(const QString &Name);
// A text value as an SQL string literal with its single quotes doubled.
QString QuoteSQLLiteral(const QString &Value);
// A password as IDENTIFIED BY takes it: between double quotes, its case kept. Oracle has no way to
// write a double quote (or a NUL) inside one, so such a password is refused with an
// EOracleNameError that says why.
QString QuoteSQLPassword(const QString &Password);
// A whole number typed by the user, refused when it is not one.
QString CheckSQLNumber(const QString &Value, const QString &FieldCaption);

// ---------------------------------------------------------------------------------------------
// What the factory needs to know of a connection. The Oracle manager installs the real one; until
// then the null implementation answers as for a stale id.

class IQueryFactoryConnectionInfo
{
public:
    virtual ~IQueryFactoryConnectionInfo() = default;
    virtual TOracleVersion GetOracleVersion(TConnID ConnID) = 0;
    // The session holds SELECT ANY DICTIONARY and the setting UseDBAViews is on.
    virtual bool UseDBAViews(TConnID ConnID) = 0;
    virtual QString GetUserName(TConnID ConnID) = 0;
    virtual QString GetCurrentSchema(TConnID ConnID) = 0;
};

class TNullQueryFactoryConnectionInfo final : public IQueryFactoryConnectionInfo
{
public:
    TOracleVersion GetOracleVersion(TConnID) override { return OracleVersionUnknown; }
    bool UseDBAViews(TConnID) override { return false; }
    QString GetUserName(TConnID) override { return {}; }
    QString GetCurrentSchema(TConnID) override { return {}; }
};

// Installs the connection information (nullptr restores the null implementation); not owned.
void SetQueryFactoryConnectionInfo(IQueryFactoryConnectionInfo *Info);
IQueryFactoryConnectionInfo &QueryFactoryConnectionInfo();

// ---------------------------------------------------------------------------------------------
// Query classes

class TOracleFactoryQuery;

enum TOracleQueryFamily {
    oqfDictionary, // TOracleDDQuery
    oqfCommand,    // TOracleSQLCommand
    oqfDynamicView // TOracleSQLQuery
};

// What a class reference carries: its name, family and how to make an object of it.
struct TOracleFactoryQueryClassInfo {
    const char *Name = nullptr;
    TOracleQueryFamily Family = oqfDictionary;
    std::unique_ptr<TOracleFactoryQuery> (*Create)(const QString &SchemaName,
                                                   const QString &ObjectName,
                                                   const QStringList &CustomInfo) = nullptr;
};
using TOracleFactoryQueryClass = const TOracleFactoryQueryClassInfo *;

// Every query class registers itself, so a test can build and run each one.
const QList<TOracleFactoryQueryClass> &RegisteredQueryClasses();
TOracleFactoryQueryClass FindQueryClass(const QString &Name);

class TOracleFactoryQuery
{
public:
    TOracleFactoryQuery(const QString &ASchemaName, const QString &AObjectName,
                        const QStringList &ACustomInfo);
    virtual ~TOracleFactoryQuery() = default;
    TOracleFactoryQuery(const TOracleFactoryQuery &) = delete;
    TOracleFactoryQuery &operator=(const TOracleFactoryQuery &) = delete;

    TConnID ConnID() const { return FConnID; }
    const QStringList &CustomInfo() const { return FCustomInfo; }
    const QString &ObjectName() const { return FObjectName; }
    const QString &OraViewPrefix() const { return FOraViewPrefix; }
    // Read from the connection on first use only.
    const TOracleVersion &OraVersion();
    const QString &SchemaName() const { return FSchemaName; }
    bool UseDBAViews() const { return FUseDBAViews; }

    virtual void GenerateSQL(TSQLLines &SQL) = 0;

    // The configured optimizer hint that follows "select " on a dictionary query's first line.
    static QString GetOptimizerHint();

protected:
    static void AddBindLine(TSQLLines &SQL, const QString &Name, const QString &Value);
    // The n-th element of CustomInfo, empty when there is none.
    QString Custom(int Index) const;
    bool VersionAtLeast(const TOracleVersion &Minimum) { return OracleVersionAtLeast(OraVersion(), Minimum); }

private:
    friend class TOracleQueryFactory;
    void SetConnection(TConnID AConnID, bool AUseDBAViews);

    TConnID FConnID = -1;
    QStringList FCustomInfo;
    QString FObjectName;
    QString FOraViewPrefix = QStringLiteral("ALL");
    TOracleVersion FOraVersion = OracleVersionUnknown;
    QString FSchemaName;
    bool FUseDBAViews = false;
};

class TOracleDDQuery : public TOracleFactoryQuery
{
public:
    using TOracleFactoryQuery::TOracleFactoryQuery;
    static constexpr TOracleQueryFamily Family = oqfDictionary;
};

class TOracleSQLCommand : public TOracleFactoryQuery
{
public:
    using TOracleFactoryQuery::TOracleFactoryQuery;
    static constexpr TOracleQueryFamily Family = oqfCommand;
};

class TOracleSQLQuery : public TOracleFactoryQuery
{
public:
    using TOracleFactoryQuery::TOracleFactoryQuery;
    static constexpr TOracleQueryFamily Family = oqfDynamicView;
};

class TOracleQueryFactory : public TQueryFactorySeam
{
public:
    void BuildQuery(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                    TOracleFactoryQueryClass DDQueryClass, TSQLLines &SQL,
                    const QStringList &CustomInfo = {}) const;
    void BuildQuery(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                    TOracleFactoryQueryClass DDQueryClass, TSQLLines &SQL,
                    const QString &CustomInfo) const;
    void BuildQuery(TConnID ConnID, TOracleFactoryQueryClass DDQueryClass, TSQLLines &SQL) const;
};

// The single factory: the one the main window made behind its seam, or one made on first use
// while there is none (tests, the time before the main window).
TOracleQueryFactory &OracleQueryFactory();

// ---------------------------------------------------------------------------------------------
// Declaring and registering query classes. A header declares a class with
// ORACLE_QUERY_CLASS(TName, TBase); its unit writes TName::GenerateSQL and registers the class
// with ORACLE_REGISTER_QUERY(TName).

#define ORACLE_QUERY_CLASS(Name, Base)                                                             \
    class Name final : public Base                                                                 \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
        static TOracleFactoryQueryClass Class();                                                   \
        void GenerateSQL(TSQLLines &SQL) override;                                                 \
    };

namespace QueryFactoryDetail {
bool RegisterQueryClass(TOracleFactoryQueryClass QueryClass);
}

// The class information of a query class, without entering it in the registry: for classes that
// only their own unit builds.
#define ORACLE_QUERY_CLASS_INFO(Name)                                                              \
    TOracleFactoryQueryClass Name::Class()                                                         \
    {                                                                                              \
        static const TOracleFactoryQueryClassInfo info{                                            \
            #Name, Name::Family,                                                                   \
            [](const QString &s, const QString &o,                                                 \
               const QStringList &c) -> std::unique_ptr<TOracleFactoryQuery> {                     \
                return std::make_unique<Name>(s, o, c);                                            \
            }};                                                                                    \
        return &info;                                                                              \
    }

#define ORACLE_REGISTER_QUERY(Name)                                                                \
    ORACLE_QUERY_CLASS_INFO(Name)                                                                  \
    [[maybe_unused]] static const bool Registered_##Name =                                          \
        QueryFactoryDetail::RegisterQueryClass(Name::Class());
