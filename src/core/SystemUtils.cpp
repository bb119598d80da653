/*
 * Gathers desktop helpers: folders and temporary files, opening files, fonts, colours, menus,
 * clearing forms, printing code, resolving help links and restarting with the session. Mutable
 * state shared between calls sits in two function-local statics. One is the shell handler, which
 * ShellExecuteFile prefers to the desktop; the other is the restart state, which the registration
 * functions set and the session callbacks read when the session manager calls. Neither is guarded
 * by a lock, so their users must stay on one thread.
 */
#include "core/SystemUtils.h"

#include "core/BuildInfo.h"
#include "core/TextUtils.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QUrl>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSessionManager>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QTimeZone>
#include <QTreeWidget>
#include <QUrl>

#include <cctype>
#include <cmath>
#include <pwd.h>
#include <unistd.h>

namespace
{

const char *const SystemUtilsCopyright = "Copyright (C) Torv";

// Built on first use, so a handler can be set even while other units initialise their statics. An
// empty handler means that the desktop opens the file.
TShellOpenHandler &SystemUtilsShellHandler()
{
    static TShellOpenHandler handler;
    return handler;
}

// Serves ShellExecuteFile when no handler is set. Verbs other than open, opennew and the empty one
// are refused with seErrNoAssociation, the same code that reports a desktop unable to open the
// address.
int SystemUtilsDesktopOpen(const QString &fileName, const QString &verb)
{
    if (verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0 &&
        verb.compare(QLatin1String("opennew"), Qt::CaseInsensitive) != 0 && !verb.isEmpty()) {
        return seErrNoAssociation;
    }
    // An address with a scheme goes to its handler; anything else is a local file.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    QUrl url;
    // The pattern wants at least two characters before the colon, so a drive letter is no scheme:
    // C:\a.txt is looked up as a local file, while mailto:x goes to its handler without a check
    // for existence.
    if (scheme.match(fileName).hasMatch()) {
        url = QUrl(fileName);
    } else {
        const QFileInfo info(fileName);
        if (!info.exists()) {
            return seErrFileNotFound;
        }
        url = QUrl::fromLocalFile(info.absoluteFilePath());
    }
    return QDesktopServices::openUrl(url) ? seSuccess : seErrNoAssociation;
}

// The sum is clamped to 0..255: c = 250 with delta 7.5 adds 8, makes 258 and returns 255.
int SystemUtilsChannel(int c, double delta)
{
    // Halves away from zero, as the colour rules say.
    return qBound(0, int(c + std::round(delta)), 255);
}

// Hooked keeps the session signals from being connected twice. Registered and CanEndSession may
// change after that, as the callbacks look at them afresh.
struct TRestartState {
    bool Registered = false;
    bool Hooked = false;
    std::function<bool()> CanEndSession;
};

TRestartState &SystemUtilsRestartState()
{
    static TRestartState state;
    return state;
}

// Connects the session signals once per process. Without a QGuiApplication it returns with Hooked
// still false, so a later call can try again. The callbacks fetch the state when they run, so a
// changed registration or query works without a new connection.
void SystemUtilsHookSession()
{
#if QT_CONFIG(sessionmanager)
    TRestartState &state = SystemUtilsRestartState();
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (state.Hooked || app == nullptr) {
        return;
    }
    state.Hooked = true;
    QObject::connect(app, &QGuiApplication::saveStateRequest, app, [](QSessionManager &manager) {
        const TRestartState &s = SystemUtilsRestartState();
        manager.setRestartHint(s.Registered ? QSessionManager::RestartIfRunning
                                            : QSessionManager::RestartNever);
        // Restart with an empty command line: no file arguments, no flags.
        manager.setRestartCommand({QCoreApplication::applicationFilePath()});
    });
    QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager &manager) {
        const TRestartState &s = SystemUtilsRestartState();
        // The query may show a dialog, which needs the session manager's consent through
        // allowsInteraction; release hands that consent back before a refusal cancels the
        // shutdown. If interaction is denied, the query is not asked and the shutdown goes on.
        if (s.CanEndSession && manager.allowsInteraction()) {
            const bool ok = s.CanEndSession();
            manager.release();
            if (!ok) {
                manager.cancel();
            }
        }
    });
