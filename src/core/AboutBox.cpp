#include "core/AboutBox.h"

#include "core/BuildInfo.h"
#include "core/DialogManager.h"
#include "core/Seams.h"
#include "core/SystemUtils.h"
#include "platform/LibraryVersions.h"

#include <Qsci/qsciglobal.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const char *const LinkProperty = "brenvoLink";

QColor AboutLinkColor()
{
    return QColor(0x00, 0x66, 0xcc); // the desktop's "hot light"
}

QLabel *AboutLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Opens the link of a link label with the desktop; an empty address does nothing, and an
// address the desktop cannot open says so.
void AboutOpenLink(QLabel *label)
{
    const QString address = label->toolTip();
    if (address.isEmpty()) {
        return;
    }
    if (ShellExecuteFile(address, QStringLiteral("open")) != seSuccess) {
        DialogManager()->ShowError(label->window(),
                                   QObject::tr("Cannot open \"%1\": the desktop has no program "
                                               "for it.")
                                       .arg(address));
    }
}

// Looks and acts as a link: underlined, coloured, with the hand cursor.
void AboutStyleLink(QLabel *Label, bool Link)
{
    Label->setProperty(LinkProperty, Link);
    QFont font = Label->font();
    font.setUnderline(Link);
    Label->setFont(font);
    QPalette palette = Label->palette();
    palette.setColor(QPalette::WindowText,
                     Link ? AboutLinkColor()
                          : QApplication::palette(Label).color(QPalette::WindowText));
    Label->setPalette(palette);
    if (Link) {
        Label->setCursor(Qt::PointingHandCursor);
    } else {
        Label->unsetCursor();
    }
}

QBoxLayout *AboutBottomLayout(QWidget *bottom)
{
    if (auto *layout = qobject_cast<QBoxLayout *>(bottom->layout())) {
        return layout;
    }
    auto *layout = new QHBoxLayout(bottom);
    layout->setContentsMargins(8, 6, 8, 6);
    return layout;
}

bool AboutIsLinkClick(QObject *watched, QEvent *event, QLabel *&label)
{
    label = qobject_cast<QLabel *>(watched);
    if (!label || !label->property(LinkProperty).toBool() ||
        event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
}

class TAboutBox : public TAboutBoxSeam
{
public:
    void ShowAboutBox(QWidget *owner) override
    {
        TfrmAbout dialog(owner);
        TDialogManager::ExecModal(&dialog);
    }
};

[[maybe_unused]] const bool AboutBoxRegistered = [] {
    RegisterAboutBox();
    return true;
}();

} // namespace

void MakeLinkLabel(QLabel *Label, const QString &Address)
{
    Label->setToolTip(Address);
    // A label with nowhere to go is plain text: nothing may look clickable and do nothing.
    AboutStyleLink(Label, !Address.isEmpty());
}

bool IsLinkLabel(const QLabel *Label)
{
    return Label->property(LinkProperty).toBool();
}

QString ReleaseNotesFileName()
{
    return QApplication::applicationDirPath() + QStringLiteral("/releasenotes.txt");
}

void RegisterAboutBox()
{
    TSeam<TAboutBoxSeam>::SetFactory([] { return std::make_unique<TAboutBox>(); });
}

// ---------------------------------------------------------------------------------------------

