#pragma once

#include "core/CharCase.h"
#include "core/CoreTypes.h"
#include "language/PLSQLAnalyzer.h"
#include "oracle/OraUtils.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class TAdvOracleSQLMemoStyler;

// Code completion lists: the builder for every proposal kind, the map from shortcut letters and
// context words to kinds, the object kind of a written name, and the routines that format,
// split, sort and measure proposal lines.
//
// Display lines carry markup that the proposal draws: "\color{...}" switches the text colour
// (clBlack, clBlue, ... or a hexadecimal value "$00BBGGRR" in blue-green-red order),
// "\style{+B}" / "\style{-B}" bold, "\style{+U}" / "\style{-U}" underline, and " \column{}" starts
// the next column.

// What a list builder sets on the proposal that shows it.
struct TProposalLayout {
    QString Title;
    int Width = 400;
    QList<int> ColumnWidths{100, 100, 100};
    QFont Font;
    // Parameter-hint mode (the argument list of a call) instead of code mode.
    bool ParameterMode = false;
};

// How a build ended: a list (possibly empty) was built and may be cached, the connection was
// busy with a statement (nothing built, the title says so), or nothing was to be built.
enum TProposalBuildResult { pbrBuilt, pbrBusy, pbrNothing };

// The title a proposal shows while its connection runs a statement.
QString ProposalBusyTitle();

// The markup colour for a colour: a platform name where one exists, else "$00BBGGRR"; empty for
// an invalid colour ("none").
QString ProposalColorName(const QColor &Color);
// The colour of a markup colour name or hexadecimal value; invalid when it is neither.
QColor ProposalColor(const QString &Name);
// A display line without its markup, the columns separated by tabs.
QString StripProposalMarkup(const QString &Line);

// Fills ItemList and InsertList (it only appends) and sets the proposal's title, width and
// column widths. ObjectName is the object the list is about, Prefix the qualifier written before
// it, SchemaName the schema (the connection's current schema when empty); Token is not read.
// InsertOverloads, when given, receives the overload number of every insert text (arguments).
TProposalBuildResult BuildProposalList(TProposalLayout &Proposal,
                                       const TAdvOracleSQLMemoStyler *Highlighter, TConnID ConnID,
                                       TProposalType Kind, const QString &ObjectName,
                                       const QString &Prefix, const QString &SchemaName,
                                       const QString &Token, QStringList &ItemList,
                                       QStringList &InsertList, QAction *CancelAction,
                                       QList<int> *InsertOverloads = nullptr);
// BuildProposalList under the hourglass cursor, which it always restores.
TProposalBuildResult LoadProposalList(TProposalLayout &Proposal,
                                      const TAdvOracleSQLMemoStyler *Highlighter, TConnID ConnID,
                                      TProposalType Kind, const QString &ObjectName,
                                      const QString &Prefix, const QString &SchemaName,
                                      const QString &Token, QStringList &ItemList,
                                      QStringList &InsertList, QAction *CancelAction,
                                      QList<int> *InsertOverloads = nullptr);

// The list from the connection's cache when it holds one, else LoadProposalList; a list built
// in full is stored in the cache (a busy connection's is not). FromCache tells which it was.
TProposalBuildResult LoadCachedProposalList(TProposalLayout &Proposal,
                                            const TAdvOracleSQLMemoStyler *Highlighter,
                                            TConnID ConnID, TProposalType Kind,
                                            const QString &ObjectName, const QString &Prefix,
                                            const QString &SchemaName, QStringList &ItemList,
                                            QStringList &InsertList, QAction *CancelAction,
                                            bool *FromCache = nullptr);

TProposalType ShortcutToProposalType(const QString &Word);
// The kind of object a written name stands for; may rewrite the three names (a synonym gives
// its target, a prefix that is a schema moves to ASchema).
TOraObjectType ResolveObjectType(TConnID ConnID, QString &AName, QString &APrefix, QString &ASchema);
// The users (schemas); empty while a statement runs on the session.
QStringList GetUserList(TConnID ConnID, QAction *CancelAction);

// One argument name with the overload it belongs to.
struct TProposalArgument {
    QString Name;
    int Overload = 0;
};
// The named-argument text typed after an opening parenthesis: "p_a  => " and, indented,
// ",p_bb => )" (AOverload -1: every argument).
void GetNamedArgumentList(const QList<TProposalArgument> &AArgs, int AOverload, int AIndent,
                          QString &Text);
// Turns comma-separated fields into display lines; returns the width of column 0 in characters.
int FormatProposalColumns(QStringList &List, const QString &Name, TProposalType Kind,
                          const TAdvOracleSQLMemoStyler *Highlighter);
void ApplyCharCaseToList(QStringList &List, TCharCase CharCase);
// Widens column Index to the width of Text (without markup) in the proposal's font plus Margin.
void FitProposalColumnWidth(TProposalLayout &Proposal, int Index, const QString &Text, int Margin);
// Cuts lines longer than 400 characters or with more than four commas after every fourth comma;
// each continuation starts with four commas per part before it.
void SplitLongProposalLines(QStringList &List);
// Compares the texts after the first "}" of two lines (an index below 0: the empty text).
int CompareProposalItems(const QStringList &List, int Index1, int Index2,
                         Qt::CaseSensitivity Sensitivity = Qt::CaseInsensitive);
// Sorts display lines (with their insert texts, when as many) by CompareProposalItems.
void SortProposalItems(QStringList &ItemList, QStringList &InsertList,
                       Qt::CaseSensitivity Sensitivity = Qt::CaseInsensitive);

// True when Name is a plain upper-case identifier that SQL may hold without quotes.
bool IsPlainOracleName(const QString &Name);
// The text a dictionary name is inserted as: quoted unless it is a plain upper-case identifier.
// A name no SQL text can carry (a line break in it: see QuoteOracleName) gives its refusal
// instead, which inserts nothing when chosen (IsRefusedProposalInsert).
QString ProposalInsertName(const QString &Name);
// Whether an insert text is the refusal of a name, and the name refused.
bool IsRefusedProposalInsert(const QString &Insert);
QString RefusedProposalName(const QString &Insert);

// The key of a cached list: the connection descriptor, the kind, the word, the qualifier and the
// schema, joined by ",".
QString ProposalCacheKey(TConnID ConnID, TProposalType Kind, const QString &Word,
                         const QString &Prefix, const QString &Schema);