#endif
}

// Print job of a code editor with the header and footer of our listings. The page count is
// found by a first pass into a throw-away PDF, so "Page n of N" is right on every page.
class TEditorPrint : public QsciPrinter
{
public:
    // The time is taken once at construction, so the pages of one job carry the same date and
    // time.
    explicit TEditorPrint(const QString &title)
        : FTitle(title), FUser(GetWindowsUserName()), FStamp(QDateTime::currentDateTime())
    {
        setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }

    // Runs for pages that are drawn and for pages that are just measured, where drawing is false.
    // The room for header and footer is taken off area in both cases; otherwise the text would
    // break at other places when measured than when drawn.
    void formatPage(QPainter &painter, bool drawing, QRect &area, int pagenr) override
    {
        FLastPage = qMax(FLastPage, pagenr);
        QFont font = painter.font();
        QFont small = font;
        small.setPointSizeF(6);
        const int lineHeight = QFontMetrics(font, painter.device()).height();
        const int smallHeight = QFontMetrics(small, painter.device()).height();
        const int pad = lineHeight / 4;
        // With a line height of 16 and a small height of 10, pad is 4 and the header is 34 high:
        // line1 gets the 16 below the upper pad, line2 the 10 below that, and 4 remain.
        const int headerHeight = lineHeight + smallHeight + 2 * pad;
        const QRect header(area.left(), area.top(), area.width(), headerHeight);
        const QRect footer(area.left(), area.bottom() - lineHeight, area.width(), lineHeight);
        if (drawing) {
            // The total is unknown during the counting pass and when the scratch file could not be
            // opened; a question mark then takes its place.
            const QString count =
                FPageCount > 0 ? QString::number(FPageCount) : QStringLiteral("?");
            painter.save();
            painter.fillRect(header, QColor(230, 230, 230));
            painter.setPen(Qt::black);
            painter.drawRect(header.adjusted(0, 0, -1, -1));
            const QRect line1 = header.adjusted(pad, pad, -pad, -(smallHeight + pad));
            painter.setFont(font);
            painter.drawText(line1, Qt::AlignLeft | Qt::AlignVCenter, FTitle);
            painter.drawText(line1, Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("Page: %1 of %2").arg(pagenr).arg(count));
            painter.setFont(small);
            const QRect line2 = header.adjusted(pad, pad + lineHeight, -pad, -pad);
            painter.drawText(line2, Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("Print Date: %1. Time: %2")
                                 .arg(QLocale().toString(FStamp.date(), QLocale::ShortFormat),
                                      QLocale().toString(FStamp.time(), QLocale::ShortFormat)));
            painter.setFont(font);
            painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Printed by ") + FUser);
            painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("%1/%2").arg(pagenr).arg(count));
            painter.restore();
        }
        area.setTop(header.bottom() + pad);
        area.setBottom(footer.top() - pad);
    }

    // While no count is known, a second printer first runs over the same range and its highest
    // page number becomes the total. If the scratch file cannot be opened, the real print still
    // goes ahead.
    int printRange(QsciScintillaBase *qsb, int from = -1, int to = -1) override
    {
        if (FPageCount == 0) {
            QTemporaryFile scratch;
            if (scratch.open()) {
                TEditorPrint counter(FTitle);
                counter.setOutputFormat(QPrinter::PdfFormat);
                counter.setOutputFileName(scratch.fileName());
                // Layout, magnification and wrap mode must equal those of the real job, since a
                // difference in one of them would move the page breaks and make the total wrong.
                counter.setPageLayout(pageLayout());
                counter.setMagnification(magnification());
                counter.setWrapMode(wrapMode());
                counter.FPageCount = -1;
                // Naming the base class keeps the counter from starting a counting pass of its
                // own; formatPage is still reached as a virtual call and records the page numbers.
                counter.QsciPrinter::printRange(qsb, from, to);
                FPageCount = counter.FLastPage;
            }
        }
        return QsciPrinter::printRange(qsb, from, to);
    }

    int PageCount() const { return FPageCount; }

private:
    QString FTitle;
    QString FUser;
    QDateTime FStamp;
    int FPageCount = 0;
    int FLastPage = 0;
};