TfrmAbout::TfrmAbout(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About Brenvo"));
    auto *layout = new QGridLayout(pnlMain);
    Image1 = AboutLabel(pnlMain, "Image1", {});
    Image1->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    Label1 = AboutLabel(pnlMain, "Label1", tr("Brenvo for Oracle"));
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    Label1->setFont(big);
    QPalette title = Label1->palette();
    title.setColor(QPalette::WindowText, AboutLinkColor());
    Label1->setPalette(title);
    auto *line = new QFrame(pnlMain);
    line->setFrameShape(QFrame::HLine);
    Label3 = AboutLabel(pnlMain, "Label3",
                        tr("A development environment for Oracle databases, with an embedded "
                           "Oracle-compatible engine."));
    Label3->setWordWrap(true);
    lblVersion = AboutLabel(pnlMain, "lblVersion",
                            VersionLine(GetProgramVersionInfo(QStringLiteral("FileVersion")),
                                        BRENVO_RELEASE_BUILD != 0));
    lblWebSite = AboutLabel(pnlMain, "lblWebSite", tr("Web site"));
    MakeLinkLabel(lblWebSite, QStringLiteral(BRENVO_WEBSITE_URL));
    auto *support = AboutLabel(pnlMain, "lblSupport", tr("Support via e-mail:"));
    const QString mail = QStringLiteral(BRENVO_SUPPORT_EMAIL);
    Label8 = AboutLabel(pnlMain, "Label8", mail.isEmpty() ? tr("(none)") : mail);
    MakeLinkLabel(Label8, mail.isEmpty() ? QString() : QStringLiteral("mailto:") + mail);
    lblPrivacyStatement = AboutLabel(pnlMain, "lblPrivacyStatement", tr("Privacy statement"));
    MakeLinkLabel(lblPrivacyStatement, QStringLiteral(BRENVO_PRIVACY_URL));
    Label5 = AboutLabel(pnlMain, "Label5", tr("License"));
    MakeLinkLabel(Label5, QStringLiteral(BRENVO_LICENSE_URL));
    lblCopyright = AboutLabel(pnlMain, "lblCopyright",
                              GetProgramVersionInfo(QStringLiteral("LegalCopyright")));
    layout->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(Label1, 0, 1, 1, 2);
    layout->addWidget(line, 1, 1, 1, 2);
    layout->addWidget(Label3, 2, 1, 1, 2);
    layout->addWidget(lblVersion, 3, 1, 1, 2);
    layout->addWidget(lblWebSite, 4, 1, 1, 2);
    layout->addWidget(support, 5, 1);
    layout->addWidget(Label8, 5, 2);
    layout->addWidget(lblPrivacyStatement, 6, 1, 1, 2);
    layout->addWidget(Label5, 7, 1, 1, 2);
    layout->addWidget(lblCopyright, 8, 1, 1, 2);
    layout->setColumnStretch(2, 1);

    // The addresses are settings of the build; a link without one is left out.
    for (QLabel *label : {lblWebSite, lblPrivacyStatement, Label5}) {
        label->setVisible(IsLinkLabel(label));
    }

    lblCredits = AboutLabel(pnlBottom, "lblCredits", tr("Credits"));
    AboutStyleLink(lblCredits, true);
    AboutBottomLayout(pnlBottom)->insertWidget(0, lblCredits);
    for (QLabel *label : {lblWebSite, Label8, lblPrivacyStatement, Label5, lblCredits}) {
        label->installEventFilter(this);
    }
}

QString TfrmAbout::VersionLine(const QString &FileVersion, bool ReleaseBuild)
{
    QString text = QStringLiteral("Version ") + FileVersion;
    if (!ReleaseBuild) {
        text += QStringLiteral(" (test build)");
    }
    return text;
}

void TfrmAbout::lblCreditsClick()
{
    TfrmAboutCredits credits(this);
    TDialogManager::ExecModal(&credits);
}

bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    QLabel *label = nullptr;
    if (AboutIsLinkClick(watched, event, label)) {
        if (label == lblCredits) {
            lblCreditsClick();
        } else {
            AboutOpenLink(label);
        }
        return true;
    }
    return TfrmBasicOkCancelDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

QStringList TfrmAboutCredits::LibraryLines()
{
    return {
        QStringLiteral("Qt %1, LGPL-3.0").arg(QString::fromLatin1(qVersion())),
        QStringLiteral("QScintilla %1, GPL-3.0").arg(QStringLiteral(QSCINTILLA_VERSION_STR)),
        QStringLiteral("SQLite %1, public domain").arg(SQLiteRuntimeVersion()),
        QStringLiteral("libsodium %1, ISC licence").arg(SodiumRuntimeVersion()),
        QStringLiteral("QtKeychain %1, BSD-3-Clause").arg(QStringLiteral(BRENVO_QTKEYCHAIN_VERSION)),
    };
}

