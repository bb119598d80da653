// brenvo-sql: runs Oracle SQL statements against the embedded engine, from files or standard input.

#include "engine/Engine.h"
#include "engine/UserTypes.h"
#include "engine/types/OraNumber.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStringEncoder>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>

#include <termios.h>
#include <unistd.h>

using namespace engine;

namespace {

const char *const kUsage =
    "Usage: brenvo-sql [--db FILE | --memory] [--login 'USER[/PASSWORD] [AS SYSDBA|SYSOPER]'] [--password-stdin] [--serveroutput]\n"
    "                  [--stop-on-error] [--exit-rollback] [FILE ...]\n"
    "Runs Oracle SQL statements from the files, or from standard input, against the embedded engine.\n"
    "A statement ends with ';' at the end of a line or with a line holding only '/'.\n"
    "As SQL*Plus does, a normal end (the input's end, EXIT or QUIT) and CONNECT commit the session's\n"
    "open transaction; --exit-rollback or SET EXITCOMMIT OFF rolls it back at the end. A run stopped by an error\n"
    "(--stop-on-error, WHENEVER SQLERROR EXIT) rolls it back. WHENEVER SQLERROR CONTINUE goes on after\n"
    "errors; EXIT and QUIT take COMMIT or ROLLBACK. EXIT and WHENEVER .. EXIT take SUCCESS, FAILURE,\n"
    "WARNING or a number as the exit status; WHENEVER OSERROR decides for a file that cannot be written.\n"
    "A unit created with compilation errors is a warning, not an error. REM lines are skipped, PROMPT\n"
    "lines printed. HOST, ! and $ never run a command (SP2-0738).\n"
    "VARIABLE name type declares a bind variable that statements and blocks using :name are bound to\n"
    "(PRINT shows it, EXECUTE runs a call); DEFINE name = value sets a substitution variable (&name,\n"
    "&&name) and @file / START file args runs a file with &1, &2, .. set (@@file: the file beside the\n"
    "calling script); SET DEFINE OFF stops them.\n"
    "SQL*Plus's commands of report scripts are taken: SET SERVEROUTPUT, HEADING, FEEDBACK, PAGESIZE 0\n"
    "(no heading) and DEFINE act; COLUMN .. NEW_VALUE sets a substitution variable from a query's last\n"
    "row; ACCEPT and PAUSE read a line of standard input; SPOOL file copies the output to the file.\n"
    "The layout commands (SET LINESIZE and the like, COLUMN FORMAT, BREAK, COMPUTE, TTITLE, BTITLE,\n"
    "CLEAR) are accepted and change nothing: rows are written as tab-separated values.\n"
    "@@file runs a file beside the script that names it; SHOW ERRORS lists the compile errors of the\n"
    "unit the last CREATE made, SHOW ERRORS type [schema.]name those of the unit named.\n";

struct TShellOptions {
    QString DbFile;
    QString Login;
    bool PasswordStdin = false;
    bool ServerOutput = false;
    bool StopOnError = false;
    bool ExitRollback = false;
    // false: SPOOL writes no file and says so (a run whose input no one wrote: the fuzz target)
    bool Spool = true;
    QStringList Files;
};

// SPOOL's file: what is written out goes there as well while it is open.
QFile *gSpool = nullptr;

void WriteOut(const QString &text)
{
    // One buffer for every line: a query writes one line per row.
    static QByteArray utf8;
    utf8.resize(text.size() * 3 + 1);
    static QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    char *end = encoder.appendToBuffer(utf8.data(), text);
    *end++ = '\n';
    std::fwrite(utf8.constData(), 1, size_t(end - utf8.constData()), stdout);
    if (gSpool) {
        gSpool->write(utf8.constData(), end - utf8.constData());
    }
}

QString ReadPasswordNoEcho(const QString &prompt)
{
    std::fputs(prompt.toUtf8().constData(), stderr);
    std::fflush(stderr);
    termios old {};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fputc('\n', stderr);
    }
    return QString::fromStdString(line);
}

// The text of a double of at most 15 significant digits between 1e-5 and 1e15, as
// QString::number(d, 'g', 15) writes it, made from the shortest digits that read back
// (std::to_chars): every such double's 15-digit text has exactly those digits. Empty for other
// values, which take the general way.
QString FixedDoubleText(double d)
{
    if (!std::isfinite(d) || d == 0 || std::fabs(d) < 1e-5 || std::fabs(d) >= 1e15) {
        return {};
    }
    char scientific[40];
    const std::to_chars_result made =
        std::to_chars(scientific, scientific + sizeof scientific, d, std::chars_format::scientific);
    const char *p = scientific;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    char digits[24];
    int count = 0;
    for (; p < made.ptr && *p != 'e'; ++p) {
        if (*p != '.') {
            if (count == 15) {
                return {};
            }
            digits[count++] = *p;
        }
    }
    int exponent = 0;
    if (p + 1 >= made.ptr) {
        return {};
    }
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), made.ptr, exponent);
    if (exponent < -4 || exponent >= 15) {
        return {};
    }
    char out[48];
    char *o = out;
    if (negative) {
        *o++ = '-';
    }
    if (exponent < 0) {
        *o++ = '0';
        *o++ = '.';
        for (int i = -1; i > exponent; --i) {
            *o++ = '0';
        }
        std::memcpy(o, digits, size_t(count));
        o += count;
    } else {
        for (int i = 0; i < count || i <= exponent; ++i) {
            if (i == exponent + 1) {
                *o++ = '.';
            }
            *o++ = i < count ? digits[i] : '0';
        }
    }
    return QString::fromLatin1(out, o - out);
}

QString FormatValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        return {};
    }
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QDate d = dt.date();
        const QTime t = dt.time();
        if (d.year() < 1 || d.year() > 9999 || !t.isValid()) {
            return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        // "yyyy-MM-dd HH:mm:ss" from the fields: every DATE of a query's rows comes here.
        char text[19];
        const auto two = [](char *at, int value) {
            at[0] = char('0' + value / 10);
            at[1] = char('0' + value % 10);
        };
        two(text, d.year() / 100);
        two(text + 2, d.year() % 100);
        text[4] = '-';
        two(text + 5, d.month());
        text[7] = '-';
        two(text + 8, d.day());
        text[10] = ' ';
        two(text + 11, t.hour());
        text[13] = ':';
        two(text + 14, t.minute());
        text[16] = ':';
        two(text + 17, t.second());
        return QString::fromLatin1(text, sizeof text);
    }
    case QMetaType::Double: {
        if (QString fast = FixedDoubleText(v.toDouble()); !fast.isEmpty()) {
            return fast;
        }
        if (const double d = std::fabs(v.toDouble()); d >= 1e126 || (d != 0 && d < 1e-130)) {
            return engine::BinaryScientificText(v.toDouble());  // a binary double beyond NUMBER
        }
        QString text = QString::number(v.toDouble(), 'g', 15);
        if (text.contains(QLatin1Char('e'))) {
            // the value's 15 significant digits as NUMBER writes them, never the double's
            // binary tail (1e30 is 1000000000000000000000000000000)
            text = engine::FormatNumberForDisplay(v.toDouble());
        }
        return text;
    }
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default:
        return v.toString();
    }
}

QString Feedback(int code, long long rows)
{
    // "1 row inserted.", "2 rows updated."
    const auto n = [rows](std::string_view done) {
        char text[64];
        char *end = std::to_chars(text, text + 24, rows).ptr;
        const std::string_view row = rows == 1 ? std::string_view(" row ") : std::string_view(" rows ");
        end = std::copy(row.begin(), row.end(), end);
        end = std::copy(done.begin(), done.end(), end);
        return QString::fromLatin1(text, end - text);
    };
    switch (code) {
    case 1: return QStringLiteral("Table created.");
    case 2: return n("inserted.");
    case 6: return n("updated.");
    case 7: return n("deleted.");
    case 189: return n("merged.");
    case 9: return QStringLiteral("Index created.");
    case 10: return QStringLiteral("Index dropped.");
    case 11: return QStringLiteral("Index altered.");
    case 12: return QStringLiteral("Table dropped.");
    case 13: return QStringLiteral("Sequence created.");
    case 14: return QStringLiteral("Sequence altered.");
    case 15: return QStringLiteral("Table altered.");
    case 16: return QStringLiteral("Sequence dropped.");
    case 17: return QStringLiteral("Grant succeeded.");
    case 18: return QStringLiteral("Revoke succeeded.");
    case 19: case 110: return QStringLiteral("Synonym created.");
    case 20: case 111: return QStringLiteral("Synonym dropped.");
    case 21: return QStringLiteral("View created.");
    case 22: return QStringLiteral("View dropped.");
    case 26: return QStringLiteral("Table(s) Locked.");
    case 28: return QStringLiteral("Table renamed.");
    case 29: return QStringLiteral("Comment created.");
    case 42: return QStringLiteral("Session altered.");
    case 43: return QStringLiteral("User altered.");
    case 44: return QStringLiteral("Commit complete.");
    case 45: return QStringLiteral("Rollback complete.");
    case 46: return QStringLiteral("Savepoint created.");
    case 47: return QStringLiteral("PL/SQL procedure successfully completed.");
    case 48: return QStringLiteral("Transaction set.");
    case 49: return QStringLiteral("System altered.");
    case 50: return QStringLiteral("Explained.");
    case 51: return QStringLiteral("User created.");
    case 52: return QStringLiteral("Role created.");
    case 53: return QStringLiteral("User dropped.");
    case 54: return QStringLiteral("Role dropped.");
    case 55: return QStringLiteral("Role set.");
    case 79: return QStringLiteral("Role altered.");
    case 65: return QStringLiteral("Profile created.");
    case 66: return QStringLiteral("Profile dropped.");
    case 67: return QStringLiteral("Profile altered.");
    case 157: return QStringLiteral("Directory created.");
    case 158: return QStringLiteral("Directory dropped.");
    case 177: return QStringLiteral("Context created.");
    case 178: return QStringLiteral("Context dropped.");
    case 90: return QStringLiteral("Constraint set.");
    case 170: return QStringLiteral("Call completed.");
    case 62: return QStringLiteral("Table analyzed.");
    case 63: return QStringLiteral("Index analyzed.");
    case 64: return QStringLiteral("Cluster analyzed.");
    case 85: return QStringLiteral("Table truncated.");
    case 88: return QStringLiteral("View altered.");
    case 192: return QStringLiteral("Synonym altered.");
    case 32: return QStringLiteral("Database link created.");
    case 225: return QStringLiteral("Database link altered.");
    case 33: return QStringLiteral("Database link dropped.");
    case 163: return QStringLiteral("Operator created.");
    case 165: return QStringLiteral("Indextype dropped.");
    case 167: return QStringLiteral("Operator dropped.");
    case 183: return QStringLiteral("Operator altered.");
    case 196: return QStringLiteral("Library altered.");
    case 197: case 198: return QStringLiteral("Recyclebin purged.");
    case 199: return QStringLiteral("Tablespace purged.");
    case 200: return QStringLiteral("Table purged.");
    case 201: return QStringLiteral("Index purged.");
    case 35: return QStringLiteral("Database altered.");
    case 36: return QStringLiteral("Rollback segment created.");
    case 37: return QStringLiteral("Rollback segment altered.");
    case 38: return QStringLiteral("Rollback segment dropped.");
    case 39: return QStringLiteral("Tablespace created.");
    case 40: return QStringLiteral("Tablespace altered.");
    case 41: return QStringLiteral("Tablespace dropped.");
    case 202: case 204: return QStringLiteral("Flashback complete.");
    case 206: return QStringLiteral("Restore point created.");
    case 207: return QStringLiteral("Restore point dropped.");
    case 212: return QStringLiteral("Edition created.");
    case 214: return QStringLiteral("Edition dropped.");
    case 84: return QStringLiteral("Library dropped.");
    case 159: return QStringLiteral("Library created.");
    case 160: return QStringLiteral("Java created.");
    case 161: return QStringLiteral("Java altered.");
    case 162: return QStringLiteral("Java dropped.");
    case 164: return QStringLiteral("Indextype created.");
    case 166: return QStringLiteral("Indextype altered.");
    case 174: return QStringLiteral("Dimension created.");
    case 175: return QStringLiteral("Dimension altered.");
    case 176: return QStringLiteral("Dimension dropped.");
    case 179: return QStringLiteral("Outline altered.");
    case 180: return QStringLiteral("Outline created.");
    case 181: return QStringLiteral("Outline dropped.");
    case 168: return QStringLiteral("Statistics associated.");
    case 30: case 104: return QStringLiteral("Audit succeeded.");
    case 31: case 105: return QStringLiteral("Noaudit succeeded.");
    case 169: return QStringLiteral("Statistics disassociated.");
    case 4: return QStringLiteral("Cluster created.");
    case 5: return QStringLiteral("Cluster altered.");
    case 8: return QStringLiteral("Cluster dropped.");
    case 71: return QStringLiteral("Materialized view log created.");
    case 72: return QStringLiteral("Materialized view log altered.");
    case 73: return QStringLiteral("Materialized view log dropped.");
    case 74: return QStringLiteral("Materialized view created.");
    case 75: return QStringLiteral("Materialized view altered.");
    case 76: return QStringLiteral("Materialized view dropped.");
    default: return QStringLiteral("Done.");
    }
}

