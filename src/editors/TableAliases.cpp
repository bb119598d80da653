/*
 * Collects table aliases from SQL text and keeps the program's list of table shortcuts, both as
 * name=value strings. GetTableShortcutsFromSQL runs two token passes over the same text, one for
 * statements and one for trigger headers, and puts the alias before the '=' and the table after
 * it. The stored list is read from XML on first need by GloShortcutList and written back by Save,
 * while UpdateShortcutList merges one list into another. FreeShortcutManager saves and then drops
 * the one shared TShortcutManager.
 */
#include "editors/TableAliases.h"

#include "language/PLSQLParser.h"
#include "language/SQLParser.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <memory>

namespace
{

const QString ShortcutRootName = QStringLiteral("brenvotableshortcuts");

bool AliasIsWordToken(TTokenType t)
{
    return t == ttIdentifier || t == ttKeyword || t == ttKeywordPLSQL || t == ttType ||
           t == ttException || t == ttUserType;
}

bool AliasIsKeywordToken(TTokenType t)
{
    return t == ttKeyword || t == ttKeywordPLSQL;
}

// Words that drive the trigger pass whatever kind the tokenizer gives them.
bool AliasIsTriggerControlWord(const QString &upper)
{
    static const QSet<QString> words{QStringLiteral("TRIGGER"), QStringLiteral("REFERENCING"),
                                     QStringLiteral("BEGIN"),   QStringLiteral("ON"),
                                     QStringLiteral("AS"),      QStringLiteral("NEW"),
                                     QStringLiteral("OLD")};
    return words.contains(upper);
}

void AliasRemoveName(QStringList &List, const QString &Name)
{
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (int i = int(List.size()) - 1; i >= 0; --i) {
        const QString &line = List.at(i);
        const int eq = line.indexOf(QLatin1Char('='));
        if ((eq < 0 ? line : line.left(eq)).compare(Name, Qt::CaseInsensitive) == 0) {
            List.removeAt(i);
        }
    }
}

void AliasTableLists(TGenericParser &Parser, const QString &Text, QStringList &List)
{
    static const QSet<QString> startWords{QStringLiteral("FROM"),  QStringLiteral("INSERT"),
                                          QStringLiteral("JOIN"),  QStringLiteral("MERGE"),
                                          QStringLiteral("ON"),    QStringLiteral("UPDATE")};
    static const QSet<QString> endWords{
        QStringLiteral("BEGIN"), QStringLiteral("CONNECT"), QStringLiteral("INSERT"),
        QStringLiteral("LEFT"),  QStringLiteral("ON"),      QStringLiteral("ORDER"),
        QStringLiteral("RIGHT"), QStringLiteral("SELECT"),  QStringLiteral("SET"),
        QStringLiteral("TRIGGER"), QStringLiteral("WHERE")};
    // inList is true while words can name tables, and pending holds '=TABLE' until its alias
    // arrives. FROM EMP E, DEPT D WHERE gives E=EMP and D=DEPT: EMP sets pending to '=EMP', E is
    // put in front of it, and WHERE ends the list.
    bool inList = false;
    bool inTrigger = false;
    QString startWord;
    QString pending;
    Parser.StartParser(Text);
    for (TTokenType t = Parser.Next(); t != ttNull; t = Parser.Next()) {
        const QString u = Parser.TokenText(t).toUpper();
        // Ends the list of a subquery, so in FROM (SELECT ID FROM EMP E) X the X is not taken for
        // a table.
        if (t == ttRParen) {
            inList = false;
        }
        const bool word = AliasIsWordToken(t);
        if (word) {
            if (u == QLatin1String("TRIGGER")) {
                inTrigger = true;
            } else if (u == QLatin1String("BEGIN")) {
                inTrigger = false;
            }
            // Between TRIGGER and BEGIN no list opens, because ON names the trigger's table there
            // and AliasTriggerNames handles it. INSERT and ON are in both sets: they open a list
            // when none is open and end one that is.
            if (!inTrigger && !inList && startWords.contains(u)) {
                inList = true;
                startWord = u;
            } else if (endWords.contains(u)) {
                inList = false;
                pending.clear();
            }
        }
        if (t == ttSemiColon) {
            inList = false;
        }
        // INTO and the word that opened the list are not table names, so INSERT INTO EMP starts
        // collecting at EMP.
        if (!inList || u == QLatin1String("INTO") || u == startWord) {
            continue;
        }
        if (t == ttPeriod) {
            // A trailing period marks an unfinished qualified name that the next word extends:
            // SCOTT.EMP E makes pending '=SCOTT.EMP' and then adds E=SCOTT.EMP.
            if (!pending.isEmpty()) {
                pending += QLatin1Char('.');
            }
        } else if (pending.endsWith(QLatin1Char('.')) && word) {
            pending += u;
        } else if (word) {
            if (pending.isEmpty()) {
                pending = QLatin1Char('=') + u;
            } else {
                List.append(u + pending);
                pending.clear();
            }
        }
    }
}

void AliasTriggerNames(TGenericParser &Parser, const QString &Text, QStringList &List)
{
    // collecting tells whether the next name matters, and newSeen or oldSeen that a row name is
    // being replaced. For TRIGGER T ON EMP REFERENCING NEW AS N, EMP adds :NEW=EMP and :OLD=EMP,
    // NEW removes :NEW and sets pending to '=EMP', AS turns collecting on again, and N adds
    // :N=EMP.
    bool collecting = false;
    bool inTrigger = false;
    bool newSeen = false;
    bool oldSeen = false;
    QString table;
    QString pending;
    Parser.StartParser(Text);
    for (TTokenType t = Parser.Next(); t != ttNull; t = Parser.Next()) {
        const QString text = Parser.TokenText(t);
        const QString u = text.toUpper();
        const bool keyword = AliasIsKeywordToken(t) || AliasIsTriggerControlWord(u);
        if (keyword) {
            if (u == QLatin1String("TRIGGER")) {
                inTrigger = true;
            } else if (u == QLatin1String("REFERENCING")) {
                collecting = true;
            } else if (u == QLatin1String("BEGIN")) {
                // The trigger's body starts here, so the header state is cleared and names in the
                // body are not taken for row names.
                collecting = inTrigger = newSeen = oldSeen = false;
            } else if (inTrigger && (u == QLatin1String("ON") || u == QLatin1String("AS"))) {
                collecting = true;
            } else if (collecting && u == QLatin1String("NEW")) {
                newSeen = true;
            } else if (collecting && u == QLatin1String("OLD")) {
                oldSeen = true;
            } else {
                collecting = false;
            }
        }
        if (!collecting) {
            continue;
        }
        const bool identifier = !keyword && t == ttIdentifier && !text.isEmpty();
        if (!(identifier || (keyword && (newSeen || oldSeen)))) {
            continue;
        }
        if (pending.isEmpty()) {
            if (!inTrigger) {
                pending = QLatin1Char('=') + text;
            } else if (newSeen || oldSeen) {
                pending = QLatin1Char('=') + table;
                if (newSeen) {
                    AliasRemoveName(List, QStringLiteral(":NEW"));
                }
                if (oldSeen) {
                    AliasRemoveName(List, QStringLiteral(":OLD"));
                }
                collecting = false;
            } else {
                table = text;
                List.append(QStringLiteral(":NEW=") + text);
                List.append(QStringLiteral(":OLD=") + text);
                collecting = false;
            }
        } else if (inTrigger && u != QLatin1String("AS")) {
            AliasRemoveName(List, QLatin1Char(':') + text);
            List.append(QLatin1Char(':') + text + pending);
            pending.clear();
            newSeen = oldSeen = false;
        }
    }
}

std::unique_ptr<TShortcutManager> &ShortcutManagerInstance()
{
    static std::unique_ptr<TShortcutManager> instance;
    return instance;
}

} // namespace