QString TfrmAboutCredits::CompilerLine()
{
#if defined(__clang__)
    const QString compiler = QStringLiteral("Clang %1.%2.%3")
                                 .arg(__clang_major__)
                                 .arg(__clang_minor__)
                                 .arg(__clang_patchlevel__);
#elif defined(__GNUC__)
    const QString compiler =
        QStringLiteral("GCC %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__);
#else
    const QString compiler = QStringLiteral("unknown compiler");
#endif
    return QStringLiteral("Compiler version: %1, Qt %2").arg(compiler, QStringLiteral(QT_VERSION_STR));
}

TfrmAboutCredits::TfrmAboutCredits(QWidget *owner) : TfrmBasicDialog(owner)
{
    setObjectName(QStringLiteral("frmAboutCredits"));
    setWindowTitle(tr("Credits"));
    auto *layout = new QVBoxLayout(pnlMain);
    lblHeading = AboutLabel(pnlMain, "lblHeading", tr("Brenvo is built with these libraries:"));
    layout->addWidget(lblHeading);
    static const char *const Addresses[] = {
        "https://www.qt.io/", "https://riverbankcomputing.com/software/qscintilla/",
        "https://www.sqlite.org/", "https://libsodium.org/",
        "https://github.com/frankosterfeld/qtkeychain"};
    const QStringList lines = LibraryLines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto *label = new QLabel(lines[i], pnlMain);
        label->setObjectName(QStringLiteral("lblLibrary%1").arg(i + 1));
        MakeLinkLabel(label, QString::fromLatin1(Addresses[i]));
        label->installEventFilter(this);
        label->setContextMenuPolicy(Qt::DefaultContextMenu);
        Libraries.append(label);
        layout->addWidget(label);
    }
    lblIcons = AboutLabel(pnlMain, "lblIcons", tr("The icons are Brenvo's own."));
    layout->addWidget(lblIcons);
    lblCompilerVersion = AboutLabel(pnlMain, "lblCompilerVersion", CompilerLine());
    layout->addWidget(lblCompilerVersion);

    pmuCredits = new QMenu(this);
    pmuCredits->setObjectName(QStringLiteral("pmuCredits"));
    mimOpenWebsite = pmuCredits->addAction(tr("Open website ..."));
    mimOpenWebsite->setObjectName(QStringLiteral("mimOpenWebsite"));
    mimCopyURL = pmuCredits->addAction(tr("Copy URL to clipboard"));
    mimCopyURL->setObjectName(QStringLiteral("mimCopyURL"));
    connect(mimOpenWebsite, &QAction::triggered, this, [this] {
        if (FPopupLabel) {
            AboutOpenLink(FPopupLabel);
        }
    });
    connect(mimCopyURL, &QAction::triggered, this, [this] {
        if (FPopupLabel && !FPopupLabel->toolTip().isEmpty()) {
            QApplication::clipboard()->setText(FPopupLabel->toolTip());
        }
    });
    auto *close = new QPushButton(tr("Close"), pnlBottom);
    close->setObjectName(QStringLiteral("btnClose"));
    AboutBottomLayout(pnlBottom)->addStretch(1);
    AboutBottomLayout(pnlBottom)->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfrmAboutCredits::eventFilter(QObject *watched, QEvent *event)
{
    QLabel *label = nullptr;
    if (AboutIsLinkClick(watched, event, label)) {
        AboutOpenLink(label);
        return true;
    }
    if (event->type() == QEvent::ContextMenu && (label = qobject_cast<QLabel *>(watched))) {
        // The popup acts on the label it was opened on.
        FPopupLabel = label;
        pmuCredits->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return TfrmBasicDialog::eventFilter(watched, event);
}

void TfrmAboutCredits::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TfrmBasicDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

TfrmReleaseNotes::TfrmReleaseNotes(const QString &FileName, QWidget *owner)
    : TfrmBasicDialog(owner)
{
    setObjectName(QStringLiteral("frmReleaseNotes"));
    setWindowTitle(tr("Release notes"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(pnlMain);
    memNotes = new QPlainTextEdit(pnlMain);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    memNotes->setReadOnly(true);
    QFile file(FileName);
    if (file.open(QIODevice::ReadOnly)) {
        memNotes->setPlainText(QString::fromUtf8(file.readAll()));
    } else {
        memNotes->setPlainText(tr("Cannot read \"%1\": %2").arg(FileName, file.errorString()));
    }
    layout->addWidget(memNotes);
    auto *close = new QPushButton(tr("Close"), pnlBottom);
    close->setObjectName(QStringLiteral("btnClose"));
    AboutBottomLayout(pnlBottom)->addStretch(1);
    AboutBottomLayout(pnlBottom)->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}