// The closing delimiter of a q'...' literal opened with open.
char16_t QuoteClose(char16_t open)
{
    switch (open) {
    case u'[': return u']';
    case u'{': return u'}';
    case u'(': return u')';
    case u'<': return u'>';
    default: return open;
    }
}

bool IsNameChar(char16_t u)
{
    return QChar(u).isLetterOrNumber() || u == u'_' || u == u'$' || u == u'#';
}

// Whether the q at c[i] starts a q'...' literal (or an nq'...' one) and is not the end of a name.
bool IsQuotePrefix(const char16_t *c, qsizetype i)
{
    if (i == 0 || !IsNameChar(c[i - 1])) {
        return true;
    }
    return (c[i - 1] == u'n' || c[i - 1] == u'N') && (i == 1 || !IsNameChar(c[i - 2]));
}

// Whether text (the statement so far) ends outside string literals (q'...' ones too), quoted
// names and comments, so a ';' at the end of its last line, or a line holding only '/', ends
// the statement. Inside a literal or a quoted name such a line is text: a name or value that
// holds "<LF>/<LF>DROP USER ..." must never run as statements of their own.
bool EndsOutsideLiteral(const QString &text)
{
    enum { sNormal, sQuote, sQQuote, sDouble, sLine, sBlock } state = sNormal;
    const auto *c = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    char16_t qClose = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i];
        switch (state) {
        case sNormal:
            if ((u == u'q' || u == u'Q') && i + 2 < n && c[i + 1] == u'\'' && c[i + 2] > u' ' &&
                IsQuotePrefix(c, i)) {
                qClose = QuoteClose(c[i + 2]);
                state = sQQuote;
                i += 2;
                break;
            }
            // letters, digits and most signs start nothing: one comparison for most characters
            if (u > u'/') {
                break;
            }
            if (u == u'\'') state = sQuote;
            else if (u == u'"') state = sDouble;
            else if (u == u'-' && i + 1 < n && c[i + 1] == u'-') state = sLine;
            else if (u == u'/' && i + 1 < n && c[i + 1] == u'*') { state = sBlock; ++i; }
            break;
        case sQuote:
            if (u == u'\'') state = sNormal;
            break;
        case sQQuote:
            if (u == qClose && i + 1 < n && c[i + 1] == u'\'') { state = sNormal; ++i; }
            break;
        case sDouble:
            if (u == u'"') state = sNormal;
            break;
        case sLine:
            if (u == u'\n') state = sNormal;
            break;
        case sBlock:
            if (u == u'*' && i + 1 < n && c[i + 1] == u'/') { state = sNormal; ++i; }
            break;
        }
    }
    return state == sNormal || state == sLine;
}

// White space and comments, before a statement and between its first words.
#define SHELL_GAP "(?:\\s|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)"

constexpr QRegularExpression::PatternOptions kShellWordOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// Whether text holds the word anywhere (a cheap test before a regular expression that needs it).
bool MayHold(const QString &text, QLatin1StringView word)
{
    return text.contains(word, Qt::CaseInsensitive);
}

// The first word of a statement, past white space and comments, as written.
QStringView FirstWordView(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i].isSpace()) {
            ++i;
        } else if (text[i] == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            while (i < n && text[i] != QLatin1Char('\n')) {
                ++i;
            }
        } else if (text[i] == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && (text[j].isLetterOrNumber() || text[j] == QLatin1Char('_'))) {
        ++j;
    }
    return QStringView(text).mid(i, j - i);
}

// Whether word is the keyword upper (ASCII upper case) in any letter case.
bool IsKeyword(QStringView word, QLatin1StringView upper)
{
    if (word.size() != upper.size()) {
        return false;
    }
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        if ((c >= 'a' && c <= 'z' ? char16_t(c - ('a' - 'A')) : c) != char16_t(upper[i].unicode())) {
            return false;
        }
    }
    return true;
}

bool IsPlsqlStart(const QString &text)
{
    // Only the start of the text counts: past white space and comments, one of the three words.
    qsizetype i = 0;
    while (i < text.size() && (text[i].isSpace() || text[i] == QLatin1Char('-') || text[i] == QLatin1Char('/'))) {
        ++i;
    }
    const QChar first = i < text.size() ? text[i].toUpper() : QChar();
    if (i == 0 ? first != QLatin1Char('D') && first != QLatin1Char('B') && first != QLatin1Char('C') :
                 !MayHold(text, QLatin1StringView("DECLARE")) && !MayHold(text, QLatin1StringView("BEGIN")) &&
                     !MayHold(text, QLatin1StringView("CREATE"))) {
        return false;
    }
    static const QRegularExpression re(
        QStringLiteral("^" SHELL_GAP "*(DECLARE|BEGIN|CREATE" SHELL_GAP "+(OR" SHELL_GAP "+REPLACE" SHELL_GAP
                       "+)?((NON)?EDITIONABLE" SHELL_GAP "+)?(AND" SHELL_GAP "+(COMPILE|RESOLVE)" SHELL_GAP "+)?(NOFORCE" SHELL_GAP
                       "+)?(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE|LIBRARY|JAVA))\\b"),
        kShellWordOptions);
    return re.match(text).hasMatch();
}

class TShell {
public:
    TShell(TShellOptions options, std::shared_ptr<TDatabase> db)
        : FServerOutput(options.ServerOutput), FOptions(std::move(options)), FDb(std::move(db))
    {
    }
    ~TShell() { gSpool = nullptr; }

    bool Connect(const QString &login, TConnectMode mode = TConnectMode::cmNormal);
    // Returns false when the run must stop.
    bool RunStatement(const QString &text);
    bool RunStream(QTextStream &in, bool interactive);
    bool RunFile(QFile &file);
    // @file [arguments] / START: the file run with &1, &2, .. set to the arguments.
    bool RunScript(const QString &path, const QStringList &arguments);
    template <typename TReadLine>
    bool RunLines(TReadLine readLine, bool interactive);
    bool HadError() const { return FHadError; }
    // Ends the session's open transaction as the run ended: rolled back after an error that
    // stopped it, else as EXIT said, else committed unless --exit-rollback.
    void EndRun(bool stoppedByError);
    // EXIT or QUIT ran: the run ends here, normally.
    bool Exited() const { return FExited; }
    // The process's exit status: EXIT's or WHENEVER SQLERROR EXIT's SUCCESS, FAILURE, WARNING or
    // number; else 1 after a run stopped by an error and 0 after a normal end.
    int ExitStatus(bool stoppedByError) const
    {
        if (FExited) {
            return FExitStatus.value_or(0);
        }
        if (!stoppedByError) {
            return 0;
        }
        return (FStoppedByOsError ? FOsErrorExitStatus : FErrorExitStatus).value_or(1);
    }
    // Ends the statement running now with ORA-01013, as a client's Break; callable from any thread
    // (the fuzz target that runs the shell's statements breaks a statement that loops).
    [[maybe_unused]] void Break();

private:
    void SetSession(std::unique_ptr<TSession> session);
    void EndTransaction(bool commit);
    // WHENEVER, EXIT and QUIT; true when text was one of them (the result in *proceed).
    bool RunShellCommand(const QString &text, bool *proceed);
    void ReportError(const QString &message);
    // With --serveroutput: switches DBMS_OUTPUT on, and prints what a statement left in it.
    void EnableServerOutput();
    // SHOW ERRORS [type [schema.]name]: the compile errors of the unit named, or of the unit the
    // last CREATE made, as SQL*Plus lists them.
    void ShowErrors(const QString &type, const QString &owner, const QString &name, const QString &shown);
    void PrintServerOutput();