// A table loses its rows but keeps its columns and their headings. A label is emptied only if its
// object name starts with lbl; other labels keep their text. Types without a branch here, such as
// a combo box, keep their contents.
void SystemUtilsClearWidget(QWidget *widget)
{
    if (auto *list = qobject_cast<QListWidget *>(widget)) {
        list->clear();
    } else if (auto *tree = qobject_cast<QTreeWidget *>(widget)) {
        tree->clear();
    } else if (auto *table = qobject_cast<QTableWidget *>(widget)) {
        table->setRowCount(0);
    } else if (auto *editor = qobject_cast<QsciScintilla *>(widget)) {
        editor->clear();
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->clear();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        plain->clear();
    } else if (auto *text = qobject_cast<QTextEdit *>(widget)) {
        text->clear();
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->objectName().startsWith(QLatin1String("lbl"))) {
            label->clear();
        }
    }
}

// Works on the children and not on parent itself. A frame can therefore call ClearControls on
// itself from its own ClearFrame without being called again.
void SystemUtilsClearChildren(QWidget *parent)
{
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget == nullptr) {
            continue;
        }
        // A nested frame that clears itself keeps its own rules.
        if (auto *frame = dynamic_cast<IClearableFrame *>(widget)) {
            frame->ClearFrame();
            continue;
        }
        SystemUtilsClearWidget(widget);
        // The parts of a composite control (a spin box's edit, a combo's list) are its own.
        if (qobject_cast<QAbstractScrollArea *>(widget) == nullptr &&
            qobject_cast<QLineEdit *>(widget) == nullptr &&
            qobject_cast<QAbstractSpinBox *>(widget) == nullptr &&
            qobject_cast<QComboBox *>(widget) == nullptr) {
            SystemUtilsClearChildren(widget);
        }
    }
}

bool SystemUtilsIsDrivePath(const QString &s)
{
    return s.size() >= 3 && s[1] == u':' && (s[2] == u'\\' || s[2] == u'/');
}

// A leading double slash names a server, so such a path does not count as local.
bool SystemUtilsIsLocalPath(const QString &s)
{
    return SystemUtilsIsDrivePath(s) || (s.startsWith(u'/') && !s.startsWith(QLatin1String("//")));
}

// "%" followed by two hexadecimal digits is the byte of that code; bytes form UTF-8 text.
QString SystemUtilsPercentDecode(const QString &s)
{
    if (!s.contains(u'%')) {
        return s;
    }
    // The bytes are collected first and decoded together, because one character may span several
    // escapes: %C3%A4 is the two bytes of a single letter.
    QByteArray bytes;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'%') {
            bytes += QString(s[i]).toUtf8();
            continue;
        }
        bool ok = false;
        const uint code = s.mid(i + 1, 2).toUInt(&ok, 16);
        // toUInt alone would accept too much, such as a single digit at the end of the text or the
        // sign in %+5. The length test stands before the isxdigit calls, so the indexing stays
        // inside the string.
        if (!ok || i + 2 >= s.size() || !isxdigit(s[i + 1].toLatin1()) ||
            !isxdigit(s[i + 2].toLatin1())) {
            throw EConvertError(QStringLiteral("'%1' is not a valid escape in \"%2\"")
                                    .arg(s.mid(i, 3), s)
                                    .toStdString());
        }
        bytes += char(code);
        // Skips the two digits; the loop itself steps over the percent sign.
        i += 2;
    }
    return QString::fromUtf8(bytes);
}

QString SystemUtilsParentFolder(const QString &path)
{
    // Drop one trailing "\" and take the folder part with its trailing "\".
    QString p = path;
    if (p.endsWith(u'\\')) {
        p.chop(1);
    }
    const qsizetype slash = p.lastIndexOf(u'\\');
    return slash < 0 ? QString() : p.left(slash + 1);
}

} // namespace

QString GetSpecialFolder(QStandardPaths::StandardLocation Folder)
{
    return QStandardPaths::writableLocation(Folder);
}

QString GetMyDocumentsFolder()
{
    return GetSpecialFolder(QStandardPaths::DocumentsLocation);
}

QString GetDownloadsFolder()
{
    return GetSpecialFolder(QStandardPaths::DownloadLocation);
}

