#pragma once

#include "language/FormatSQLMgr.h"

#include <QList>
#include <QString>
#include <QStringList>

class QsciScintilla;

// One code template: the word that expands, a comment for the chooser, the text, and where the
// caret goes in it (a UTF-16 index of Text).
struct TAutoCompleteTemplate {
    QString Name;
    QString Comment;
    QString Text;
    int CaretPos = 0;
};

// The code templates of an editor, read from a ".dci" template file.
//
// The file format: a template starts with a header line "[name | comment]" (the name up to the
// first blank or "|", the comment is the rest after "|", both trimmed; a header needs the "[" in
// its first column). Its text is every line after the header up to the next header or the end of
// the file; empty lines at the end of a text are dropped. In the text, the first single "|" marks
// where the caret goes and is not part of the text; "||" stands for one "|". Lines before the
// first header are the file's own comments. Names compare without regard to letter case; of two
// templates with the same name the first one counts.
class TAutoCompleteTemplates
{
public:
    // Reads the lines of a template file (replacing what was read before).
    void Parse(const QStringList &Lines);
    // Reads a file: FileName when it exists, else the built-in file of the same name (sql.dci and
    // plsql.dci come with the program). False when neither exists.
    bool LoadFromFile(const QString &FileName);
    // The lines last read, so they can be read again in another letter case.
    const QStringList &SourceLines() const { return FSourceLines; }
    // Reads the source lines again with every line in the letter case (ccNone: as written).
    void ApplyCase(TCharCase Case);

    const QList<TAutoCompleteTemplate> &Templates() const { return FTemplates; }
    // The template of that name, or null.
    const TAutoCompleteTemplate *Find(const QString &Name) const;

    // The word before the caret ends at one of these characters or a blank.
    static bool IsEndOfTokenChar(QChar c);
    // Replaces the word before the editor's caret by its template: later lines of the text are
    // indented to the column the word began in, and the caret goes to the template's mark. False
    // when there is no such word or template.
    bool Expand(QsciScintilla *Editor) const;
    // Inserts a template at the caret (replacing the selection), as Expand lays it out.
    static void Insert(QsciScintilla *Editor, const TAutoCompleteTemplate &Template,
                       int ReplaceFrom);

private:
    QStringList FFileLines;
    QStringList FSourceLines;
    QList<TAutoCompleteTemplate> FTemplates;
};
