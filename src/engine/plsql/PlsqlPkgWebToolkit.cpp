// The PL/SQL Web Toolkit outside a web request: HTP writes the page into the session's buffer
// (PRINT and P end a line, PRN does not; the tag procedures print what HTF's functions return),
// OWA.GET_PAGE hands the buffer out in rows and OWA_UTIL.SHOWPAGE prints it through DBMS_OUTPUT.
// OWA.INIT_CGI_ENV sets the CGI environment that OWA_UTIL.GET_CGI_ENV reads; before it the
// environment is absent and GET_CGI_ENV raises VALUE_ERROR, as outside a request in Oracle.

#include "engine/plsql/PlsqlPkgCommon.h"

namespace engine {

namespace {

constexpr const char *kHtp = "HTP";
constexpr const char *kHtf = "HTF";
constexpr const char *kOwa = "OWA";
constexpr const char *kOwaUtil = "OWA_UTIL";
constexpr int kWtRowLength = 255;  // a row of HTP.HTBUF_ARR

struct TWtState {
    QStringList Rows;  // what HTP printed, in rows of at most 255 characters
    bool CgiSet = false;
    QStringList CgiNames;
    QStringList CgiValues;
};

TWtState &WtState(TPlsqlRunContext &ctx)
{
    return PkgState<TWtState>(ctx, kHtp);
}

void WtWrite(TPlsqlRunContext &ctx, const QString &text)
{
    TWtState &s = WtState(ctx);
    for (qsizetype at = 0; at < text.size(); at += kWtRowLength) {
        s.Rows << text.mid(at, kWtRowLength);
    }
}

QString WtAttributes(const TPlValue &attributes)
{
    const QString a = PkgText(attributes);
    return a.isEmpty() ? QString() : QLatin1Char(' ') + a;
}

// <TAG attributes>text</TAG>
QString WtTag(const char *tag, const TPlValue &text, const TPlValue &attributes)
{
    return QStringLiteral("<%1%2>%3</%1>").arg(QLatin1String(tag), WtAttributes(attributes), PkgText(text));
}

QString WtEscape(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '&': out += QStringLiteral("&amp;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += ch; break;
        }
    }
    return out;
}

TPlTypeInfoPtr WtStringTable(const char *name, int length)
{
    static const TPlTypeInfoPtr vcArr = PkgStringTableType("VC_ARR", 32000);
    static const TPlTypeInfoPtr htbufArr = PkgStringTableType("HTBUF_ARR", 256);
    return length == 256 ? htbufArr : (QLatin1String(name) == QLatin1String("VC_ARR") ? vcArr : PkgStringTableType(name, length));
}

// The strings of an index-by table argument, in subscript order.
QStringList WtStrings(const TPlValue &v)
{
    QStringList out;
    if (v.Kind != TPlValue::vkComposite) {
        return out;
    }
    const auto *table = dynamic_cast<const TPlCollection *>(v.C.get());
    if (!table) {
        return out;
    }
    for (const auto &[index, item] : table->Items) {
        out << PkgText(item);
    }
    return out;
}

// A function of HTF and the procedure of HTP that prints what it returns.
void WtDefineTag(const char *header, const char *htpHeader, std::function<QString(TPkgArgs &)> make)
{
    PlsqlDefineBuiltin(kHtf, header, [make](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        const QString text = make(a);
        return text.isEmpty() ? TPlValue() : TPlValue::Str(text);
    });
    PlsqlDefineBuiltin(kHtp, htpHeader, [make](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        WtWrite(ctx, make(a) + QLatin1Char('\n'));
        return TPlValue();
    });
}

void WtRegisterTags()
{
    struct TSimple {
        const char *Name;
        const char *Text;
    };
    // tags without arguments
    for (const TSimple t : {TSimple{"HTMLOPEN", "<HTML>"}, TSimple{"HTMLCLOSE", "</HTML>"}, TSimple{"HEADOPEN", "<HEAD>"},
                            TSimple{"HEADCLOSE", "</HEAD>"}, TSimple{"BODYCLOSE", "</BODY>"}, TSimple{"TABLECLOSE", "</TABLE>"},
                            TSimple{"TABLEROWCLOSE", "</TR>"}, TSimple{"PARA", "<P>"}, TSimple{"NL", "<BR>"},
                            TSimple{"BR", "<BR>"}, TSimple{"HR", "<HR>"}, TSimple{"ULISTCLOSE", "</UL>"},
                            TSimple{"OLISTCLOSE", "</OL>"}, TSimple{"FORMCLOSE", "</FORM>"}}) {
        const QString text = QString::fromLatin1(t.Text);
        const QByteArray header = QByteArray(t.Name) + " VARCHAR2";
        PlsqlDefineBuiltin(kHtf, header.constData(), [text](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) {
            return TPlValue::Str(text);
        });
        PlsqlDefineBuiltin(kHtp, t.Name, [text](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
            WtWrite(ctx, text + QLatin1Char('\n'));
            return TPlValue();
        });
    }
    // opening tags with attributes
    struct TOpen {
        const char *Name;
        const char *Tag;
    };
    for (const TOpen t : {TOpen{"BODYOPEN", "BODY"}, TOpen{"TABLEOPEN", "TABLE"}, TOpen{"TABLEROWOPEN", "TR"},
                          TOpen{"ULISTOPEN", "UL"}, TOpen{"OLISTOPEN", "OL"}}) {
        const QString tag = QString::fromLatin1(t.Tag);
        const QByteArray header = QByteArray(t.Name) + "(CATTRIBUTES VARCHAR2 :=) VARCHAR2";
        const QByteArray htpHeader = QByteArray(t.Name) + "(CATTRIBUTES VARCHAR2 :=)";
        WtDefineTag(header.constData(), htpHeader.constData(),
                    [tag](TPkgArgs &a) { return QStringLiteral("<%1%2>").arg(tag, WtAttributes(a[0])); });
    }
    // a text between a tag and its end
    for (const TOpen t : {TOpen{"BOLD", "B"}, TOpen{"ITALIC", "I"}, TOpen{"UNDERLINE", "U"}, TOpen{"STRONG", "STRONG"},
                          TOpen{"EM", "EM"}, TOpen{"CODE", "CODE"}, TOpen{"TITLE", "TITLE"}, TOpen{"TABLEDATA", "TD"},
                          TOpen{"TABLEHEADER", "TH"}, TOpen{"LISTITEM", "LI"}, TOpen{"CENTER", "CENTER"},
                          TOpen{"PREOPEN", "PRE"}}) {
        const char *tag = t.Tag;
        const QByteArray header = QByteArray(t.Name) + "(CTEXT VARCHAR2 :=, CATTRIBUTES VARCHAR2 :=) VARCHAR2";
        const QByteArray htpHeader = QByteArray(t.Name) + "(CTEXT VARCHAR2 :=, CATTRIBUTES VARCHAR2 :=)";
        WtDefineTag(header.constData(), htpHeader.constData(), [tag](TPkgArgs &a) { return WtTag(tag, a[0], a[1]); });
    }
    WtDefineTag("HEADER(NSIZE INTEGER, CHEADER VARCHAR2, CALIGN VARCHAR2 :=, CATTRIBUTES VARCHAR2 :=) VARCHAR2",
                "HEADER(NSIZE INTEGER, CHEADER VARCHAR2, CALIGN VARCHAR2 :=, CATTRIBUTES VARCHAR2 :=)", [](TPkgArgs &a) {
                    const QString level = QString::number(PkInt(a[0]).value_or(1));
                    const QString align = PkgText(a[2]).isEmpty() ? QString() : QStringLiteral(" ALIGN=\"%1\"").arg(PkgText(a[2]));
                    return QStringLiteral("<H%1%2%3>%4</H%1>").arg(level, align, WtAttributes(a[3]), PkgText(a[1]));
                });
    WtDefineTag("ANCHOR(CURL VARCHAR2, CTEXT VARCHAR2, CNAME VARCHAR2 :=, CATTRIBUTES VARCHAR2 :=) VARCHAR2",
                "ANCHOR(CURL VARCHAR2, CTEXT VARCHAR2, CNAME VARCHAR2 :=, CATTRIBUTES VARCHAR2 :=)", [](TPkgArgs &a) {
                    const QString name = PkgText(a[2]).isEmpty() ? QString() : QStringLiteral(" NAME=\"%1\"").arg(PkgText(a[2]));
                    return QStringLiteral("<A HREF=\"%1\"%2%3>%4</A>").arg(PkgText(a[0]), name, WtAttributes(a[3]), PkgText(a[1]));
                });
    PlsqlDefineBuiltin(kHtf, "ESCAPE_SC(CTEXT VARCHAR2) VARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        const QString text = WtEscape(PkgText(a[0]));
        return text.isEmpty() ? TPlValue() : TPlValue::Str(text);
    });
}

}  // namespace

