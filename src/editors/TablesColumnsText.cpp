#include "editors/TablesColumnsText.h"

#include "core/TextUtils.h"
#include "oracle/QueryFactory.h"

#include <QSet>

#include <algorithm>

namespace
{

bool PickerTextBlank(const QString &Text)
{
    return Text.trimmed().isEmpty();
}

// The comma-separated field at Index (0-based), empty when there is none.
QString PickerTextCommaField(const QString &Text, int Index)
{
    const QStringList fields = Text.split(QLatin1Char(','));
    return Index >= 0 && Index < fields.size() ? fields.at(Index).trimmed() : QString();
}

int PickerTextIndexOfName(const QStringList &List, const QString &Name)
{
    for (int i = 0; i < List.size(); ++i) {
        const qsizetype eq = List.at(i).indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(List.at(i)).left(eq).compare(Name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// Upper case that keeps every position of the text: a character whose capital takes more
// units (the German sharp s) stays as it is.
QString PickerTextUpper(const QString &Text)
{
    QString result = Text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result.at(i).isHighSurrogate() || result.at(i).isLowSurrogate()) {
            continue;
        }
        const QString upper = QString(result.at(i)).toUpper();
        if (upper.size() == 1) {
            result[i] = upper.at(0);
        }
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TPickerStatement TPickerStatement::FromLines(const QStringList &Lines, int FirstColumn,
                                             int CaretLine, int CaretColumn)
{
    TPickerStatement result;
    result.Lines = Lines;
    result.FirstColumn = qMax(0, FirstColumn);
    result.Original = Lines.join(QStringLiteral("\r\n"));
    result.Text = PickerTextUpper(result.Original);
    if (CaretLine < 0) {
        result.Caret = 0;
        return result;
    }
    if (CaretLine >= Lines.size()) {
        result.Caret = int(result.Text.size());
        return result;
    }
    int offset = 0;
    for (int k = 0; k < CaretLine; ++k) {
        offset += int(Lines.at(k).size()) + 2;
    }
    const int column = CaretColumn - (CaretLine == 0 ? result.FirstColumn : 0);
    result.Caret = offset + qBound(0, column, int(Lines.at(CaretLine).size()));
    return result;
}

void TPickerStatement::LineColumnOf(int Offset, int &Line, int &Column) const
{
    int start = 0;
    for (int k = 0; k < Lines.size(); ++k) {
        const int length = int(Lines.at(k).size());
        if (Offset <= start + length || k + 1 == Lines.size()) {
            Line = k;
            Column = qBound(0, Offset - start, length) + (k == 0 ? FirstColumn : 0);
            return;
        }
        start += length + 2;
    }
    Line = 0;
    Column = FirstColumn;
}

// ---------------------------------------------------------------------------------------------

TPickerWriter::TPickerWriter() : Aliases(&FOwnAliases) {}

void TPickerWriter::CopyOptions(const TPickerOptions &Boxes)
{
    InsertTablePrefix = Boxes.TablePrefix;
    InsertTableAlias = Boxes.TableAlias;
    InsertAutoAlias = Boxes.AutoAlias;
    SmartInsert = Boxes.SmartInsert;
    InsertSchemaName = Boxes.SchemaName;
}

void TPickerWriter::ResetContext()
{
    InSelect = true;
    InWhere = InJoin = InInsert = InUpdate = InOrderBy = false;
}

TPickerAnalysis TPickerWriter::Analyse(const TPickerStatement &Statement,
                                       const TPickerOptions &Boxes)
{
    TPickerAnalysis result;
    result.Analysed = true;
    const QString &text = Statement.Text;
    const int caret = Statement.Caret;
    const QString trimmed = text.trimmed();
    // Line breaks read as blanks: blank tests trim them away.
    const auto between = [&text](int from, int to) { return text.mid(from, qMax(0, to - from)); };
    const auto startsWithWord = [&trimmed](const QString &word) {
        return trimmed.startsWith(word) &&
               (trimmed.size() == word.size() || !trimmed.at(word.size()).isLetterOrNumber());
    };
    if (startsWithWord(QStringLiteral("INSERT"))) {
        InInsert = true;
        InsertAutoAlias = InsertTableAlias = InsertTablePrefix = false;
        const int paren = int(text.indexOf(QLatin1Char('(')));
        if (paren >= 0 && caret - paren - 1 > 4) {
            FirstColumn = false;
        }
    }
    if (startsWithWord(QStringLiteral("UPDATE"))) {
        InUpdate = true;
        InsertAutoAlias = InsertTableAlias = InsertTablePrefix = false;
    }
    int selectPos = FindWordPos(QStringLiteral("SELECT"), text);
    if (selectPos == 0 && trimmed == QLatin1String("SELECT")) {
        // A statement that is nothing but the keyword so far.
        selectPos = int(text.indexOf(QStringLiteral("SELECT"))) + 1;
    }
    result.SelectPos = selectPos;
    const bool selectBeforeCaret = selectPos > 0 && selectPos - 1 < caret;
    if (!(trimmed.startsWith(QStringLiteral("SELECT")) ||
          ((InUpdate || InInsert) && selectBeforeCaret))) {
        return result;
    }
    InSelect = true;
    CopyOptions(Boxes);
    const int selectEnd = selectPos > 0 ? selectPos - 1 + 6 : 0;
    if (!PickerTextBlank(between(selectEnd, caret))) {
        FirstColumn = false;
    }
    const int base = InUpdate && selectPos > 0 ? selectPos - 1 : 0;
    const auto find = [&text, base](const QString &word) {
        const int p = FindWordPos(word, text.mid(base));
        return p > 0 ? p + base : 0;
    };
    const int fromPos = find(QStringLiteral("FROM"));
    const int wherePos = find(QStringLiteral("WHERE"));
    const int orderPos = find(QStringLiteral("ORDER BY"));
    const int groupPos = find(QStringLiteral("GROUP BY"));
    result.FromPos = fromPos;
    result.WherePos = wherePos;
    InUpdate = InInsert = false;
    const auto before = [caret](int pos) { return pos > 0 && pos - 1 < caret; };
    if (before(wherePos)) {
        InSelect = false;
        InWhere = true;
        InsertAutoAlias = false;
        if (before(orderPos) || before(groupPos)) {
            InWhere = false;
            InOrderBy = true;
        }
    }
    if (InOrderBy) {
        const int p = before(orderPos) ? orderPos : groupPos;
        FirstColumn = PickerTextBlank(between(p - 1 + 8, caret));
    } else if (InWhere) {
        const int whereEnd = wherePos - 1 + 5;
        FirstColumn = PickerTextBlank(between(whereEnd, caret));
        int i = qMin(caret, int(text.size())) - 1;
        while (i >= whereEnd && text.at(i) != QLatin1Char('=') && text.at(i) != QLatin1Char(')')) {
            --i;
        }
        bool join = false;
        if (i >= whereEnd && text.at(i) == QLatin1Char('=')) {
            join = true;
            for (int k = i + 1; k <= i + 2 && k < text.size(); ++k) {
                if (!text.at(k).isSpace() && text.at(k) != QLatin1Char(')')) {
                    join = false;
                }
            }
        }
        if (join) {
            InWhere = true;
            InJoin = true;
        } else if (fromPos > 0) {
            // The names as written: a quoted name keeps its letter case.
            CollectFromTables(Statement.Original.mid(fromPos - 1 + 4,
                                                     qMax(0, wherePos - 1 - (fromPos - 1 + 4))));
        }
    } else if (before(fromPos)) {
        FirstTable = PickerTextBlank(between(fromPos - 1 + 4, caret));
    }
    return result;
}

QString TPickerWriter::SchemaPrefix() const
{
    return WriteName(Schema) + QLatin1Char('.');
}

void TPickerWriter::AddFromTable(const QString &Table)
{
    if (!FFromTables.contains(Table)) {
        FFromTables.append(Table);
        FFromTables.sort();
    }
}

QString TPickerWriter::TablesText(const QStringList &Tables, const QString &SingleAlias)
{
    const QString indent(ColumnIndent, QLatin1Char(' '));
    QString result;
    if (Tables.size() > 1) {
        FFromTables.clear();
    }
    for (const QString &table : Tables) {
        QString item = WriteName(table);
        if (InsertTableAlias) {
            item += QLatin1Char(' ') +
                    (Tables.size() == 1 ? SingleAlias.trimmed() : AliasOf(*Aliases, table));
        }
        if (InsertSchemaName) {
            item = SchemaPrefix() + item;
        }
        AddFromTable(table);
        const QString separator = FirstTable ? QStringLiteral(" ") : QStringLiteral(",");
        FirstTable = false;
        const QString line = indent + separator + item;
        if (InJoin) {
            result = result.trimmed() + line.trimmed() + QLatin1Char(' ');
        } else {
            // Tables inside an INSERT run on one line.
            result += (result.isEmpty() || InInsert ? QString() : QStringLiteral("\n")) + line;
        }
    }
    return result;
}

QString TPickerWriter::ColumnsText(const QStringList &Columns, const QString &Alias,
                                   const QString &ColumnTable)
{
    const QString indent(ColumnIndent, QLatin1Char(' '));
    const QString alias = Alias.trimmed();
    // With the shortcut box off the alias box holds the table's own name.
    const QString prefix = InsertTableAlias ? alias : WriteName(alias);
    QString result;
    for (const QString &column : Columns) {
        QString item = WriteName(column);
        if (InsertTablePrefix) {
            item = prefix + QLatin1Char('.') + item;
            if (InsertSchemaName && !InsertTableAlias) {
                item = SchemaPrefix() + item;
            }
        }
        QString separator;
        QString suffix;
        if (SmartInsert) {
            separator = (InSelect || InInsert || InUpdate || InOrderBy) && !FirstColumn && !InJoin
                            ? QStringLiteral(",")
                            : QStringLiteral(" ");
            if (InWhere && !InJoin) {
                separator = FirstColumn ? QStringLiteral("(") : QStringLiteral("and (");
                int index = -1;
                suffix = QStringLiteral(" = ") + FindJoinTarget(ColumnTable, column, QString(), index) +
                         QStringLiteral(")");
            }
            if (InUpdate) {
                suffix = QStringLiteral(" = ");
            }
        } else {
            separator = FirstColumn ? QStringLiteral(" ") : QStringLiteral(",");
        }
        if (InsertAutoAlias && !InJoin) {
            suffix += QLatin1Char(' ') + WriteName(alias + QLatin1Char('_') + column);
        }
        FirstColumn = false;
        FirstTable = true;
        const QString line = indent + separator + item + suffix;
        if (InJoin) {
            result = result.trimmed() + line.trimmed() + QLatin1Char(' ');
        } else {
            result += (result.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        }
    }
    return result;
}

bool TPickerWriter::JoinOffered(const TPickerAnalysis &Analysis, bool TablesWritten) const
{
    return SmartInsert && Analysis.Analysed && !InWhere && !InJoin && !InOrderBy &&
           Analysis.WherePos > Analysis.FromPos && Analysis.FromPos > 0 && Analysis.SelectPos > 0 &&
           TablesWritten && FFromTables.size() >= 2;
}

QString TPickerWriter::JoinConditions()
{
    QString result;
    QString remembered;
    QString rememberedParent;
    int childCounter = 1;
    int parentCounter = 1;
    // Only keys between two FROM tables take part, in the schema's order: the keys of each FROM
    // table, not a pass over all the schema's keys.
    const QSet<QString> from(FFromTables.cbegin(), FFromTables.cend());
    const std::vector<TForeignKeyInfo> &all = ForeignKeys();
    std::vector<size_t> positions;
    for (const QString &table : from) {
        const auto own = FKeysByTable.constFind(table);
        if (own == FKeysByTable.constEnd()) {
            continue;
        }
        for (size_t i : *own) {
            if (from.contains(all[i].FRefTable)) {
                positions.push_back(i);
            }
        }
    }
    std::sort(positions.begin(), positions.end());
    std::vector<const TForeignKeyInfo *> keys;
    keys.reserve(positions.size());
    for (size_t i : positions) {
        keys.push_back(&all[i]);
    }
    for (int a = 0; a < FFromTables.size(); ++a) {
        for (int b = a; b < FFromTables.size(); ++b) {
            const QString &A = FFromTables.at(a);
            const QString &B = FFromTables.at(b);
            for (const TForeignKeyInfo *keyPointer : keys) {
                const TForeignKeyInfo &key = *keyPointer;
                if (key.FTable == A && key.FRefTable == B) {
                    const QString left = TablePrefix(key.FTable) + WriteName(key.FColumn);
                    int index = -1;
                    QString joinTarget =
                        JoinTargetAmong(keys, key.FTable, key.FColumn, result, index);
                    if (joinTarget == remembered) {
                        index = childCounter++;
                    } else {
                        childCounter = 1;
                    }
                    remembered = joinTarget;
                    if (index == 0) {
                        joinTarget = PickerTextCommaField(joinTarget, 0);
                    } else if (index > 0) {
                        const int dot = int(joinTarget.indexOf(QLatin1Char('.')));
                        joinTarget =
                            joinTarget.left(dot + 1) + PickerTextCommaField(joinTarget, index);
                    }
                    result += (result.isEmpty() ? QString() : QStringLiteral("\n   and ")) +
                              QStringLiteral("(") + left + QStringLiteral(" = ") + joinTarget +
                              QStringLiteral(")");
                }
                if (key.FRefTable == A && key.FTable == B) {
                    int index = -1;
                    const QString joinTarget =
                        JoinTargetAmong(keys, key.FRefTable, key.FRefColumn, result, index);
                    if (key.FRefColumn == remembered && key.FRefColumn == rememberedParent) {
                        const int n = int(key.FRefColumn.split(QLatin1Char(',')).size());
                        index = parentCounter <= n - 1 ? parentCounter : parentCounter % n;
                        ++parentCounter;
                    } else {
                        parentCounter = 1;
                    }
                    rememberedParent = remembered = key.FRefColumn;
                    QString left =
                        index >= 0 ? PickerTextCommaField(key.FRefColumn, index) : QString();
                    if (left.isEmpty()) {
                        left = key.FRefColumn;
                    }
                    result += (result.isEmpty() ? QString() : QStringLiteral("\n  and ")) +
                              QStringLiteral("(") + TablePrefix(key.FRefTable) +
                              WriteNameList(left) + QStringLiteral(" = ") + joinTarget +
                              QStringLiteral(")");
                }
            }
        }
    }
    if (!result.isEmpty()) {
        result = QStringLiteral("\n ") + result;
    }
    return result;
}

QString TPickerWriter::FindJoinTarget(const QString &Table, const QString &Column,
                                      const QString &Written, int &Index)
{
    std::vector<const TForeignKeyInfo *> keys;
    keys.reserve(ForeignKeys().size());
    for (const TForeignKeyInfo &key : ForeignKeys()) {
        keys.push_back(&key);
    }
    return JoinTargetAmong(keys, Table, Column, Written, Index);
}

QString TPickerWriter::JoinTargetAmong(const std::vector<const TForeignKeyInfo *> &Keys,
                                       const QString &Table, const QString &Column,
                                       const QString &Written, int &Index) const
{
    Index = -1;
    QStringList candidates;
    for (const TForeignKeyInfo *keyPointer : Keys) {
        const TForeignKeyInfo &key = *keyPointer;
        QString otherTable;
        QString otherColumn;
        if (key.FTable == Table && key.FColumn == Column) {
            otherTable = key.FRefTable;
            otherColumn = key.FRefColumn;
        } else if (key.FRefTable == Table && key.FRefColumn == Column) {
            otherTable = key.FTable;
            otherColumn = key.FColumn;
        } else {
            continue;
        }
        if (!IsFromTable(key.FTable) || !IsFromTable(key.FRefTable)) {
            continue;
        }
        QString candidate;
        if (InsertSchemaName && InsertTablePrefix) {
            candidate += SchemaPrefix();
        }
        if (InsertTablePrefix) {
            candidate += (InsertTableAlias ? TableAlias(otherTable) : WriteName(otherTable)) +
                         QLatin1Char('.');
        }
        candidates.append(candidate + WriteNameList(otherColumn));
    }
    if (candidates.isEmpty()) {
        return QString();
    }
    if (candidates.size() == 1 || Written.isEmpty()) {
        Index = 0;
        return candidates.constFirst();
    }
    for (int i = 0; i < candidates.size(); ++i) {
        if (!Written.contains(candidates.at(i))) {
            Index = i;
            return candidates.at(i);
        }
    }
    return QString();
}

void TPickerWriter::CollectFromTables(const QString &Text)
{
    FFromTables.clear();
    QString rest = Text;
    while (true) {
        rest = rest.trimmed();
        if (rest.isEmpty()) {
            break;
        }
        if (rest.startsWith(QLatin1Char('\n')) || rest.startsWith(QLatin1Char('\r')) ||
            rest.startsWith(QLatin1Char(','))) {
            rest.remove(0, 1);
            continue;
        }
        QString word;
        if (rest.startsWith(QLatin1Char('"'))) {
            // A quoted name is one word, its letter case kept.
            const qsizetype close = rest.indexOf(QLatin1Char('"'), 1);
            word = close < 0 ? rest.mid(1) : rest.mid(1, close - 1);
            rest = close < 0 ? QString() : rest.mid(close + 1);
            if (rest.startsWith(QLatin1Char('.'))) {
                rest.remove(0, 1);
            }
        } else {
            qsizetype end = rest.indexOf(QLatin1Char('.'));
            if (end < 0) {
                end = rest.indexOf(QLatin1Char(' '));
            }
            word = PickerTextUpper(end < 0 ? rest : rest.left(end));
            rest = end < 0 ? QString() : rest.mid(end + 1);
        }
        if (!AliasOf(*Aliases, word).isEmpty()) {
            AddFromTable(word);
        }
    }
}

bool TPickerWriter::IsFromTable(const QString &Table) const
{
    return FFromTables.contains(Table);
}

QString TPickerWriter::TableAlias(const QString &Table) const
{
    const QString alias = AliasOf(*Aliases, Table);
    return alias.isEmpty() ? MakeTableAlias(Table, 0) : alias;
}

QString TPickerWriter::TablePrefix(const QString &Table) const
{
    if (!InsertTablePrefix) {
        return QString();
    }
    if (InsertTableAlias) {
        return TableAlias(Table) + QLatin1Char('.');
    }
    return (InsertSchemaName ? SchemaPrefix() : QString()) + WriteName(Table) + QLatin1Char('.');
}

const std::vector<TForeignKeyInfo> &TPickerWriter::ForeignKeys()
{
    if (!FForeignKeys) {
        FForeignKeys = ReadForeignKeys ? ReadForeignKeys() : std::vector<TForeignKeyInfo>();
        FKeysByTable.clear();
        for (size_t i = 0; i < FForeignKeys->size(); ++i) {
            FKeysByTable[(*FForeignKeys)[i].FTable].push_back(i);
        }
    }
    return *FForeignKeys;
}

QString TPickerWriter::ApplyIdentifierCase(const QString &Text) const
{
    return ApplyIdentifierCase(Text, CharCase);
}

QString TPickerWriter::ApplyIdentifierCase(const QString &Text, TCharCase Case)
{
    if (Case != ccInitCap && Case != ccLower && Case != ccUpper) {
        return Text;
    }
    QString result = Text;
    bool quoted = false;
    QChar previous;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && !c.isSurrogate()) {
            QString changed;
            switch (Case) {
            case ccInitCap:
                changed = i == 0 || QStringLiteral(" ._-").contains(previous) ? QString(c).toUpper()
                                                                              : QString(c).toLower();
                break;
            case ccLower:
                changed = QString(c).toLower();
                break;
            default:
                changed = QString(c).toUpper();
                break;
            }
            if (changed.size() == 1) {
                result[i] = changed.at(0);
            }
        }
        previous = c;
    }
    return result;
}

QString TPickerWriter::WriteName(const QString &Name)
{
    if (Name.isEmpty()) {
        return Name;
    }
    // A name no SQL text can carry (a line break, a double quote) raises EOracleNameError: the
    // picker then writes nothing and shows why.
    return QuoteOracleNameIfNeeded(Name);
}

QString TPickerWriter::WriteNameList(const QString &Names)
{
    if (!Names.contains(QLatin1Char(','))) {
        return WriteName(Names);
    }
    QStringList fields = Names.split(QLatin1Char(','));
    for (QString &field : fields) {
        field = WriteName(field.trimmed());
    }
    return fields.join(QLatin1Char(','));
}

QString TPickerWriter::AliasOf(const QStringList &List, const QString &Name)
{
    const int index = PickerTextIndexOfName(List, Name);
    return index < 0 ? QString() : List.at(index).mid(List.at(index).indexOf(QLatin1Char('=')) + 1);
}