QStringList TdtmShortcutLoader::LoadFromFile(const QString &FileName)
{
    QStringList result;
    QFile file(FileName);
    // A missing file is no error and gives an empty list. One that exists but cannot be opened or
    // parsed throws.
    if (!file.exists()) {
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw ESettingsFileError(
            QStringLiteral("Cannot open file %1: %2").arg(FileName, file.errorString()).toStdString());
    }
    QString message;
    int line = 0;
    int column = 0;
    QDomDocument document;
    if (!document.setContent(&file, &message, &line, &column)) {
        throw ESettingsFileError(QStringLiteral("%1 (line %2, column %3)")
                                     .arg(message)
                                     .arg(line)
                                     .arg(column)
                                     .toStdString());
    }
    XMLDocument = document;
    const QDomElement root = XMLDocument.documentElement();
    if (root.tagName() != ShortcutRootName) {
        throw ESettingsFileError(
            QStringLiteral("Document element is invalid: <%1>").arg(root.tagName()).toStdString());
    }
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Any other node directly under the root, even an XML comment, fails the whole load.
        if (node.nodeName() != QLatin1String("table")) {
            throw ESettingsFileError(QStringLiteral("Invalid table shortcut node encountered: <%1>")
                                         .arg(node.nodeName())
                                         .toStdString());
        }
        const QString name = node.firstChildElement(QStringLiteral("name")).text().trimmed();
        const QString shortcut =
            node.firstChildElement(QStringLiteral("shortcut")).text().trimmed();
        result.append(name + QLatin1Char('=') + shortcut);
    }
    return result;
}