QString GetTempFolder()
{
    QString folder = QDir::tempPath();
    // Callers append a file name directly, so the result must end with a slash; a temporary folder
    // that is the root already does.
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    return folder;
}

// The file is really created, which reserves the name, and it stays on disk because automatic
// removal is off, so the caller has to delete it. Ext must bring its own dot; an empty one gives
// .tmp. An empty result means that the file could not be created.
QString CreateTempFileName(const QString &Ext)
{
    QTemporaryFile file(GetTempFolder() + QStringLiteral("BreXXXXXX") +
                        (Ext.isEmpty() ? QStringLiteral(".tmp") : Ext));
    file.setAutoRemove(false);
    if (!file.open()) {
        return QString();
    }
    return file.fileName();
}

// The account of the real user ID comes first, and the USER variable is the fallback when the
// account has no entry. Both are cut to 511 characters.
QString GetWindowsUserName()
{
    if (const passwd *pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) {
        return QString::fromLocal8Bit(pw->pw_name).left(511);
    }
    return qEnvironmentVariable("USER").left(511);
}

void GetFontNames(QStringList &Strings)
{
    Strings += QFontDatabase::families();
}

// Matches without regard to case and returns the font database's own spelling, so "courier new"
// can come back as "Courier New". An empty or unknown name falls back to the system font of the
// wanted Kind.
QString InstalledFontFamily(const QString &Name, TFontKind Kind)
{
    const QString trimmed = Name.trimmed();
    if (!trimmed.isEmpty()) {
        for (const QString &family : QFontDatabase::families()) {
            if (family.compare(trimmed, Qt::CaseInsensitive) == 0) {
                return family;
            }
        }
    }
    const QFont font = QFontDatabase::systemFont(Kind == fkFixedWidth ? QFontDatabase::FixedFont
                                                                      : QFontDatabase::GeneralFont);
    // The desktop names its font by the family fontconfig chose; that one is installed.
    return QFontInfo(font).family();
}

// The bare Latin-1 bytes go out without a length prefix or a terminator, so a reader has to learn
// the length in another way.
void WriteStringToStream(QIODevice &Stream, const QString &S)
{
    Stream.write(S.toLatin1());
}

// Folder is both the starting point and the result. If the user cancels, it stays unchanged and
// the result is false.
bool SelectFolder(QWidget *Owner, const QString &Title, QString &Folder)
{
    const QString start = QFileInfo(Folder).isDir() ? Folder : QString();
    const QString chosen = QFileDialog::getExistingDirectory(Owner, Title, start);
    if (chosen.isEmpty()) {
        return false;
    }
    Folder = chosen;
    return true;
}

// Handler and desktop both go through run, so the fallback treats them alike. An opennew that
// returns 0, 8 or seErrNoAssociation is tried once more as open, and the second result counts;
// other verbs get one attempt.
int ShellExecuteFile(const QString &FileName, const QString &Verb)
{
    const TShellOpenHandler &handler = SystemUtilsShellHandler();
    const auto run = [&](const QString &verb) {
        return handler ? handler(FileName, verb) : SystemUtilsDesktopOpen(FileName, verb);
    };
    const int result = run(Verb);
    if (Verb.compare(QLatin1String("opennew"), Qt::CaseInsensitive) == 0 &&
        (result == 0 || result == 8 || result == seErrNoAssociation)) {
        return run(QStringLiteral("open"));
    }
    return result;
}

// Passing an empty function brings back opening through the desktop.
void SetShellOpenHandler(TShellOpenHandler Handler)
{
    SystemUtilsShellHandler() = std::move(Handler);
}

qint64 DateTimeToFileTime(const QDateTime &LocalTime)
{
    // The wall-clock reading, counted as if it were UTC, from 1601-01-01 in 100 ns steps.
    const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime wall(LocalTime.date(), LocalTime.time(), Qt::UTC);
    // One millisecond is 10000 steps: midnight of 1601-01-02 lies 86,400,000 ms after the epoch
    // and gives 864,000,000,000. Both ends are marked as UTC, so no daylight change falls into the
    // difference.
    return epoch.msecsTo(wall) * 10000;
}

bool GetDaylightSavingPeriod(int Year, TDaylightSavingPeriod &Period)
{
    return GetDaylightSavingPeriod(QTimeZone::systemTimeZone(), Year, Period);
}