    // SQL*Plus's variables: DEFINE's substitution variables (&name, &&name; &1.. the arguments
    // of the script that runs) and VARIABLE's bind variables, bound by name to the statements
    // that use them (a PL/SQL block's assignments come back).
    struct TBindVar {
        QString TypeText; // as declared, upper case: NUMBER, VARCHAR2(30), ...
        TOraType Type;
        QVariant Value;
    };
    bool RunVariableCommand(const QString &text, bool *proceed);
    // SQL*Plus's report commands (SET, COLUMN, SPOOL, ACCEPT, PAUSE and the layout ones); true
    // when text was one of them (the result in *proceed).
    bool RunReportCommand(const QString &text, bool *proceed);
    bool RunSetCommand(const QString &options, bool *proceed);
    bool RunSpoolCommand(const QString &argument, bool *proceed);
    // A line of standard input for ACCEPT and PAUSE; false at its end.
    bool ReadConsoleLine(QString *line);
    // text with its substitution variables replaced; false (error reported) for one not defined.
    bool Substitute(QString &text);
    void BindVariables(TStatement &stmt, bool block);
    void TakeVariables(TStatement &stmt);
    QMap<QString, QString> FDefines;
    bool FDefineOn = true; // SET DEFINE ON | OFF
    QStringList FScriptDirs; // folders of the scripts running now, innermost last
    QString FLastUnitType, FLastUnitOwner, FLastUnitName; // the stored unit the last CREATE made, for SHOW ERRORS
    QMap<QString, TBindVar> FVariables;
    // COLUMN name NEW_VALUE variable: the column's name (as a query names it) to the variable.
    QMap<QString, QString> FNewValues;
    bool FServerOutput = false; // SET SERVEROUTPUT, or --serveroutput
    bool FHeading = true;       // SET HEADING
    bool FPageSizeZero = false; // SET PAGESIZE 0: no heading either
    bool FFeedback = true;      // SET FEEDBACK
    std::unique_ptr<QFile> FSpool;

public:
    // Where ACCEPT and PAUSE read: standard input, shared with the run when it reads from there.
    void SetConsole(QTextStream *console) { FConsole = console; }

private:
    QTextStream *FConsole = nullptr;

    TShellOptions FOptions;
    std::shared_ptr<TDatabase> FDb;
    std::unique_ptr<TSession> FSession;
    // A CONNECT replaces the session while another thread may break it: both hold this lock.
    std::mutex FSessionLock;
    bool FHadError = false;
    bool FExited = false;
    std::optional<bool> FExitCommit; // EXIT COMMIT / EXIT ROLLBACK as written
    std::optional<int> FExitStatus;  // EXIT's status as written, or WHENEVER SQLERROR EXIT's once it fires
    std::optional<int> FErrorExitStatus; // WHENEVER SQLERROR EXIT's status as written
    // WHENEVER OSERROR: an operating-system error (a file that cannot be written) ends the run
    bool FStopOnOsError = false;
    bool FStoppedByOsError = false;
    std::optional<int> FOsErrorExitStatus;
    // COLUMN name NOPRINT: the query columns (as a query names them) not written
    QSet<QString> FNoPrint;
};

void TShell::EndRun(bool stoppedByError)
{
    EndTransaction(!stoppedByError && FExitCommit.value_or(!FOptions.ExitRollback));
}

