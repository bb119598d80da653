#include "results/Exporter.h"
#include "results/ExporterShared.h"

#include "core/ConfigStore.h"
#include "core/ObjectFileNames.h"
#include "core/SystemUtils.h"
#include "core/TextUtils.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "language/PLSQLParser.h"
#include "dac/OraError.h"
#include "dac/OraField.h"
#include "dac/OraFieldUtf8.h"
#include "dac/OraTypes.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// HTML

namespace {

// The class name of a highlighter group: its name lower-cased, "." and "_" as "-", and nothing
// but "-", digits and the letters a to z.
QString StyleClassName(const QString &Description)
{
    QString r;
    for (QChar c : Description.toLower()) {
        if (c == u'.' || c == u'_') {
            c = u'-';
        }
        if (c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')) {
            r += c;
        }
    }
    return r;
}

bool IsCommentToken(TTokenType T)
{
    return T == ttComment || T == ttCommentBOL || T == ttCommentEOL || T == ttCommentINL || T == ttCommentL;
}

bool IsWordToken(TTokenType T)
{
    return T == ttKeyword || T == ttKeywordPLSQL || T == ttIdentifier || T == ttType || T == ttException ||
           T == ttUserType || T == ttStructureID;
}

} // namespace

QString HighlighterStyleRules(TAdvOracleSQLMemoStyler &Styler)
{
    QString rules;
    QStringList seen;
    for (int style = 0; style < ossCount; ++style) {
        const QString name = StyleClassName(Styler.description(style));
        if (name.isEmpty() || seen.contains(name)) {
            continue;
        }
        seen << name;
        const QFont font = Styler.font(style);
        QString rule = u'.' + name + QStringLiteral(" { ");
        rule += QStringLiteral("color: ") + ColorToHtml(Styler.color(style)) + QStringLiteral("; ");
        if (font.bold()) {
            rule += QStringLiteral("font-weight: bold; ");
        }
        if (font.italic()) {
            rule += QStringLiteral("font-style: italic; ");
        }
        if (font.underline()) {
            rule += QStringLiteral("text-decoration: underline; ");
        }
        if (font.strikeOut()) {
            rule += QStringLiteral("text-decoration: line-through; ");
        }
        rules += rule + u'}' + CRLF;
    }
    return rules;
}

QString SqlToHtmlFragment(const QString &SQL, TAdvOracleSQLMemoStyler &Styler)
{
    QString html = QStringLiteral("<pre><code>");
    TPLSQLParser parser;
    parser.StartParserAt(SQL, 0, TLexState{}, 1);
    int openStyle = -1;
    QString run;
    const auto flush = [&] {
        if (run.isEmpty()) {
            return;
        }
        const QString name = openStyle >= 0 ? StyleClassName(Styler.description(openStyle)) : QString();
        html += name.isEmpty() ? HtmlEscape(run)
                               : QStringLiteral("<span class=\"%1\">").arg(name) + HtmlEscape(run) +
                                     QStringLiteral("</span>");
        run.clear();
    };
    int done = 0;
    for (TTokenType type = parser.Next(); type != ttNull; type = parser.Next()) {
        const int start = parser.PrevPos();
        const int end = parser.Pos();
        if (start > done) {
            // text the tokenizer passed over is written unstyled
            flush();
            openStyle = -1;
            run = SQL.mid(done, start - done);
        }
        const QStringView token = QStringView(SQL).mid(start, end - start);
        int style = -1;
        if (IsCommentToken(type)) {
            style = ossComment;
        } else if (type == ttString) {
            style = token.startsWith(u'"') ? ossQuotedIdent : ossStrings;
        } else if (type == ttNumber) {
            style = ossNumber;
        } else if (IsWordToken(type)) {
            style = Styler.WordStyle(token);
        } else if (type != ttSpace && type != ttNewLine) {
            style = ossSymbols;
        }
        if (style != openStyle) {
            flush();
            openStyle = style;
        }
        run += token;
        done = std::max(done, end);
    }
    if (done < SQL.size()) {
        flush();
        openStyle = -1;
        run = SQL.mid(done);
    }
    flush();
    return html + QStringLiteral("</code></pre>");
}