void TdtmShortcutLoader::SaveToFile(const QString &FileName, const QStringList &TableShortCutList)
{
    QDomElement root = ResetXMLDocument(ShortcutRootName);
    root.setAttribute(QStringLiteral("project"), QStringLiteral("none"));
    root.setAttribute(QStringLiteral("description"), QStringLiteral("Brenvo SQL Table shortcuts list"));
    for (const QString &line : TableShortCutList) {
        // Split at the first '=', so EMP=E is written as name EMP and shortcut E, and further '='
        // characters stay in the shortcut. A line without '=' becomes a name with an empty
        // shortcut.
        const int eq = line.indexOf(QLatin1Char('='));
        QDomElement table = XMLDocument.createElement(QStringLiteral("table"));
        QDomElement name = XMLDocument.createElement(QStringLiteral("name"));
        name.appendChild(XMLDocument.createTextNode(eq < 0 ? line : line.left(eq)));
        QDomElement shortcut = XMLDocument.createElement(QStringLiteral("shortcut"));
        shortcut.appendChild(XMLDocument.createTextNode(eq < 0 ? QString() : line.mid(eq + 1)));
        table.appendChild(name);
        table.appendChild(shortcut);
        root.appendChild(table);
    }
    SaveXMLDocument(FileName);
}

QString TShortcutManager::ShortcutFileName(bool ForWrite)
{
    return GetSettingsFileName(QStringLiteral("brenvo_shortcuts.xml"), ForWrite);
}

QStringList &TShortcutManager::GloShortcutList()
{
    // An empty list counts as not loaded yet, so the file is tried again on each call until there
    // are entries. Callers get a reference and can change the shared list in place.
    if (FGloShortcutList.isEmpty()) {
        TdtmShortcutLoader loader;
        FGloShortcutList = loader.LoadFromFile(ShortcutFileName(false));
    }
    return FGloShortcutList;
}

void TShortcutManager::Save()
{
    // Loads the stored entries first if nothing has been read yet, so that saving does not replace
    // them with an empty list. If that load throws, the file is not written.
    const QStringList list = GloShortcutList();
    TdtmShortcutLoader loader;
    loader.SaveToFile(ShortcutFileName(true), list);
}

void TShortcutManager::GetTableShortcutsFromSQL(const QStringList &slSQL, QStringList &List) const
{
    // The line breaks keep the last word of one line apart from the first word of the next. Both
    // passes append to List without clearing it, and the trigger pass can also remove row names
    // already in it.
    const QString text = slSQL.join(QLatin1Char('\n'));
    TSQLParser sqlParser;
    AliasTableLists(sqlParser, text, List);
    TPLSQLParser plsqlParser;
    AliasTriggerNames(plsqlParser, text, List);
}

void TShortcutManager::UpdateShortcutList(const QStringList &FromList, QStringList &ToList)
{
    // A match ignores letter case, keeps the target's spelling and takes the new value: emp=X
    // turns EMP=E into EMP=X. A line without '=' sets an empty value. New names are appended as
    // they stand and can be matched by later lines of FromList.
    for (const QString &line : FromList) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        bool found = false;
        for (QString &target : ToList) {
            const int teq = target.indexOf(QLatin1Char('='));
            if ((teq < 0 ? target : target.left(teq)).compare(name, Qt::CaseInsensitive) == 0) {
                target = name.isEmpty() ? target : (teq < 0 ? target : target.left(teq)) +
                                                       QLatin1Char('=') + value;
                found = true;
                break;
            }
        }
        if (!found) {
            ToList.append(line);
        }
    }
}

TShortcutManager *ShortcutManager()
{
    std::unique_ptr<TShortcutManager> &instance = ShortcutManagerInstance();
    if (!instance) {
        instance = std::make_unique<TShortcutManager>();
    }
    return instance.get();
}

void FreeShortcutManager()
{
    // The pointer is tested directly, because asking ShortcutManager would create a manager just
    // to save it.
    std::unique_ptr<TShortcutManager> &instance = ShortcutManagerInstance();
    if (!instance) {
        return;
    }
    // Nothing can be shown any more at program end; a failed save keeps the previous file.
    try {
        instance->Save();
    } catch (const std::exception &) {
    }
    instance.reset();
}