void PlsqlRegisterWebToolkit()
{
    PlsqlDefineBuiltinType(kOwa, "VC_ARR", WtStringTable("VC_ARR", 32000));
    PlsqlDefineBuiltinType(kHtp, "HTBUF_ARR", WtStringTable("HTBUF_ARR", 256));
    PlsqlDefineBuiltinType(kOwa, "HTBUF_ARR", WtStringTable("HTBUF_ARR", 256));
    for (const char *name : {"PRINT", "P"}) {
        const QByteArray header = QByteArray(name) + "(CBUF VARCHAR2 :=)";
        PlsqlDefineBuiltin(kHtp, header.constData(), [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            WtWrite(ctx, PkgText(a[0]) + QLatin1Char('\n'));
            return TPlValue();
        });
    }
    PlsqlDefineBuiltin(kHtp, "PRN(CBUF VARCHAR2 :=)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        WtWrite(ctx, PkgText(a[0]));
        return TPlValue();
    });
    // PRINTS and PS print their text with the HTML special characters escaped
    for (const char *name : {"PRINTS", "PS"}) {
        const QByteArray header = QByteArray(name) + "(CTEXT VARCHAR2)";
        PlsqlDefineBuiltin(kHtp, header.constData(), [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            WtWrite(ctx, WtEscape(PkgText(a[0])) + QLatin1Char('\n'));
            return TPlValue();
        });
    }
    WtRegisterTags();
    PlsqlDefineBuiltin(kHtp, "INIT", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        WtState(ctx).Rows.clear();
        return TPlValue();
    });
    PlsqlDefineBuiltin(kOwa, "INIT_CGI_ENV(NUM_PARAMS NUMBER, PARAM_NAME VC_ARR, PARAM_VAL VC_ARR)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TWtState &s = WtState(ctx);
                           const qint64 count = PkInt(a[0]).value_or(0);
                           s.CgiNames = WtStrings(a[1]).mid(0, count);
                           s.CgiValues = WtStrings(a[2]).mid(0, count);
                           s.CgiSet = true;
                           s.Rows.clear();  // a new request starts a new page
                           return TPlValue();
                       });
    // The CGI environment as OWA's package variables show it: NUM_CGI_VARS is NULL until
    // INIT_CGI_ENV sets it (callers read NVL(OWA.NUM_CGI_VARS, 0) outside a request), and
    // CGI_VAR_NAME(i) / CGI_VAR_VAL(i) read the i-th name and value (NO_DATA_FOUND past them).
    // They are read, not assigned: INIT_CGI_ENV is how a request's environment is set.
    PlsqlDefineBuiltin(kOwa, "NUM_CGI_VARS NUMBER", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        const TWtState &s = WtState(ctx);
        return s.CgiSet ? TPlValue::Int(s.CgiNames.size()) : TPlValue();
    });
    for (const char *name : {"CGI_VAR_NAME", "CGI_VAR_VAL"}) {
        const bool names = QByteArray(name) == "CGI_VAR_NAME";
        const QByteArray header = QByteArray(name) + "(I BINARY_INTEGER) VARCHAR2";
        PlsqlDefineBuiltin(kOwa, header.constData(), [names](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            const TWtState &s = WtState(ctx);
            const QStringList &list = names ? s.CgiNames : s.CgiValues;
            const qint64 i = PkInt(a[0]).value_or(0);
            if (i < 1 || i > list.size()) {
                PlsqlRaise(1403, QStringLiteral("no data found"));
            }
            const QString &v = list[qsizetype(i - 1)];
            return v.isEmpty() ? TPlValue() : TPlValue::Str(v);
        });
    }
    // GET_PAGE hands out up to IROWS rows of the page and takes them from the buffer
    PlsqlDefineBuiltin(kOwa, "GET_PAGE(THEPAGE OUT HTBUF_ARR, IROWS IN OUT INTEGER)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TWtState &s = WtState(ctx);
                           const qint64 wanted = std::max<qint64>(0, PkInt(a[1]).value_or(0));
                           auto page = std::make_shared<TPlCollection>();
                           page->Type = WtStringTable("HTBUF_ARR", 256);
                           qint64 n = 0;
                           while (n < wanted && !s.Rows.isEmpty()) {
                               page->Items[++n] = TPlValue::Str(s.Rows.takeFirst());
                           }
                           a[0] = TPlValue::Composite(std::move(page));
                           a[1] = TPlValue::Int(n);
                           return TPlValue();
                       });
    // SHOWPAGE prints the page through DBMS_OUTPUT, a line for each line of the page
    PlsqlDefineBuiltin(kOwaUtil, "SHOWPAGE", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        TWtState &s = WtState(ctx);
        QString page = s.Rows.join(QString());
        s.Rows.clear();
        if (page.endsWith(QLatin1Char('\n'))) {
            page.chop(1);
        }
        TPlsqlOutput *out = ctx.Output;
        if (page.isEmpty() || !out || !out->Enabled) {
            return TPlValue();
        }
        for (const QString &line : page.split(QLatin1Char('\n'))) {
            const qint64 bytes = line.toUtf8().size() + 1;
            if (out->Limit > 0 && out->Used + bytes > out->Limit) {
                PlsqlRaise(20000, QStringLiteral("ORU-10027: buffer overflow, limit of %1 bytes").arg(out->Limit));
            }
            out->Used += bytes;
            out->Lines << out->Partial + line;
            out->Partial.clear();
        }
        return TPlValue();
    });
    PlsqlDefineBuiltin(kOwaUtil, "GET_CGI_ENV(PARAM_NAME VARCHAR2) VARCHAR2",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const TWtState &s = WtState(ctx);
                           if (!s.CgiSet) {
                               PkValueError();  // no request: the environment is absent
                           }
                           const QString name = PkgText(a[0]);
                           for (qsizetype i = 0; i < s.CgiNames.size() && i < s.CgiValues.size(); ++i) {
                               if (s.CgiNames[i].compare(name, Qt::CaseInsensitive) == 0) {
                                   return s.CgiValues[i].isEmpty() ? TPlValue() : TPlValue::Str(s.CgiValues[i]);
                               }
                           }
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kOwaUtil, "GET_OWA_SERVICE_PATH VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        const TWtState &s = WtState(ctx);
        if (!s.CgiSet) {
            PkValueError();
        }
        return TPlValue::Str(QStringLiteral("/"));
    });
}

}  // namespace engine