void THtmlExporter::InitTemplates()
{
    TExporter::InitTemplates();
    HdrPostfix = CRLF;
    HdrRecPrefix = QStringLiteral("<tr bgcolor=\"%1\">").arg(HtmlColor(Params->HtmlColorTableHeader));
    HdrRecPostfix = QStringLiteral("</tr>") + CRLF;
    HdrFldPrefix = QStringLiteral("<th align=\"left\" valign=\"top\">");
    HdrFldPostfix = QStringLiteral("</th>");
    RecPrefix = QStringLiteral("<tr>");
    RecPostfix = QStringLiteral("</tr>") + CRLF;
    ValPrefix = QStringLiteral("<td align=\"left\" valign=\"top\">");
    ValPostfix = QStringLiteral(" </td>");
    Footer = QStringLiteral("</table>");
    FRightValPrefix = QStringLiteral("<td align=\"right\" valign=\"top\">");
    FAlternateRecPrefix =
        QStringLiteral("<tr bgcolor=\"%1\">").arg(HtmlColor(Params->HtmlColorTableBackground2));
}

void THtmlExporter::WriteValue(TOraField &Field, QString &Text)
{
    // Escaped as it is copied into the output (as HtmlEscape does).
    if (Field.IsNull() || Text.isEmpty()) {
        Write(QStringView(u"&nbsp;"));
        return;
    }
    qsizetype from = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        QStringView entity;
        switch (Text.at(i).unicode()) {
        case u'<':
            entity = u"&lt;";
            break;
        case u'>':
            entity = u"&gt;";
            break;
        case u'&':
            entity = u"&amp;";
            break;
        case u'"':
            entity = u"&quot;";
            break;
        case u'\'':
            entity = u"&#39;";
            break;
        default:
            continue;
        }
        AppendUtf16(QStringView(Text).mid(from, i - from));
        AppendUtf16(entity);
        from = i + 1;
    }
    AppendUtf16(QStringView(Text).mid(from));
    Write(ColRightAlign.at(size_t(Col)) ? QStringView(u"&nbsp;") : QStringView());
}

void THtmlExporter::FormatHeaderName(TOraField &, QString &Text)
{
    Text = HtmlEscape(CaseName(Text, Params->HtmlHeaderFormat));
}

void THtmlExporter::FormatValue(TOraField &Field, QString &Text)
{
    if (Field.IsNull() || Text.isEmpty()) {
        Text = QStringLiteral("&nbsp;");
        return;
    }
    Text = HtmlEscape(Text);
    if (ColRightAlign.at(size_t(Col))) {
        Text += QStringLiteral("&nbsp;");
    }
}

void THtmlExporter::WriteHeaderFieldPrefix()
{
    Write(CRLF + HdrFldPrefix);
}

void THtmlExporter::WriteValuePrefix()
{
    Write(ColRightAlign.at(size_t(Col)) ? FRightValPrefix : ValPrefix);
}

void THtmlExporter::WriteRecordPrefix()
{
    if (Params->HtmlTableAlternateBackground && Line % 2 == 0) {
        Write(FAlternateRecPrefix);
    } else {
        Write(RecPrefix);
    }
}