void TShell::EndTransaction(bool commit)
{
    if (!FSession) {
        return;
    }
    try {
        FSession->Execute(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    } catch (const EEngineError &e) {
        ReportError(e.Message());
    }
}

bool TShell::RunShellCommand(const QString &text, bool *proceed)
{
    // WHENEVER SQLERROR | OSERROR EXIT [SUCCESS | FAILURE | WARNING | n] [COMMIT | ROLLBACK]
    // or CONTINUE [COMMIT | ROLLBACK | NONE]
    static const QRegularExpression whenever(
        QStringLiteral("^WHENEVER\\s+(SQLERROR|OSERROR)\\s+(EXIT|CONTINUE)(\\s+(SUCCESS|FAILURE|WARNING|\\d+))?\\b.*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression exitRe(QStringLiteral("^(EXIT|QUIT)(\\s+(SUCCESS|FAILURE|WARNING|\\d+))?(\\s+(COMMIT|ROLLBACK))?\\s*;?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // SQL*Plus's status words as the process's exit status
    const auto status = [](const QString &word) -> std::optional<int> {
        if (word.isEmpty()) {
            return std::nullopt;
        }
        if (word.compare(QLatin1String("SUCCESS"), Qt::CaseInsensitive) == 0) {
            return 0;
        }
        if (word.compare(QLatin1String("FAILURE"), Qt::CaseInsensitive) == 0) {
            return 1;
        }
        if (word.compare(QLatin1String("WARNING"), Qt::CaseInsensitive) == 0) {
            return 2;
        }
        return word.toInt() & 0xFF;
    };
    const QString command = text.trimmed();
    if (RunVariableCommand(command, proceed) || RunReportCommand(command, proceed)) {
        return true;
    }
    if (const QRegularExpressionMatch m = whenever.match(command); m.hasMatch()) {
        const bool exit = m.captured(2).compare(QLatin1String("EXIT"), Qt::CaseInsensitive) == 0;
        if (m.captured(1).compare(QLatin1String("SQLERROR"), Qt::CaseInsensitive) == 0) {
            FOptions.StopOnError = exit;
            FErrorExitStatus = exit ? status(m.captured(4)) : std::nullopt;
        } else {
            FStopOnOsError = exit;
            FOsErrorExitStatus = exit ? status(m.captured(4)) : std::nullopt;
        }
        *proceed = true;
        return true;
    }
    if (const QRegularExpressionMatch m = exitRe.match(command); m.hasMatch()) {
        if (!m.captured(5).isEmpty()) {
            FExitCommit = m.captured(5).compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0;
        }
        FExitStatus = status(m.captured(3));
        FExited = true;
        *proceed = false;
        return true;
    }
    return false;
}

void TShell::SetSession(std::unique_ptr<TSession> session)
{
    std::lock_guard lock(FSessionLock);
    FSession = std::move(session);
}

void TShell::Break()
{
    std::lock_guard lock(FSessionLock);
    if (FSession) {
        FSession->Break();
    }
}

void TShell::ReportError(const QString &message)
{
    FHadError = true;
    WriteOut(message);
}

bool TShell::Connect(const QString &login, TConnectMode mode)
{
    try {
        if (login.isEmpty()) {
            SetSession(TSession::LogonTrusted(FDb, QStringLiteral("SYSTEM")));
            EnableServerOutput();
            return true;
        }
        const int slash = int(login.indexOf(QLatin1Char('/')));
        const QString user = slash < 0 ? login : login.left(slash);
        QString password;
        if (slash >= 0) {
            password = login.mid(slash + 1);
        } else if (FOptions.PasswordStdin) {
            std::string line;
            std::getline(std::cin, line);
            password = QString::fromStdString(line);
        } else {
            password = ReadPasswordNoEcho(QStringLiteral("Enter password: "));
        }
        std::unique_ptr<TSession> next = TSession::Logon(FDb, user, password, mode);
        if (FSession) {
            // CONNECT commits the work of the session it leaves, as SQL*Plus does.
            EndTransaction(true);
        }
        SetSession(std::move(next));
        EnableServerOutput();
        return true;
    } catch (const EEngineError &e) {
        ReportError(e.Message());
        if (FSession) {
            // As SQL*Plus: a CONNECT that fails leaves the session it was to replace (its work
            // committed), and what follows runs as no one, never as the user before.
            EndTransaction(true);
            SetSession(nullptr);
            WriteOut(QStringLiteral("Warning: You are no longer connected to ORACLE."));
        }
        return false;
    }
}

void TShell::ShowErrors(const QString &type, const QString &owner, const QString &name, const QString &shown)
{
    if (!FSession || name.isEmpty()) {
        WriteOut(QStringLiteral("No errors."));
        return;
    }
    try {
        // an unqualified name is the current schema's, as the CREATE that made it resolved it
        auto stmt = FSession->Prepare(QStringLiteral("select line || '/' || position, text from all_errors "
                                                     "where owner = nvl(:1, sys_context('USERENV', 'CURRENT_SCHEMA')) "
                                                     "and name = :2 and type = :3 order by sequence"));
        stmt->Bind(1, owner.isEmpty() ? QVariant() : QVariant(owner));
        stmt->Bind(2, QVariant(name));
        stmt->Bind(3, QVariant(type));
        stmt->Execute();
        bool any = false;
        while (stmt->Next()) {
            if (!any) {
                WriteOut(QStringLiteral("Errors for %1 %2:\n\nLINE/COL\tERROR").arg(type, shown));
                any = true;
            }
            WriteOut(stmt->Value(0).toString() + QLatin1Char('\t') + stmt->Value(1).toString());
        }
        if (!any) {
            WriteOut(QStringLiteral("No errors."));
        }
    } catch (const EEngineError &e) {
        ReportError(e.Message());
    }
}

void TShell::EnableServerOutput()
{
    if (FServerOutput && FSession) {
        FSession->Execute(QStringLiteral("begin dbms_output.enable(null); end;"));
    }
}

// Reads the lines 50 at a time, as a client does.
void TShell::PrintServerOutput()
{
    if (!FServerOutput || !FSession) {
        return;
    }
    try {
        auto stmt = FSession->Prepare(QStringLiteral("begin dbms_output.get_lines(lines => :lines, numlines => :numlines); end;"));
        for (;;) {
            TBindValue lines;
            lines.IsArray = true;
            lines.IsOut = true;
            stmt->Bind(QStringLiteral("LINES"), lines);
            stmt->Bind(QStringLiteral("NUMLINES"), QVariant(50));
            stmt->Execute();
            const QVariantList got = stmt->BindValue(QStringLiteral("LINES")).Elements;
            const int n = stmt->BindValue(QStringLiteral("NUMLINES")).Value.toInt();
            for (int i = 0; i < n && i < got.size(); ++i) {
                WriteOut(got[i].toString());
            }
            if (n < 50) {
                break;
            }
        }
    } catch (const EEngineError &e) {
        ReportError(e.Message());
    }
}

// What SQL*Plus says after a CREATE of a PL/SQL unit: "Procedure created.", "Package body created."
QString UnitFeedback(const QString &text, bool withErrors)
{
    const QStringView first = FirstWordView(text);
    if (!IsKeyword(first, QLatin1StringView("CREATE")) && !IsKeyword(first, QLatin1StringView("CALL")) &&
        !IsKeyword(first, QLatin1StringView("ALTER")) && !IsKeyword(first, QLatin1StringView("DROP"))) {
        return QString();
    }
    if (!withErrors) {
        static const QRegularExpression drop(
            QStringLiteral("^" SHELL_GAP "*DROP" SHELL_GAP "+(PROCEDURE|FUNCTION|PACKAGE" SHELL_GAP "+BODY|PACKAGE|TRIGGER|TYPE"
                           SHELL_GAP "+BODY|TYPE|CONTEXT|DIRECTORY)\\b"),
            kShellWordOptions);
        const QRegularExpressionMatch d = drop.match(text);
        if (d.hasMatch()) {
            QString kind = d.captured(1).toLower().simplified();
            kind[0] = kind[0].toUpper();
            return QStringLiteral("%1 dropped.").arg(kind);
        }
    }
    static const QRegularExpression re(
        QStringLiteral("^" SHELL_GAP "*CREATE" SHELL_GAP "+(?:OR" SHELL_GAP "+REPLACE" SHELL_GAP "+)?(?:(?:NON)?EDITIONABLE"
                       SHELL_GAP "+)?(PROCEDURE|FUNCTION|PACKAGE\\s+BODY|PACKAGE|TRIGGER|TYPE\\s+BODY|TYPE)\\b"),
        kShellWordOptions);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) {
        static const QRegularExpression call(QStringLiteral("^" SHELL_GAP "*CALL\\b"), kShellWordOptions);
        static const QRegularExpression alter(
            QStringLiteral("^" SHELL_GAP "*ALTER" SHELL_GAP "+(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE)\\b"), kShellWordOptions);
        if (call.match(text).hasMatch()) {
            return withErrors ? QString() : QStringLiteral("Call completed.");
        }
        const QRegularExpressionMatch a = alter.match(text);
        if (a.hasMatch()) {
            QString kind = a.captured(1).toLower();
            kind[0] = kind[0].toUpper();
            return withErrors ? QStringLiteral("Warning: %1 altered with compilation errors.").arg(kind)
                              : QStringLiteral("%1 altered.").arg(kind);
        }
        return QString();
    }
    QString kind = m.captured(1).toLower().simplified();
    kind[0] = kind[0].toUpper();
    return withErrors ? QStringLiteral("Warning: %1 created with compilation errors.").arg(kind)
                      : QStringLiteral("%1 created.").arg(kind);
}

// The words of a SQL*Plus command line; a quoted text is one word, its quotes removed.
QStringList CommandWords(const QString &text);

// VARIABLE name type, PRINT [name ..], EXEC[UTE] statement, DEFINE name = value, UNDEFINE name,
// @file / START file [arguments]; true when text was one of them (the result in *proceed).
bool TShell::RunVariableCommand(const QString &text, bool *proceed)
{
    static const QRegularExpression variableRe(
        QStringLiteral("^VAR(I(A(B(L(E)?)?)?)?)?(\\s+(\\w+)(\\s+(.+?))?)?\\s*;?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression printRe(QStringLiteral("^PRI(N(T)?)?(\\s+(.*?))?\\s*;?$"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression execRe(QStringLiteral("^EXEC(U(T(E)?)?)?\\s+(.*?)\\s*;?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression defineRe(QStringLiteral("^DEF(I(N(E)?)?)?\\s+(\\w+)\\s*=\\s*(.*?)\\s*;?$"),
                                             QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression undefineRe(QStringLiteral("^UNDEF(I(N(E)?)?)?\\s+(.*?)\\s*;?$"),
                                               QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression startRe(QStringLiteral("^(@|STA(R(T)?)?\\s+)\\s*(\\S+)(.*?)\\s*;?$"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // SHOW ERRORS alone, or with the kind and [schema.]name of a unit; a quoted name keeps its case
    static const QRegularExpression showErrorsRe(
        QStringLiteral("^SHO(?:W)?\\s+ERR(?:O(?:R(?:S)?)?)?(?:\\s+(FUNCTION|PROCEDURE|PACKAGE\\s+BODY|PACKAGE|TRIGGER|VIEW|"
                       "TYPE\\s+BODY|TYPE|DIMENSION|JAVA\\s+SOURCE|JAVA\\s+CLASS)\\s+(?:(\"[^\"]+\"|[\\w$#]+)\\.)?"
                       "(\"[^\"]+\"|[\\w$#]+))?\\s*;?$"),
        QRegularExpression::CaseInsensitiveOption);
    *proceed = true;
    if (const QRegularExpressionMatch m = showErrorsRe.match(text); m.hasMatch()) {
        if (m.captured(1).isEmpty()) {
            ShowErrors(FLastUnitType, FLastUnitOwner, FLastUnitName, FLastUnitName);
        } else {
            const auto identifier = [](const QString &word) {
                return word.startsWith(QLatin1Char('"')) ? word.mid(1, word.size() - 2) : word.toUpper();
            };
            const QString owner = m.captured(2).isEmpty() ? QString() : identifier(m.captured(2));
            const QString name = identifier(m.captured(3));
            ShowErrors(m.captured(1).toUpper().simplified(), owner, name,
                       owner.isEmpty() ? name : owner + QLatin1Char('.') + name);
        }
        return true;
    }
    if (const QRegularExpressionMatch m = variableRe.match(text); m.hasMatch()) {
        const QString name = m.captured(7).toUpper();
        const QString typeText = m.captured(9).trimmed().toUpper().remove(QLatin1Char(' '));
        if (name.isEmpty() || typeText.isEmpty()) {
            // listing the variables is all VARIABLE alone or with a name does
            for (auto it = FVariables.cbegin(); it != FVariables.cend(); ++it) {
                if (name.isEmpty() || it.key() == name) {
                    WriteOut(QStringLiteral("variable   %1\ndatatype   %2").arg(it.key(), it->TypeText));
                }
            }
            if (!name.isEmpty() && !FVariables.contains(name)) {
                ReportError(QStringLiteral("SP2-0552: Bind variable \"%1\" not declared.").arg(name));
                *proceed = !FOptions.StopOnError;
            }
            return true;
        }
        static const QRegularExpression typeRe(
            QStringLiteral("^(NUMBER|BINARY_FLOAT|BINARY_DOUBLE|CLOB|NCLOB|REFCURSOR|(N?VARCHAR2|N?CHAR)(\\((\\d+)(CHAR|BYTE)?\\))?)$"));
        const QRegularExpressionMatch t = typeRe.match(typeText);
        if (!t.hasMatch()) {
            ReportError(QStringLiteral("Usage: VAR[IABLE] [ <variable> [ NUMBER | CHAR | CHAR (n [CHAR|BYTE]) |\n"
                                       "    VARCHAR2 (n [CHAR|BYTE]) | NCHAR | NCHAR (n) | NVARCHAR2 (n) | CLOB | NCLOB |\n"
                                       "    REFCURSOR | BINARY_FLOAT | BINARY_DOUBLE ] ]"));
            *proceed = !FOptions.StopOnError;
            return true;
        }
        TBindVar v;
        v.TypeText = typeText;
        const QString base = t.captured(1).section(QLatin1Char('('), 0, 0);
        const int size = t.captured(4).isEmpty() ? (base.endsWith(QLatin1String("VARCHAR2")) ? 4000 : 1) : t.captured(4).toInt();
        if (base == QLatin1String("NUMBER") || base.startsWith(QLatin1String("BINARY_"))) {
            v.Type = TOraType::Number();
        } else if (base.endsWith(QLatin1String("CLOB"))) {
            v.Type = TOraType::Simple(TOraTypeCode::otClob);
        } else if (base == QLatin1String("REFCURSOR")) {
            ReportError(QStringLiteral("SP2-0552: REFCURSOR variables are not supported by brenvo-sql."));
            *proceed = !FOptions.StopOnError;
            return true;
        } else {
            v.Type = TOraType::Varchar2(size);
        }
        FVariables.insert(name, v);
        return true;
    }
    if (const QRegularExpressionMatch m = printRe.match(text); m.hasMatch()) {
        QStringList names = m.captured(4).toUpper().split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
        if (names.isEmpty()) {
            names = FVariables.keys();
        }
        for (QString name : names) {
            if (name.startsWith(QLatin1Char(':'))) {
                name.remove(0, 1);
            }
            const auto it = FVariables.constFind(name);
            if (it == FVariables.cend()) {
                ReportError(QStringLiteral("SP2-0552: Bind variable \"%1\" not declared.").arg(name));
                *proceed = !FOptions.StopOnError;
                continue;
            }
            WriteOut(name);
            WriteOut(FormatValue(it->Value));
        }
        return true;
    }
    if (const QRegularExpressionMatch m = execRe.match(text); m.hasMatch()) {
        QString body = m.captured(4).trimmed();
        while (body.endsWith(QLatin1Char(';'))) {
            body.chop(1);
        }
        *proceed = RunStatement(QStringLiteral("BEGIN %1; END;").arg(body));
        return true;
    }
    if (const QRegularExpressionMatch m = defineRe.match(text); m.hasMatch()) {
        QString value = m.captured(5);
        // a value in single or double quotes is the text between them
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('\'')) || value.startsWith(QLatin1Char('"'))) &&
            value.endsWith(value[0])) {
            value = value.mid(1, value.size() - 2);
        }
        FDefines.insert(m.captured(4).toUpper(), value);
        return true;
    }
    if (const QRegularExpressionMatch m = undefineRe.match(text); m.hasMatch()) {
        for (const QString &name : m.captured(4).toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            FDefines.remove(name);
        }
        return true;
    }
    if (const QRegularExpressionMatch m = startRe.match(text); m.hasMatch()) {
        QString path = m.captured(4);
        QString args = m.captured(5).trimmed();
        if (text.startsWith(QLatin1String("@@"))) {
            // SQL*Plus's @@: the path is relative to the folder of the script that runs it
            path = path.mid(1);
            if (path.isEmpty() && !args.isEmpty()) {
                path = args.section(QLatin1Char(' '), 0, 0);
                args = args.section(QLatin1Char(' '), 1).trimmed();
            }
            if (!FScriptDirs.isEmpty() && QFileInfo(path).isRelative()) {
                path = QDir(FScriptDirs.last()).filePath(path);
            }
        }
        Substitute(args);
        // arguments are separated by blanks; one in single or double quotes is the text between
        // them, blanks and the other kind of quote kept
        *proceed = RunScript(path, CommandWords(args));
        return true;
    }
    return false;
}

// Whether word abbreviates the SQL*Plus keyword full to at least its first least characters.
bool Abbreviates(const QString &word, QLatin1StringView full, int least)
{
    return word.size() >= least && word.size() <= full.size() &&
           full.left(word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// SQL*Plus's SET options, each with the shortest abbreviation it takes.
struct TSetOption {
    QLatin1StringView Name;
    int Least;
};
constexpr TSetOption kSetOptions[] = {
    {QLatin1StringView("APPINFO"), 4},        {QLatin1StringView("ARRAYSIZE"), 5},     {QLatin1StringView("AUTOCOMMIT"), 4},
    {QLatin1StringView("AUTOPRINT"), 5},      {QLatin1StringView("AUTORECOVERY"), 12}, {QLatin1StringView("AUTOTRACE"), 5},
    {QLatin1StringView("BLOCKTERMINATOR"), 3}, {QLatin1StringView("BUFFER"), 3},       {QLatin1StringView("CLOSECURSOR"), 5},
    {QLatin1StringView("CMDSEP"), 4},         {QLatin1StringView("COLINVISIBLE"), 7},  {QLatin1StringView("COLSEP"), 6},
    {QLatin1StringView("COMPATIBILITY"), 3},  {QLatin1StringView("CONCAT"), 3},        {QLatin1StringView("COPYCOMMIT"), 5},
    {QLatin1StringView("COPYTYPECHECK"), 13}, {QLatin1StringView("DEFINE"), 3},        {QLatin1StringView("DESCRIBE"), 8},
    {QLatin1StringView("DOCUMENT"), 3},       {QLatin1StringView("ECHO"), 4},          {QLatin1StringView("EDITFILE"), 5},
    {QLatin1StringView("EMBEDDED"), 3},       {QLatin1StringView("ERRORLOGGING"), 6},  {QLatin1StringView("ESCAPE"), 3},
    {QLatin1StringView("ESCCHAR"), 7},        {QLatin1StringView("EXITCOMMIT"), 5},    {QLatin1StringView("FEEDBACK"), 4},
    {QLatin1StringView("FLAGGER"), 7},        {QLatin1StringView("FLUSH"), 3},         {QLatin1StringView("HEADING"), 3},
    {QLatin1StringView("HEADSEP"), 5},        {QLatin1StringView("INSTANCE"), 8},      {QLatin1StringView("LINESIZE"), 3},
    {QLatin1StringView("LOBOFFSET"), 5},      {QLatin1StringView("LOBPREFETCH"), 11},  {QLatin1StringView("LOGSOURCE"), 9},
    {QLatin1StringView("LONG"), 4},           {QLatin1StringView("LONGCHUNKSIZE"), 5}, {QLatin1StringView("MARKUP"), 4},
    {QLatin1StringView("MAXDATA"), 4},        {QLatin1StringView("NEWPAGE"), 4},       {QLatin1StringView("NULL"), 4},
    {QLatin1StringView("NUMFORMAT"), 4},      {QLatin1StringView("NUMWIDTH"), 3},      {QLatin1StringView("PAGESIZE"), 5},
    {QLatin1StringView("PAUSE"), 3},          {QLatin1StringView("RECSEP"), 6},        {QLatin1StringView("RECSEPCHAR"), 10},
    {QLatin1StringView("ROWLIMIT"), 8},       {QLatin1StringView("ROWPREFETCH"), 11},  {QLatin1StringView("SCAN"), 4},
    {QLatin1StringView("SECUREDCOL"), 10},    {QLatin1StringView("SERVEROUTPUT"), 9},  {QLatin1StringView("SHIFTINOUT"), 5},
    {QLatin1StringView("SHOWMODE"), 4},       {QLatin1StringView("SPACE"), 3},         {QLatin1StringView("SQLBLANKLINES"), 5},
    {QLatin1StringView("SQLCASE"), 4},        {QLatin1StringView("SQLCONTINUE"), 5},   {QLatin1StringView("SQLNUMBER"), 4},
    {QLatin1StringView("SQLPLUSCOMPATIBILITY"), 8}, {QLatin1StringView("SQLPREFIX"), 6}, {QLatin1StringView("SQLPROMPT"), 4},
    {QLatin1StringView("SQLTERMINATOR"), 4},  {QLatin1StringView("STATEMENTCACHE"), 5}, {QLatin1StringView("SUFFIX"), 3},
    {QLatin1StringView("TAB"), 3},            {QLatin1StringView("TERMOUT"), 4},       {QLatin1StringView("TIME"), 2},
    {QLatin1StringView("TIMING"), 4},         {QLatin1StringView("TRIMOUT"), 4},       {QLatin1StringView("TRIMSPOOL"), 5},
    {QLatin1StringView("TRUNCATE"), 3},       {QLatin1StringView("UNDERLINE"), 3},     {QLatin1StringView("VERIFY"), 3},
    {QLatin1StringView("WRAP"), 3},           {QLatin1StringView("XMLOPTIMIZATIONCHECK"), 4},
};

// The SET option word names, as its full name; empty when it names none.
QLatin1StringView SetOptionName(const QString &word)
{
    for (const TSetOption &o : kSetOptions) {
        if (Abbreviates(word, o.Name, o.Least)) {
            return o.Name;
        }
    }
    return {};
}

// The words of a SQL*Plus command line; a quoted text is one word, its quotes removed.
QStringList CommandWords(const QString &text)
{
    QStringList words;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i].isSpace()) {
            ++i;
        }
        if (i >= text.size()) {
            break;
        }
        if (text[i] == QLatin1Char('\'') || text[i] == QLatin1Char('"')) {
            const QChar quote = text[i];
            QString word;
            ++i;
            while (i < text.size()) {
                if (text[i] == quote) {
                    if (i + 1 < text.size() && text[i + 1] == quote) {
                        word += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += text[i++];
            }
            words << word;
            continue;
        }
        const qsizetype from = i;
        while (i < text.size() && !text[i].isSpace()) {
            ++i;
        }
        words << text.mid(from, i - from);
    }
    return words;
}

bool IsOnOff(const QString &word, bool *on)
{
    if (word.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0) {
        *on = true;
        return true;
    }
    if (word.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0) {
        *on = false;
        return true;
    }
    return false;
}

bool TShell::ReadConsoleLine(QString *line)
{
    line->clear();
    return FConsole && FConsole->readLineInto(line);
}

bool TShell::RunSetCommand(const QString &options, bool *proceed)
{
    QStringList words = CommandWords(options);
    if (!words.isEmpty() && words.last().endsWith(QLatin1Char(';'))) {
        words.last().chop(1);
        if (words.last().isEmpty()) {
            words.removeLast();
        }
    }
    if (words.isEmpty()) {
        ReportError(QStringLiteral("SP2-0265: SET requires an option"));
        *proceed = !FOptions.StopOnError;
        return true;
    }
    qsizetype i = 0;
    while (i < words.size()) {
        const QString word = words[i];
        const QLatin1StringView option = SetOptionName(word);
        if (option.isEmpty()) {
            ReportError(QStringLiteral("SP2-0158: unknown SET option \"%1\"").arg(word));
            *proceed = !FOptions.StopOnError;
            return true;
        }
        // the option's value; the few options that take several run to the next option's name
        static const QLatin1StringView several[] = {QLatin1StringView("SERVEROUTPUT"), QLatin1StringView("MARKUP"),
                                                    QLatin1StringView("AUTOTRACE"), QLatin1StringView("ERRORLOGGING"),
                                                    QLatin1StringView("FEEDBACK"), QLatin1StringView("DESCRIBE"),
                                                    QLatin1StringView("AUTOCOMMIT")};
        const bool many = std::find(std::begin(several), std::end(several), option) != std::end(several);
        QStringList values;
        for (++i; i < words.size() && (values.isEmpty() || (many && SetOptionName(words[i]).isEmpty())); ++i) {
            values << words[i];
        }
        const QString value = values.value(0);
        bool on = false;
        const auto badValue = [&]() {
            ReportError(QStringLiteral("SP2-0268: %1 option not a valid value: \"%2\"").arg(QString(option).toLower(), values.join(QLatin1Char(' '))));
            *proceed = !FOptions.StopOnError;
        };
        if (option == QLatin1String("SERVEROUTPUT")) {
            if (!IsOnOff(value, &on)) {
                badValue();
                return true;
            }
            // SIZE n or UNLIMITED, and a FORMAT, may follow ON
            QString size;
            for (qsizetype v = 1; v + 1 < values.size(); ++v) {
                if (Abbreviates(values[v], QLatin1StringView("SIZE"), 1)) {
                    size = values[v + 1];
                }
            }
            FServerOutput = on;
            if (FSession) {
                try {
                    bool numeric = false;
                    const qlonglong bytes = size.toLongLong(&numeric);
                    FSession->Execute(!on ? QStringLiteral("begin dbms_output.disable; end;")
                                          : numeric ? QStringLiteral("begin dbms_output.enable(%1); end;").arg(bytes)
                                                    : QStringLiteral("begin dbms_output.enable(null); end;"));
                } catch (const EEngineError &e) {
                    ReportError(e.Message());
                    *proceed = !FOptions.StopOnError;
                    return true;
                }
            }
        } else if (option == QLatin1String("HEADING")) {
            if (!IsOnOff(value, &on)) {
                badValue();
                return true;
            }
            FHeading = on;
        } else if (option == QLatin1String("FEEDBACK")) {
            bool number = false;
            const int rows = value.toInt(&number);
            if (!IsOnOff(value, &on) && !number) {
                badValue();
                return true;
            }
            // a number asks for the feedback of queries of at least that many rows, which this
            // shell does not write; the other statements keep theirs
            FFeedback = number ? rows > 0 : on;
        } else if (option == QLatin1String("PAGESIZE")) {
            bool number = false;
            const int lines = value.toInt(&number);
            if (!number || lines < 0) {
                badValue();
                return true;
            }
            // a page size of 0 writes no heading, as SQL*Plus does
            FPageSizeZero = lines == 0;
        } else if (option == QLatin1String("EXITCOMMIT")) {
            // what a normal end does with the open transaction, as --exit-rollback says it
            if (!IsOnOff(value, &on)) {
                badValue();
                return true;
            }
            FOptions.ExitRollback = !on;
        } else if (option == QLatin1String("DEFINE") || option == QLatin1String("SCAN")) {
            if (IsOnOff(value, &on)) {
                FDefineOn = on;
            } else if (option == QLatin1String("SCAN") || value != QLatin1String("&")) {
                ReportError(QStringLiteral("SP2-0268: %1 option not a valid value: \"%2\" (only & is taken as the "
                                           "substitution character)").arg(QString(option).toLower(), value));
                *proceed = !FOptions.StopOnError;
                return true;
            } else {
                FDefineOn = true;
            }
        }
        // every other option shapes the layout of the report, which rows written as
        // tab-separated values do not have
    }
    return true;
}

bool TShell::RunSpoolCommand(const QString &argument, bool *proceed)
{
    QStringList words = CommandWords(argument);
    if (!words.isEmpty() && words.last().endsWith(QLatin1Char(';'))) {
        words.last().chop(1);
        if (words.last().isEmpty()) {
            words.removeLast();
        }
    }
    if (words.isEmpty()) {
        WriteOut(FSpool ? QStringLiteral("currently spooling to %1").arg(FSpool->fileName()) : QStringLiteral("not spooling currently"));
        return true;
    }
    const auto close = [this]() {
        gSpool = nullptr;
        FSpool.reset();
    };
    if (words.size() == 1 && (words[0].compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0 ||
                              words[0].compare(QLatin1String("OUT"), Qt::CaseInsensitive) == 0)) {
        if (!FSpool) {
            ReportError(QStringLiteral("SP2-0332: not spooling currently"));
            *proceed = !FOptions.StopOnError;
            return true;
        }
        close();
        return true;
    }
    QString path = words[0];
    const QString mode = words.value(1).toUpper();
    if (!FOptions.Spool) {
        ReportError(QStringLiteral("SP2-0606: Cannot create SPOOL file \"%1\"").arg(path));
        *proceed = !FOptions.StopOnError;
        return true;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".lst");
    }
    const bool append = Abbreviates(mode, QLatin1StringView("APPEND"), 3);
    const bool create = Abbreviates(mode, QLatin1StringView("CREATE"), 3);
    if (!mode.isEmpty() && !append && !create && !Abbreviates(mode, QLatin1StringView("REPLACE"), 3)) {
        ReportError(QStringLiteral("SP2-0768: Illegal SPOOL command"));
        *proceed = !FOptions.StopOnError;
        return true;
    }
    if (create && QFileInfo::exists(path)) {
        ReportError(QStringLiteral("SP2-0771: File \"%1\" already exists.").arg(path));
        *proceed = !FOptions.StopOnError;
        return true;
    }
    close();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate))) {
        // a file that cannot be written is an operating-system error: WHENEVER OSERROR decides
        ReportError(QStringLiteral("SP2-0606: Cannot create SPOOL file \"%1\": %2").arg(path, file->errorString()));
        *proceed = !FStopOnOsError;
        FStoppedByOsError = FStopOnOsError;
        return true;
    }
    FSpool = std::move(file);
    gSpool = FSpool.get();
    return true;
}

bool TShell::RunReportCommand(const QString &text, bool *proceed)
{
    QString command = text.trimmed();
    const qsizetype gap = command.indexOf(QRegularExpression(QStringLiteral("\\s")));
    const QString first = gap < 0 ? command : command.left(gap);
    QString rest = gap < 0 ? QString() : command.mid(gap).trimmed();
    QString word = first;
    if (word.endsWith(QLatin1Char(';'))) {
        word.chop(1);
    }
    *proceed = true;
    if (Abbreviates(word, QLatin1StringView("SET"), 3)) {
        static const QRegularExpression sqlSet(QStringLiteral("^(TRANSACTION|ROLE|CONSTRAINTS?)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        if (sqlSet.match(rest).hasMatch()) {
            return false; // SQL's own SET statements
        }
        return RunSetCommand(rest, proceed);
    }
    if (Abbreviates(word, QLatin1StringView("COLUMN"), 3)) {
        // COLUMN name [options]: NEW_VALUE and OLD_VALUE name the variable the query's value goes
        // to; CLEAR forgets the column's settings. The other options shape the layout.
        const QStringList words = CommandWords(rest.endsWith(QLatin1Char(';')) ? rest.chopped(1) : rest);
        if (words.isEmpty()) {
            return true;
        }
        const QString column = rest.startsWith(QLatin1Char('"')) ? words[0] : words[0].toUpper();
        for (qsizetype i = 1; i < words.size(); ++i) {
            if (Abbreviates(words[i], QLatin1StringView("NEW_VALUE"), 5) || Abbreviates(words[i], QLatin1StringView("OLD_VALUE"), 5)) {
                if (i + 1 >= words.size()) {
                    ReportError(QStringLiteral("SP2-0082: no COLUMN variable name specified"));
                    *proceed = !FOptions.StopOnError;
                    return true;
                }
                FNewValues.insert(column, words[++i].toUpper());
            } else if (Abbreviates(words[i], QLatin1StringView("NOPRINT"), 4)) {
                FNoPrint.insert(column);
            } else if (Abbreviates(words[i], QLatin1StringView("PRINT"), 3)) {
                FNoPrint.remove(column);
            } else if (Abbreviates(words[i], QLatin1StringView("CLEAR"), 3)) {
                FNewValues.remove(column);
                FNoPrint.remove(column);
            }
        }
        return true;
    }
    if (Abbreviates(word, QLatin1StringView("CLEAR"), 2)) {
        if (rest.startsWith(QLatin1String("COL"), Qt::CaseInsensitive)) {
            FNewValues.clear();
            FNoPrint.clear();
        }
        return true;
    }
    if (Abbreviates(word, QLatin1StringView("SPOOL"), 3)) {
        return RunSpoolCommand(rest, proceed);
    }
    if (Abbreviates(word, QLatin1StringView("ACCEPT"), 3)) {
        // ACCEPT variable [NUM[BER] | CHAR | DATE | BINARY_FLOAT | BINARY_DOUBLE] [FOR[MAT] f]
        // [DEF[AULT] value] [PROMPT text | NOPR[OMPT]] [HIDE]
        const QStringList words = CommandWords(rest.endsWith(QLatin1Char(';')) ? rest.chopped(1) : rest);
        if (words.isEmpty()) {
            ReportError(QStringLiteral("SP2-0003: Ill-formed ACCEPT command starting as %1").arg(command));
            *proceed = !FOptions.StopOnError;
            return true;
        }
        const QString name = words[0].toUpper();
        bool number = false;
        QString fallback;
        bool hasDefault = false;
        QString prompt;
        for (qsizetype i = 1; i < words.size(); ++i) {
            if (Abbreviates(words[i], QLatin1StringView("NUMBER"), 3)) {
                number = true;
            } else if (Abbreviates(words[i], QLatin1StringView("DEFAULT"), 3) && i + 1 < words.size()) {
                fallback = words[++i];
                hasDefault = true;
            } else if (Abbreviates(words[i], QLatin1StringView("FORMAT"), 3) && i + 1 < words.size()) {
                ++i;
            } else if (Abbreviates(words[i], QLatin1StringView("PROMPT"), 3) && i + 1 < words.size()) {
                prompt = words[++i];
            }
        }
        if (!prompt.isEmpty()) {
            WriteOut(prompt);
        }
        QString value;
        if (!ReadConsoleLine(&value) || value.isEmpty()) {
            value = hasDefault ? fallback : value;
        }
        if (number) {
            bool ok = false;
            value.trimmed().toDouble(&ok);
            if (!ok) {
                ReportError(QStringLiteral("SP2-0425: \"%1\" is not a valid NUMBER").arg(value));
                *proceed = !FOptions.StopOnError;
                return true;
            }
            value = value.trimmed();
        }
        FDefines.insert(name, value);
        return true;
    }
    if (Abbreviates(word, QLatin1StringView("PAUSE"), 3)) {
        if (!rest.isEmpty()) {
            WriteOut(rest);
        }
        QString line;
        ReadConsoleLine(&line);
        return true;
    }
    // the layout of a report: page titles, breaks, sums, timing
    static const QLatin1StringView layout[] = {QLatin1StringView("BREAK"), QLatin1StringView("COMPUTE"), QLatin1StringView("TTITLE"),
                                               QLatin1StringView("BTITLE"), QLatin1StringView("REPHEADER"), QLatin1StringView("REPFOOTER"),
                                               QLatin1StringView("TIMING")};
    static const int least[] = {3, 4, 3, 3, 4, 4, 4};
    for (size_t i = 0; i < std::size(layout); ++i) {
        if (Abbreviates(word, layout[i], least[i])) {
            return true;
        }
    }
    return false;
}

bool TShell::Substitute(QString &text)
{
    if (!FDefineOn || !text.contains(QLatin1Char('&'))) {
        return true;
    }
    static const QRegularExpression ref(QStringLiteral("&(&?)(\\w+)\\.?"));
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = ref.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2).toUpper();
        const auto value = FDefines.constFind(name);
        if (value == FDefines.cend()) {
            continue; // not defined: the text stays as written (no one to ask for a value)
        }
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += *value;
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    text = out;
    return true;
}

void TShell::BindVariables(TStatement &stmt, bool block)
{
    if (FVariables.isEmpty()) {
        return;
    }
    for (const QString &name : stmt.BindNames()) {
        const auto it = FVariables.constFind(name);
        if (it == FVariables.cend()) {
            continue;
        }
        TBindValue bind;
        bind.Value = it->Value;
        bind.Type = it->Type;
        // a block may assign the variable: its value comes back after the call
        bind.IsOut = block;
        bind.Size = it->Type.EffectiveLength();
        stmt.Bind(name, bind);
    }
}

void TShell::TakeVariables(TStatement &stmt)
{
    for (const QString &name : stmt.BindNames()) {
        const auto it = FVariables.find(name);
        if (it != FVariables.end()) {
            it->Value = stmt.BindValue(name).Value;
        }
    }
}

bool TShell::RunScript(const QString &pathIn, const QStringList &arguments)
{
    QString path = pathIn;
    if (!QFileInfo::exists(path) && QFileInfo::exists(path + QStringLiteral(".sql"))) {
        path += QStringLiteral(".sql");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ReportError(QStringLiteral("SP2-0310: unable to open file \"%1\"").arg(pathIn));
        return !FOptions.StopOnError;
    }
    for (int i = 0; i < arguments.size(); ++i) {
        FDefines.insert(QString::number(i + 1), arguments[i]);
    }
    return RunFile(file);
}

bool TShell::RunStatement(const QString &textIn)
{
    QString text = textIn.trimmed();
    if (text.isEmpty()) {
        return true;
    }
    if (!Substitute(text)) {
        return !FOptions.StopOnError;
    }
    static const QRegularExpression connectRe(QStringLiteral("^CONN(ECT)?\\s+(\\S+?)(\\s+AS\\s+(SYSDBA|SYSOPER))?\\s*;?$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (text.startsWith(QLatin1String("CONN"), Qt::CaseInsensitive)) {
        const QRegularExpressionMatch connect = connectRe.match(text);
        if (connect.hasMatch()) {
            const QString mode = connect.captured(4).toUpper();
            const bool ok = Connect(connect.captured(2), mode == QLatin1String("SYSDBA")   ? TConnectMode::cmSysDba
                                                         : mode == QLatin1String("SYSOPER") ? TConnectMode::cmSysOper
                                                                                           : TConnectMode::cmNormal);
            if (ok) {
                WriteOut(QStringLiteral("Connected."));
            }
            return ok || !FOptions.StopOnError;
        }
    }
    if (bool proceed = true; RunShellCommand(text, &proceed)) {
        return proceed;
    }
    if (!FSession) {
        ReportError(QStringLiteral("SP2-0640: Not connected"));
        return !FOptions.StopOnError;
    }
    if (!IsPlsqlStart(text) && text.endsWith(QLatin1Char(';'))) {
        text.chop(1);
    }
    static const QRegularExpression unitRe(
        QStringLiteral("^" SHELL_GAP "*CREATE" SHELL_GAP "+(?:OR" SHELL_GAP "+REPLACE" SHELL_GAP "+)?(?:(?:NON)?EDITIONABLE"
                       SHELL_GAP "+)?(?:FORCE" SHELL_GAP "+)?(PROCEDURE|FUNCTION|PACKAGE\\s+BODY|PACKAGE|TRIGGER|TYPE\\s+BODY|TYPE)"
                       SHELL_GAP "+(?:\"?(\\w+)\"?\\.)?\"?([\\w$#]+)\"?"),
        kShellWordOptions);
    if (const QRegularExpressionMatch u = unitRe.match(text); u.hasMatch()) {
        FLastUnitType = u.captured(1).toUpper().simplified();
        FLastUnitOwner = u.captured(2);
        if (!FLastUnitOwner.isEmpty() && !text.contains(QLatin1Char('"') + FLastUnitOwner + QLatin1Char('"'))) {
            FLastUnitOwner = FLastUnitOwner.toUpper();
        }
        FLastUnitName = u.captured(3);
        if (!text.contains(QLatin1Char('"') + FLastUnitName + QLatin1Char('"'))) {
            FLastUnitName = FLastUnitName.toUpper();
        }
    }
    try {
        auto stmt = FSession->Prepare(text);
        const bool block = IsPlsqlStart(text);
        BindVariables(*stmt, block);
        stmt->Execute();
        if (block) {
            TakeVariables(*stmt);
        }
        if (stmt->IsQuery()) {
            const std::vector<TColumnInfo> columns = stmt->Columns();
            const int columnCount = int(columns.size());
            // COLUMN .. NOPRINT: columns the query reads and the output leaves out
            std::vector<char> shown(size_t(columnCount), 1);
            for (int i = 0; i < columnCount && !FNoPrint.isEmpty(); ++i) {
                const QString &name = columns[size_t(i)].Name;
                shown[size_t(i)] = !FNoPrint.contains(name) && !FNoPrint.contains(name.toUpper());
            }
            if (FHeading && !FPageSizeZero) {
                QStringList header;
                for (int i = 0; i < columnCount; ++i) {
                    if (shown[size_t(i)]) {
                        header << columns[size_t(i)].Name;
                    }
                }
                WriteOut(header.join(QLatin1Char('\t')));
            }
            // COLUMN .. NEW_VALUE: the columns whose value of the last row goes to a variable
            std::vector<std::pair<int, QString>> newValues;
            for (int i = 0; i < columnCount && !FNewValues.isEmpty(); ++i) {
                const QString &name = columns[size_t(i)].Name;
                auto it = FNewValues.constFind(name);
                if (it == FNewValues.cend()) {
                    it = FNewValues.constFind(name.toUpper());
                }
                if (it != FNewValues.cend()) {
                    newValues.emplace_back(i, it.value());
                }
            }
            // One line buffer for every row: values are appended to it and it is written whole.
            QString line;
            bool anyRow = false;
            while (stmt->Next()) {
                anyRow = true;
                line.resize(0);
                const TStatementHold hold(*stmt); // the session's call lock once for the row
                bool first = true;
                for (int i = 0; i < columnCount; ++i) {
                    if (!shown[size_t(i)]) {
                        continue;
                    }
                    if (!first) {
                        line += QLatin1Char('\t');
                    }
                    first = false;
                    const QVariant v = stmt->Value(i);
                    // objects and collections as SQL*Plus shows them: T(1, 'a'), T_TAB(1, 2)
                    const bool userType = columns[size_t(i)].Type.IsNamed() && v.typeId() == QMetaType::QString;
                    line += userType ? UserTypeValueText(*FSession, columns[size_t(i)].Type, v.toString())
                                     : FormatValue(v);
                }
                WriteOut(line);
                for (const auto &[column, variable] : newValues) {
                    FDefines.insert(variable, FormatValue(stmt->Value(column)));
                }
            }
            // no row: a variable already defined keeps its value, one that was not is defined
            // empty (the idiom that makes a script's arguments optional)
            for (const auto &[column, variable] : newValues) {
                if (!anyRow && !FDefines.contains(variable)) {
                    FDefines.insert(variable, QString());
                }
            }
        } else {
            // cursors the block returned (DBMS_SQL.RETURN_RESULT) come before its feedback
            int resultNo = 0;
            while (std::shared_ptr<TStatement> result = stmt->NextResult()) {
                WriteOut(QString());
                WriteOut(QStringLiteral("ResultSet #%1").arg(++resultNo));
                WriteOut(QString());
                QStringList header;
                for (const TColumnInfo &c : result->Columns()) {
                    header << c.Name;
                }
                WriteOut(header.join(QLatin1Char('\t')));
                while (result->Next()) {
                    QStringList values;
                    for (const QVariant &v : result->Row()) {
                        values << FormatValue(v);
                    }
                    WriteOut(values.join(QLatin1Char('\t')));
                }
                WriteOut(QString());
            }
            const QString unit = UnitFeedback(text, false);
            if (FFeedback) {
                WriteOut(unit.isEmpty() ? Feedback(stmt->CommandCode(), stmt->RowsProcessed()) : unit);
            }
        }
    } catch (const EEngineError &e) {
        if (e.Code() == 24344 && !UnitFeedback(text, true).isEmpty()) {
            // the unit was created, with errors: a warning, not a failed statement, so WHENEVER
            // SQLERROR does not end the run (an install script lists the errors at its end)
            WriteOut(UnitFeedback(text, true));
            FHadError = true;
            return true;
        }
        PrintServerOutput();
        ReportError(e.Message());
        return !FOptions.StopOnError;
    }
    PrintServerOutput();
    return true;
}

// The lines of a script file, read in large pieces and decoded line by line: what QTextStream
// gives for a UTF-8 file opened as text (the device drops the carriage returns; a byte-order
// mark is skipped), at a fraction of its cost per line.
class TFileLines {
public:
    explicit TFileLines(QFile &file) : FFile(file)
    {
        if (FFile.peek(3) == QByteArrayLiteral("\xEF\xBB\xBF")) {
            FFile.read(3);
        }
    }

    // Whether the file starts as a text in UTF-8 (or ASCII): not with the byte-order mark of
    // UTF-16 or UTF-32, which QTextStream reads instead.
    static bool IsUtf8(QFile &file)
    {
        const QByteArray head = file.peek(2);
        return head != QByteArrayLiteral("\xFF\xFE") && head != QByteArrayLiteral("\xFE\xFF") &&
               file.peek(4) != QByteArray("\0\0\xFE\xFF", 4);
    }

    bool ReadLine(QString *line)
    {
        for (;;) {
            const qsizetype end = FChunk.indexOf('\n', FAt);
            if (end >= 0) {
                *line = QString::fromUtf8(FChunk.constData() + FAt, end - FAt);
                FAt = end + 1;
                return true;
            }
            if (FEnd) {
                if (FAt >= FChunk.size()) {
                    return false;
                }
                *line = QString::fromUtf8(FChunk.constData() + FAt, FChunk.size() - FAt);
                FAt = FChunk.size();
                return true;
            }
            FChunk.remove(0, FAt);
            FAt = 0;
            const qsizetype had = FChunk.size();
            FChunk.resize(had + kPiece);
            const qint64 got = FFile.read(FChunk.data() + had, kPiece);
            FChunk.resize(had + std::max<qint64>(got, 0));
            FEnd = got <= 0;
        }
    }

private:
    static constexpr qsizetype kPiece = 1 << 16;
    QFile &FFile;
    QByteArray FChunk;
    qsizetype FAt = 0;
    bool FEnd = false;
};

bool TShell::RunFile(QFile &file)
{
    // @@ names a file beside the script running it
    FScriptDirs.append(QFileInfo(file.fileName()).absolutePath());
    const auto popDir = qScopeGuard([this] { FScriptDirs.removeLast(); });
    if (!TFileLines::IsUtf8(file)) {
        QTextStream in(&file);
        return RunStream(in, false);
    }
    TFileLines lines(file);
    return RunLines([&lines](QString *line) { return lines.ReadLine(line); }, false);
}

bool TShell::RunStream(QTextStream &in, bool interactive)
{
    return RunLines([&in](QString *line) { return in.readLineInto(line); }, interactive);
}

template <typename TReadLine>
bool TShell::RunLines(TReadLine readLine, bool interactive)
{
    QString buffer;
    int lineNo = 0;
    while (true) {
        if (interactive) {
            std::fputs(buffer.isEmpty() ? "SQL> " : QStringLiteral("%1  ").arg(lineNo + 1, 3).toUtf8().constData(), stdout);
            std::fflush(stdout);
        }
        QString line;
        if (!readLine(&line)) {
            break;
        }
        const QString trimmed = line.trimmed();
        if (trimmed == QLatin1String("/") && EndsOutsideLiteral(buffer)) {
            const QString statement = buffer;
            buffer.clear();
            lineNo = 0;
            if (!RunStatement(statement)) {
                return false;
            }
            continue;
        }
        if (buffer.isEmpty() && trimmed.isEmpty()) {
            continue;
        }
        // comments alone before a line (a file's heading) do not make it a statement's second line,
        // nor keep a command line after them from being one
        static const QRegularExpression onlyComments(QStringLiteral("^(\\s|/\\*.*?\\*/|--[^\\n]*)*$"),
                                                     QRegularExpression::DotMatchesEverythingOption);
        if (lineNo > 0 && buffer.size() < 4096 && onlyComments.match(buffer).hasMatch()) {
            buffer.clear();
            lineNo = 0;
        }
        // SQL*Plus's REMARK and PROMPT lines between statements, as scripts the program writes
        // hold them.
        static const QRegularExpression remarkLine(QStringLiteral("^(REM|REMARK|PRO|PROMPT)(\\s(.*))?$"),
                                                   QRegularExpression::CaseInsensitiveOption);
        if (buffer.isEmpty() && (trimmed.startsWith(QLatin1String("rem"), Qt::CaseInsensitive) ||
                                 trimmed.startsWith(QLatin1String("pro"), Qt::CaseInsensitive))) {
            if (const QRegularExpressionMatch m = remarkLine.match(trimmed); m.hasMatch()) {
                if (m.captured(1).startsWith(QLatin1String("PRO"), Qt::CaseInsensitive)) {
                    QString text = m.captured(3);
                    Substitute(text);
                    WriteOut(text);
                }
                continue;
            }
        }
        // HOST, ! and $ would run an operating-system command: a script run here never does
        // (SQL*Plus's restricted mode). The refusal is the client's, not a SQL error.
        static const QRegularExpression hostLine(QStringLiteral("^(HO(ST?)?(\\s.*)?|[!$].*)$"),
                                                 QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        if (buffer.isEmpty() && (trimmed.startsWith(QLatin1Char('!')) || trimmed.startsWith(QLatin1Char('$')) ||
                                 trimmed.startsWith(QLatin1String("ho"), Qt::CaseInsensitive)) &&
            hostLine.match(trimmed).hasMatch()) {
            WriteOut(QStringLiteral("SP2-0738: Restricted command \"HOST\" not available"));
            continue;
        }
        buffer += line;
        buffer += QLatin1Char('\n');
        ++lineNo;
        const bool plsql = IsPlsqlStart(buffer);
        static const QRegularExpression connectLine(QStringLiteral("^\\s*CONN(ECT)?\\s"), QRegularExpression::CaseInsensitiveOption);
        // SQL*Plus commands take one line and need no terminator.
        static const QRegularExpression commandLine(QStringLiteral("^\\s*(WHENEVER\\s+(SQLERROR|OSERROR)|EXIT|QUIT)\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
        // VARIABLE, PRINT, EXECUTE, DEFINE, UNDEFINE, @ and START
        static const QRegularExpression variableLine(
            QStringLiteral("^\\s*(VAR(I(A(B(L(E)?)?)?)?)?|PRI(N(T)?)?|EXEC(U(T(E)?)?)?|DEF(I(N(E)?)?)?|UNDEF(I(N(E)?)?)?|STA(R(T)?)?|"
                           "SHO(W)?\\s+ERR(O(R(S)?)?)?)(\\s|;|$)|^\\s*@"),
            QRegularExpression::CaseInsensitiveOption);
        // SQL*Plus's report commands (SET but SQL's SET TRANSACTION, ROLE and CONSTRAINTS)
        static const QRegularExpression reportLine(
            QStringLiteral("^\\s*(SET\\s+(?!(TRANSACTION|ROLE|CONSTRAINTS?)\\b)\\w|(COL(U(M(N)?)?)?|CL(E(A(R)?)?)?|SPO(O(L)?)?|"
                           "ACC(E(P(T)?)?)?|PAU(S(E)?)?|BRE(A(K)?)?|COMP(U(T(E)?)?)?|TTI(T(L(E)?)?)?|BTI(T(L(E)?)?)?|"
                           "REPH(E(A(D(E(R)?)?)?)?)?|REPF(O(O(T(E(R)?)?)?)?)?|TIMI(N(G)?)?)(\\s|;|$))"),
            QRegularExpression::CaseInsensitiveOption);
        const bool report = lineNo == 1 && !plsql && reportLine.match(buffer).hasMatch();
        if (report && trimmed.endsWith(QLatin1Char('-'))) {
            // a hyphen at the end of a command's line continues it on the next
            buffer.chop(1);
            while (buffer.endsWith(QLatin1Char('-')) || buffer.endsWith(QLatin1Char('\n'))) {
                buffer.chop(1);
            }
            buffer += QLatin1Char(' ');
            QString next;
            while (readLine(&next)) {
                const QString t = next.trimmed();
                buffer += t.endsWith(QLatin1Char('-')) ? t.chopped(1) + QLatin1Char(' ') : t;
                if (!t.endsWith(QLatin1Char('-'))) {
                    break;
                }
            }
        }
        // A first line whose first word starts no SQL statement is a command line of its own, as
        // in SQL*Plus: a line it does not know never takes the lines after it in.
        static const QRegularExpression sqlStart(
            QStringLiteral("^\\s*(\\(|/\\*|<<|(ADMINISTER|ALTER|ANALYZE|ASSOCIATE|AUDIT|BEGIN|CALL|COMMENT|COMMIT|CREATE|"
                           "DECLARE|DELETE|DISASSOCIATE|DROP|EXPLAIN|FLASHBACK|GRANT|INSERT|LOCK|MERGE|NOAUDIT|PURGE|RENAME|"
                           "REVOKE|ROLLBACK|SAVEPOINT|SELECT|SET|TRUNCATE|UPDATE|WITH)(?![\\w$#]))"),
            QRegularExpression::CaseInsensitiveOption);
        const bool single = report || (lineNo == 1 && !plsql && !sqlStart.match(buffer).hasMatch()) || (lineNo == 1 &&
                            ((trimmed.startsWith(QLatin1String("conn"), Qt::CaseInsensitive) && connectLine.match(buffer).hasMatch()) ||
                             ((trimmed.startsWith(QLatin1String("whenever"), Qt::CaseInsensitive) ||
                               trimmed.startsWith(QLatin1String("exit"), Qt::CaseInsensitive) ||
                               trimmed.startsWith(QLatin1String("quit"), Qt::CaseInsensitive)) &&
                              commandLine.match(buffer).hasMatch()) ||
                             (!plsql && variableLine.match(buffer).hasMatch())));
        // a comment line standing alone is no statement, even when it ends with a semicolon
        if (lineNo == 1 && trimmed.startsWith(QLatin1String("--"))) {
            buffer.clear();
            lineNo = 0;
            continue;
        }
        if (single || (!plsql && trimmed.endsWith(QLatin1Char(';')) && EndsOutsideLiteral(buffer))) {
            const QString statement = buffer;
            buffer.clear();
            lineNo = 0;
            if (!RunStatement(statement)) {
                return false;
            }
        }
    }
    // what is left at the end runs, unless it is comments alone (a script's closing notes)
    static const QRegularExpression onlyComments(QStringLiteral("^(\\s|/\\*.*?\\*/|--[^\\n]*)*$"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    if (!buffer.trimmed().isEmpty() && !(buffer.size() < 4096 && onlyComments.match(buffer).hasMatch())) {
        return RunStatement(buffer);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TShellOptions options;
    bool memory = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--db") && i + 1 < args.size()) {
            options.DbFile = args[++i];
        } else if (a == QLatin1String("--memory")) {
            memory = true;
        } else if (a == QLatin1String("--login") && i + 1 < args.size()) {
            options.Login = args[++i];
        } else if (a == QLatin1String("--password-stdin")) {
            options.PasswordStdin = true;
        } else if (a == QLatin1String("--serveroutput")) {
            options.ServerOutput = true;
        } else if (a == QLatin1String("--stop-on-error")) {
            options.StopOnError = true;
        } else if (a == QLatin1String("--exit-rollback")) {
            options.ExitRollback = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "brenvo-sql: unknown option %s\n%s", qPrintable(a), kUsage);
            return 2;
        } else {
            options.Files << a;
        }
    }
    if (memory && !options.DbFile.isEmpty()) {
        std::fprintf(stderr, "brenvo-sql: --db and --memory exclude each other\n");
        return 2;
    }
    std::shared_ptr<TDatabase> db;
    try {
        db = options.DbFile.isEmpty() ? TDatabase::OpenMemory() : TDatabase::OpenFile(options.DbFile);
    } catch (const EEngineError &e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    }
    TShell shell(options, db);
    // "USER/PASSWORD AS SYSDBA" (or SYSOPER), as SQL*Plus takes it on its command line
    static const QRegularExpression loginAs(QStringLiteral("^(.*\\S)\\s+AS\\s+(SYSDBA|SYSOPER)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString login = options.Login.trimmed();
    TConnectMode loginMode = TConnectMode::cmNormal;
    if (const QRegularExpressionMatch m = loginAs.match(login); m.hasMatch()) {
        login = m.captured(1);
        loginMode = m.captured(2).compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0 ? TConnectMode::cmSysDba
                                                                                            : TConnectMode::cmSysOper;
    }
    if (!shell.Connect(login, loginMode) && options.StopOnError) {
        return 1;
    }
    bool ok = true;
    // standard input: the statements when no file is named, and ACCEPT's answers
    QTextStream in(stdin);
    shell.SetConsole(&in);
    if (options.Files.isEmpty()) {
        ok = shell.RunStream(in, isatty(STDIN_FILENO) != 0);
    } else {
        for (const QString &path : options.Files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                std::fprintf(stderr, "brenvo-sql: cannot open %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
                if (options.StopOnError) {
                    return 1;
                }
                continue;
            }
            ok = shell.RunFile(file);
            if (!ok) {
                break;
            }
        }
    }
    // A run stopped by an error (not by EXIT) rolls back; a normal end commits unless asked not to.
    const bool stoppedByError = !ok && !shell.Exited();
    shell.EndRun(stoppedByError);
    std::fflush(stdout);
    return shell.ExitStatus(stoppedByError);
}