// Takes the first change into daylight time and the first change out of it within the UTC year. If
// one of them is missing or the bias is not negative, the result is false and Period stays
// untouched.
bool GetDaylightSavingPeriod(const QTimeZone &zone, int Year, TDaylightSavingPeriod &Period)
{
    if (!zone.isValid() || !zone.hasDaylightTime() || !zone.hasTransitions()) {
        return false;
    }
    const QDateTime from(QDate(Year, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(Year + 1, 1, 1), QTime(0, 0), Qt::UTC);
    const QTimeZone::OffsetDataList transitions = zone.transitions(from, to);
    QDateTime start;
    QDateTime end;
    int bias = 0;
    for (const QTimeZone::OffsetData &t : transitions) {
        // The wall clock just before the change, as the zone's rules state the change.
        const QDateTime before = t.atUtc.addMSecs(-1);
        // The offset in force before the change is the right one. A zone at UTC+1 that changes at
        // 01:00 UTC in spring gives 02:00; in autumn, coming from UTC+2, the same UTC hour gives
        // 03:00.
        const int offsetBefore = zone.offsetFromUtc(before);
        const QDateTime localWall = t.atUtc.toUTC().addSecs(offsetBefore);
        if (t.daylightTimeOffset > 0 && !start.isValid()) {
            start = localWall;
            // Seconds become minutes with the sign turned: a daylight offset of 3600 gives a bias
            // of -60.
            bias = -t.daylightTimeOffset / 60;
        } else if (t.daylightTimeOffset == 0 && !end.isValid()) {
            end = localWall; // in the southern hemisphere daylight time ends first
        }
    }
    if (!start.isValid() || !end.isValid() || bias >= 0) {
        return false;
    }
    Period.Bias = bias;
    // The two values are marked as UTC but hold the local reading, which is what
    // DateTimeToFileTime counts.
    Period.Start = DateTimeToFileTime(start);
    Period.End = DateTimeToFileTime(end);
    return true;
}

// Version data is available for the running program alone; other files get 0.0.0.0. Canonical
// paths are compared so that a symbolic link to the program matches too. A missing file has an
// empty canonical path, hence the test on self, which stops two empty paths from matching.
QString GetFileVersionInfoValue(const QString &FileName, const QString &Key)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (!self.isEmpty() && QFileInfo(FileName).canonicalFilePath() == self) {
        return GetProgramVersionInfo(Key);
    }
    return QStringLiteral("0.0.0.0");
}

QString GetProgramVersionInfo(const QString &Key)
{
    if (Key == QLatin1String("FileVersion") || Key == QLatin1String("ProductVersion")) {
        return QStringLiteral("%1.%2.%3.%4")
            .arg(BRENVO_VERSION_MAJOR)
            .arg(BRENVO_VERSION_MINOR)
            .arg(BRENVO_VERSION_PATCH)
            .arg(BRENVO_VERSION_BUILD);
    }
    if (Key == QLatin1String("LegalCopyright")) {
        return QString::fromUtf8(SystemUtilsCopyright);
    }
    if (Key == QLatin1String("ProductName")) {
        return QStringLiteral("Brenvo");
    }
    // An unknown key gets the same answer as a foreign file, even if it does not ask for a
    // version.
    return QStringLiteral("0.0.0.0");
}

// Channels are padded to two digits: red 10, green 0 and blue 255 give #0A00FF. Alpha is dropped.
QString ColorToHtml(const QColor &Color)
{
    return QStringLiteral("#%1%2%3")
        .arg(Color.red(), 2, 16, QChar(u'0'))
        .arg(Color.green(), 2, 16, QChar(u'0'))
        .arg(Color.blue(), 2, 16, QChar(u'0'))
        .toUpper();
}

// The weights add up to 100, so the result stays within 0..255. Halves go to the even neighbour:
// red 5 alone sums to 150 and gives 2, and a sum of 250 gives 2 as well.
int ColorLuminance(const QColor &Color)
{
    const int sum = 30 * Color.red() + 59 * Color.green() + 11 * Color.blue();
    int result = sum / 100;
    const int rest = sum % 100;
    if (rest > 50 || (rest == 50 && result % 2 == 1)) {
        ++result;
    }
    return result;
}

