#pragma once

#include "core/BasicForms.h"

class QLabel;
class QMenu;
class QPlainTextEdit;

// A label that acts as a link: its address is its tool tip; a click opens it with the desktop
// and an address the desktop cannot open is reported. Without an address the label is plain
// text that does nothing.
void MakeLinkLabel(QLabel *Label, const QString &Address);
// The label looks and acts as a link.
bool IsLinkLabel(const QLabel *Label);

// "About Brenvo": name, version, copyright and the maker's links; "Credits" opens the list of
// libraries the program is built with.
class TfrmAbout : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *owner = nullptr);

    // "Version <version> (test build)", or without the suffix in a release build.
    static QString VersionLine(const QString &FileVersion, bool ReleaseBuild);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblWebSite = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *lblPrivacyStatement = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *lblCopyright = nullptr;
    QLabel *lblCredits = nullptr;

    void lblCreditsClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// "Credits": the third-party libraries with their licences and run-time versions, and the
// compiler the program was built with.
class TfrmAboutCredits : public TfrmBasicDialog
{
    Q_OBJECT
public:
    explicit TfrmAboutCredits(QWidget *owner = nullptr);

    // One line per library: name, licence and version ("Qt 6.4.2, LGPL-3.0").
    static QStringList LibraryLines();
    // "Compiler version: <compiler> <version>, Qt <version>".
    static QString CompilerLine();

    QLabel *lblHeading = nullptr;
    QList<QLabel *> Libraries; // objectName "lblLibrary<n>", the address in the tool tip
    QLabel *lblIcons = nullptr;
    QLabel *lblCompilerVersion = nullptr;
    QMenu *pmuCredits = nullptr;
    QAction *mimOpenWebsite = nullptr;
    QAction *mimCopyURL = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *FPopupLabel = nullptr;
};

// The release notes shipped beside the program, read-only.
class TfrmReleaseNotes : public TfrmBasicDialog
{
    Q_OBJECT
public:
    TfrmReleaseNotes(const QString &FileName, QWidget *owner = nullptr);

    QPlainTextEdit *memNotes = nullptr;
};

// releasenotes.txt in the program's folder.
QString ReleaseNotesFileName();

// Installs the About box in place of the message box of the null seam.
void RegisterAboutBox();
