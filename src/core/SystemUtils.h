#pragma once

#include <QColor>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class QTimeZone;
class QMenu;
class QWidget;
class QsciScintilla;
class QsciPrinter;

// Folders and files.
QString GetSpecialFolder(QStandardPaths::StandardLocation Folder); // empty on failure
QString GetMyDocumentsFolder();
QString GetDownloadsFolder();
QString GetTempFolder(); // with a trailing separator
// A new, empty, unique file in the temporary folder whose name begins with "Bre"; with Ext
// (".html") the name ends in Ext. The file exists (readable by the user only) when the name is
// returned, so nobody can slip another file in under that name; the caller overwrites it.
QString CreateTempFileName(const QString &Ext);
QString GetWindowsUserName(); // the login name of the current user; empty on failure
void GetFontNames(QStringList &Strings);
// The installed font family of that name, spelt as the font list spells it; a name that is not
// installed (another platform's default, such as "Consolas" or "Segoe UI", or an empty one) gives
// the desktop's font of the same kind: its fixed-width font, or its general one.
enum TFontKind { fkGeneral, fkFixedWidth };
QString InstalledFontFamily(const QString &Name, TFontKind Kind);
// S as single-byte ISO-8859-1 text; a character above 255 becomes "?".
void WriteStringToStream(QIODevice &Stream, const QString &S);
bool SelectFolder(QWidget *Owner, const QString &Title, QString &Folder);

// Shell. Results above 32 mean success, as the shell's codes do.
constexpr int seErrFileNotFound = 2;
constexpr int seErrNoAssociation = 31;
constexpr int seSuccess = 42;
// Opens a file or address with the desktop's handler ("open" and "opennew"; "opennew" falls
// back to "open" when it fails). Other verbs are not offered by the desktop.
int ShellExecuteFile(const QString &FileName, const QString &Verb);
// The desktop call behind ShellExecuteFile; tests replace it. Returns a shell result code.
using TShellOpenHandler = std::function<int(const QString &FileName, const QString &Verb)>;
void SetShellOpenHandler(TShellOpenHandler Handler);

// Dates: the daylight saving period of the local time zone in Year.
struct TDaylightSavingPeriod {
    qint32 Bias = 0;  // minutes, negative
    qint64 Start = 0; // local wall-clock time of the change, as a file time (100 ns since 1601)
    qint64 End = 0;
};
bool GetDaylightSavingPeriod(int Year, TDaylightSavingPeriod &Period);
bool GetDaylightSavingPeriod(const QTimeZone &Zone, int Year, TDaylightSavingPeriod &Period);
qint64 DateTimeToFileTime(const QDateTime &LocalTime);

// Version information of the program comes from build-time constants; other files have none.
QString GetFileVersionInfoValue(const QString &FileName, const QString &Key);
QString GetProgramVersionInfo(const QString &Key);

// Colours.
QString ColorToHtml(const QColor &Color);
int ColorLuminance(const QColor &Color);
QColor LightenColor(const QColor &Color, int Percent);
QColor DarkenColor(const QColor &Color, int Percent);

// Controls.
void AppendPopupMenuItems(QMenu *Target, QMenu *Source);
// A frame that empties itself when a parent frame is cleared (a nested sub-browser clears its
// own controls, a grid frame frees its dataset).
class IClearableFrame
{
public:
    virtual ~IClearableFrame() = default;
    virtual void ClearFrame() = 0;
};
void ClearControls(QWidget *Frame);
// A print job for a code editor, owned by the caller: title and page numbers in a boxed,
// shaded header, the print date below, the user's name and page numbers in the footer.
std::unique_ptr<QsciPrinter> CreateEditorPrint(QsciScintilla *Editor, const QString &Title);
// The editor's selected text, every selection of it (a rectangular one line by line). Use it instead
// of QsciScintilla::selectedText, which sizes its buffer by the main selection alone and reads past
// it when a rectangular or multiple selection holds more.
QString EditorSelectedText(const QsciScintilla *Editor);

// Documentation links.
QString ResolveHelpLink(const QString &CurrentURL, const QString &Link); // may throw EConvertError
QString RemoveCommonPathPrefix(const QString &BasePath, const QString &Path);

// Restart after the desktop session ends. Where the desktop offers no session management,
// registration does nothing.
bool RestartRegistrationAvailable();
void RegisterApplicationRestart();
void UnregisterApplicationRestart();
bool IsApplicationRestartRegistered();
// Asked when the desktop session ends; false refuses the end of the session (the main window's
// close query).
void SetSessionEndQuery(std::function<bool()> CanEndSession);