// Moves each channel by Percent of its distance to 255: 200 at 20 percent gains 11 and becomes
// 211. A Percent of 100 gives white; alpha is kept.
QColor LightenColor(const QColor &Color, int Percent)
{
    const auto up = [Percent](int c) { return SystemUtilsChannel(c, (255 - c) * Percent / 100.0); };
    return QColor(up(Color.red()), up(Color.green()), up(Color.blue()), Color.alpha());
}

// Takes Percent of the channel's own value away: 200 at 20 percent becomes 160. The amount removed
// is what gets rounded, so 5 at 50 percent loses 3 and becomes 2.
QColor DarkenColor(const QColor &Color, int Percent)
{
    const auto down = [Percent](int c) {
        return qBound(0, c - int(std::round(c * Percent / 100.0)), 255);
    };
    return QColor(down(Color.red()), down(Color.green()), down(Color.blue()), Color.alpha());
}

// Submenus are rebuilt recursively with their title and object name, while plain actions are
// shared by both menus. Target does not take ownership of a shared action: it disappears from
// Target when its owner deletes it.
void AppendPopupMenuItems(QMenu *Target, QMenu *Source)
{
    if (Target == nullptr || Source == nullptr) {
        return;
    }
    for (QAction *action : Source->actions()) {
        if (action->isSeparator()) {
            Target->addSeparator();
        } else if (QMenu *sub = action->menu()) {
            QMenu *copy = Target->addMenu(sub->title());
            copy->setObjectName(sub->objectName());
            AppendPopupMenuItems(copy, sub);
        } else {
            // The same action: caption, state, shortcut and handler come with it.
            Target->addAction(action);
        }
    }
}

void ClearControls(QWidget *Frame)
{
    if (Frame != nullptr) {
        SystemUtilsClearChildren(Frame);
    }
}

std::unique_ptr<QsciPrinter> CreateEditorPrint(QsciScintilla *Editor, const QString &Title)
{
    // The printed page shows the line-number margin exactly when it is visible in the editor.
    Q_UNUSED(Editor);
    return std::make_unique<TEditorPrint>(Title);
}

// Script links give an empty string, a link with a single leading slash is resolved against a web
// address, and links that are already complete come back as they are. The rest is joined to the
// folder of CurrentURL, with backslashes as the common separator. That last branch alone decodes
// percent escapes, so a malformed escape there throws EConvertError.
QString ResolveHelpLink(const QString &CurrentURL, const QString &Link)
{
    QString result;
    const QString trimmed = Link.trimmed();
    if (trimmed.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive)) {
        // A script link leads nowhere the window can open.
        return QString();
    }
    const QString current = CurrentURL.trimmed();
    const bool webBase = current.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                         current.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (trimmed.startsWith(u'/') && !trimmed.startsWith(QLatin1String("//")) && webBase) {
        // Rooted at the server of a web address.
        const QUrl base(current);
        // On a page at /docs/a.htm the link /img/b.htm keeps the scheme and server and replaces
        // the whole path with /img/b.htm.
        result = base.resolved(QUrl(trimmed)).toString();
    } else if (Link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
               Link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
               Link.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ||
               Link.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) ||
               (trimmed.startsWith(u'/') && !trimmed.startsWith(QLatin1String("//"))) ||
               SystemUtilsIsDrivePath(Link)) {
        result = Link;
    } else {
        QString base = QString(CurrentURL).replace(u'/', u'\\').trimmed();
        QString link = QString(Link).replace(u'/', u'\\').trimmed();
        qsizetype cut = base.indexOf(u'#');
        if (cut < 0) {
            cut = base.indexOf(u'?');
        }
        if (cut >= 0) {
            base = base.left(cut);
        }
        if (!link.startsWith(u'#') &&
            (base.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
             base.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))) {
            // Cuts off the page name and keeps the backslash: C:\Help\a\page.htm becomes
            // C:\Help\a\.
            base = base.left(base.lastIndexOf(u'\\') + 1);
        }
        if (link.startsWith(QLatin1String(".\\"))) {
            link.remove(0, 2);
        }
        while (link.startsWith(QLatin1String("..\\"))) {
            link.remove(0, 3);
            base = SystemUtilsParentFolder(base);
        }
        if (!base.endsWith(u'\\')) {
            base += u'\\';
        }
        if (link.startsWith(u'\\')) {
            link.remove(0, 1);
        }
        // If neither address names an .htm page, the last part of base counts as the page and is
        // removed: /help/a/b with the link c gives /help/a/c.
        if (!CurrentURL.contains(QLatin1String(".HTM"), Qt::CaseInsensitive) &&
            !Link.contains(QLatin1String(".HTM"), Qt::CaseInsensitive)) {
            base = SystemUtilsParentFolder(base);
        }
        const qsizetype named = link.indexOf(QLatin1String("&URLNAME="), 0, Qt::CaseInsensitive);
        // The 9 is the length of &URLNAME=. The text behind it is a target of its own and replaces
        // base and link together.
        result = named >= 0 ? link.mid(named + 9) : base + link;
        // Addresses need their "/" back, also the one named by URLNAME.
        if (CurrentURL.contains(u'/') || Link.contains(u'/')) {
            result.replace(u'\\', u'/');
        }
        // Decoding comes last, so an escaped backslash or # is not taken for a separator in the
        // steps above.
        result = SystemUtilsPercentDecode(result);
    }
    // A local file has no query part.
    if (SystemUtilsIsLocalPath(result)) {
        // C:\h\a.htm?x becomes C:\h\a.htm; web and file: addresses keep their query.
        const qsizetype query = result.indexOf(u'?');
        if (query >= 0) {
            result = result.left(query);
        }
    }
    return result;
}