void THtmlExporter::WriteHeaderPrefix()
{
    if (FAtStart) {
        Write(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                             "\"http://www.w3.org/TR/html4/loose.dtd\">") +
              CRLF);
        Write(QStringLiteral("<!-- saved from Brenvo exporter -->") + CRLF);
        Write(QStringLiteral("<HTML><HEAD><TITLE>Brenvo export</TITLE>") + CRLF);
        Write(QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">") + CRLF);
        Write(QStringLiteral("<style type=\"text/css\">") + CRLF + QStringLiteral("<!--") + CRLF);
        Write(QStringLiteral("body { background: #FFF8F4; }"));
        if (Params->HeaderSQL) {
            Write(CRLF + HighlighterStyleRules(Highlighter()));
        }
        Write(QStringLiteral(" -->") + CRLF + QStringLiteral("</style>") + CRLF + QStringLiteral("</HEAD>"));
        Write(QStringLiteral("<body bgColor=\"%1\"><A name=top></A>").arg(HtmlColor(Params->HtmlColorBackground)) +
              CRLF);
    }
    const TExportParameters &p = *Params;
    if (p.HeaderDatabaseName || p.HeaderDateTime || p.HeaderSchemaName || p.HeaderTableName ||
        p.HeaderVariables || !p.HeaderCommentText.isEmpty()) {
        const auto row = [this](const QString &Label, const QString &Value) {
            Write(QStringLiteral("<tr><td width=\"15%\">%1</td><td width=\"85%\">:&nbsp;%2</td></tr>")
                      .arg(Label, HtmlEscape(Value)) +
                  CRLF);
        };
        Write(QStringLiteral("<table width=\"100%\">") + CRLF);
        Write(QStringLiteral("<font color=\"%1\" face=\"MS Sans Serif, Times New Roman, Arial\" size=\"-2\"><b>")
                  .arg(HtmlColor(p.HtmlColorHeaderFont)) +
              CRLF);
        TOracleManager *m = Mgr();
        const TConnID conn = FDataset->ConnID();
        if (p.HeaderDatabaseName) {
            row(QStringLiteral("Database"), m ? m->GetDatabase(conn) : QString());
        }
        if (p.HeaderSchemaName) {
            row(QStringLiteral("User/schema"), m ? m->GetCurrentSchema(conn) : QString());
        }
        if (p.HeaderTableName) {
            row(QStringLiteral("Table"), p.TableName());
        }
        if (p.HeaderDateTime) {
            row(QStringLiteral("Export"), QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
        }
        if (!p.HeaderCommentText.isEmpty()) {
            Write(QStringLiteral("<tr><td width=\"15%\">&nbsp;</td><td width=\"85%\">:&nbsp;<b>%1</b></td></tr>")
                      .arg(HtmlEscape(p.HeaderCommentText)) +
                  CRLF);
        }
        if (p.HeaderVariables) {
            TOraParams &params = FDataset->Params();
            for (int i = 0; i < params.Count(); ++i) {
                QString name = params.Items(i).Name();
                if (name.startsWith(u':')) {
                    name.remove(0, 1);
                }
                QString value;
                try {
                    value = params.Items(i).AsString();
                } catch (...) {
                    value = QStringLiteral("-");
                }
                row(HtmlEscape(name), value);
            }
        }
        Write(QStringLiteral("</font></table></b>") + CRLF + QStringLiteral("<hr>") + CRLF);
    }
    if (p.HeaderSQL) {
        Write(SqlToHtmlFragment(FDataset->SQL().join(u'\n'), Highlighter()) + CRLF);
    }
    Write(QStringLiteral("<table border=\"%1\" bordercolor=\"%2\" bgcolor=\"%3\" cellspacing=\"%4\" cellpadding=\"%5\">")
              .arg(p.HtmlTableBorder ? 1 : 0)
              .arg(HtmlColor(p.HtmlColorTableBorder), HtmlColor(p.HtmlColorTableBackground))
              .arg(p.HtmlTableCellSpacing)
              .arg(p.HtmlTableCellPadding) +
          CRLF);
    Write(QStringLiteral("<font color=\"%1\" face=\"MS Sans Serif, Times New Roman, Arial\" size=\"-2\"><b>")
              .arg(HtmlColor(p.HtmlColorTableFont)) +
          CRLF);
}

THtmlExporter::~THtmlExporter() = default;

TAdvOracleSQLMemoStyler &THtmlExporter::Highlighter()
{
    if (Params->Highlighter) {
        return *Params->Highlighter;
    }
    if (!FOwnHighlighter) {
        FOwnHighlighter = std::make_unique<TAdvOracleSQLMemoStyler>();
        if (ConfigManager) {
            ConfigManager->ReadHighlighterSettings(FOwnHighlighter.get());
        }
    }
    return *FOwnHighlighter;
}

void THtmlExporter::WriteFooter()
{
    Write(Footer);
    if (Aborted) {
        Write(QStringLiteral("<font color=\"#FF0000\"><b>ABORTED.</b></font>") + CRLF);
    }
    if (!Params->MultipleFiles && !Params->TableList.isEmpty() &&
        Params->TableName() != Params->TableList.last()) {
        Write(QStringLiteral("<br><br>") + CRLF);
    } else {
        Write(QStringLiteral("</body>") + CRLF + QStringLiteral("</html>") + CRLF);
    }
}