QString RemoveCommonPathPrefix(const QString &BasePath, const QString &Path)
{
    const QString base = BasePath.toUpper().replace(u'/', u'\\').trimmed();
    const QString path = Path.toUpper().replace(u'/', u'\\').trimmed();
    qsizetype position = 1;
    for (qsizetype i = 1; i <= base.size(); ++i) {
        if (base[i - 1] == u'\\' && base.left(i) == path.left(i)) {
            position = i;
        }
    }
    return Path.mid(position);
}

bool RestartRegistrationAvailable()
{
#if QT_CONFIG(sessionmanager)
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
#else
    return false;
#endif
}

// Without session support or a GUI application nothing is registered, and
// IsApplicationRestartRegistered goes on saying false.
void RegisterApplicationRestart()
{
    if (!RestartRegistrationAvailable()) {
        return;
    }
    SystemUtilsHookSession();
    SystemUtilsRestartState().Registered = true;
}

void UnregisterApplicationRestart()
{
    // The session callbacks stay connected; with the flag cleared, the next saveStateRequest
    // answers RestartNever.
    SystemUtilsRestartState().Registered = false;
}

bool IsApplicationRestartRegistered()
{
    return SystemUtilsRestartState().Registered;
}

// The query is stored even if there is no application object yet; a later call of this function or
// of RegisterApplicationRestart then makes the connection. An empty function means that the
// session may end without a question.
void SetSessionEndQuery(std::function<bool()> CanEndSession)
{
    SystemUtilsRestartState().CanEndSession = std::move(CanEndSession);
    if (RestartRegistrationAvailable()) {
        SystemUtilsHookSession();
    }
}

// Editor must not be null. An empty selection is answered before the text is requested.
QString EditorSelectedText(const QsciScintilla *Editor)
{
    if (Editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY) != 0) {
        return QString();
    }
    // Asked without a buffer, Scintilla gives the room the text needs; the buffer is one longer
    // and zeroed, so its end is found within it whichever way the count is taken.
    const long size = Editor->SendScintilla(QsciScintillaBase::SCI_GETSELTEXT, 0UL, static_cast<void *>(nullptr));
    if (size <= 0) {
        return QString();
    }
    QByteArray bytes(qsizetype(size) + 1, '\0');
    Editor->SendScintilla(QsciScintillaBase::SCI_GETSELTEXT, 0UL, static_cast<void *>(bytes.data()));
    bytes.truncate(qsizetype(qstrnlen(bytes.constData(), uint(bytes.size()))));
    // Scintilla hands over bytes in the document's own encoding, so the decoding has to follow the
    // editor's UTF-8 setting.
    return Editor->isUtf8() ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}
