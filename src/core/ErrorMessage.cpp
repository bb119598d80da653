#include "core/ErrorMessage.h"

#include "core/Application.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/Seams.h"
#include "core/UnbuiltActions.h"
#include "dac/OraError.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace
{
constexpr int ErrMsgSmallHeight = 82;
constexpr int ErrMsgLargeHeight = 248;
constexpr int ErrMsgBorder = 8;
constexpr int ErrMsgButtonWidth = 100;
constexpr int ErrMsgButtonHeight = 26;
constexpr int ErrMsgLabelHeight = 49;
constexpr int ErrMsgLabelTop = 2;
// Space between a message that fills its label and the buttons.
constexpr int ErrMsgLabelGap = 4;
// The message grows the dialog up to this height; longer texts are read in the details.
constexpr int ErrMsgMaxLabelHeight = 160;
// Lines of an Oracle error stack shown above the buttons.
constexpr int ErrMsgSummaryLines = 5;

const QString ErrMsgShowDetails = QStringLiteral("Show &Details >>");
const QString ErrMsgHideDetails = QStringLiteral("Hide &Details <<");

// The first word of a text without its colon, trimmed and in upper case.
QString ErrMsgCodeOfLine(const QString &text)
{
    QString code = text;
    const int blank = code.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        code.truncate(blank);
    }
    const int colon = code.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        code.truncate(colon);
    }
    return code.trimmed().toUpper();
}

QPointer<TfrmErrorMessage> &ErrMsgInstance()
{
    static QPointer<TfrmErrorMessage> instance;
    return instance;
}

QWidget *ErrMsgMainWindow(QWidget *fallback)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(w)) {
            return w;
        }
    }
    return fallback ? fallback->window() : nullptr;
}

// The documentation window as the lookup left it, made usable: over a dialog that still waits
// for its answer (the error came from inside one) a window takes no click, so it waits on top of
// that dialog until it is closed.
void ErrMsgShowHelp(QWidget *owner, const QString &code)
{
    auto lookup = TSeam<TOracleHelpLookupSeam>::Create();
    lookup->LookupErrorCode(ErrMsgMainWindow(owner), code);
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        return;
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != modal && w->objectName() == QLatin1String("frmOracleHelp") && w->isVisible() &&
            w->windowModality() == Qt::NonModal) {
            w->hide();
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
            w->raise();
            w->activateWindow();
        }
    }
}

void ErrMsgShow(QWidget *owner, const std::function<void(TfrmErrorMessage *)> &setError)
{
    auto &instance = ErrMsgInstance();
    const bool made = instance.isNull();
    if (made) {
        instance = new TfrmErrorMessage(owner);
    }
    QPointer<TfrmErrorMessage> form = instance;
    setError(form);
    TDialogManager::ExecModal(form);
    const QString help = form ? form->HelpCode() : QString();
    if (made && form) {
        delete form.data();
    }
    if (!help.isEmpty()) {
        // A lookup that fails has freed its window; its error is shown as any other.
        try {
            ErrMsgShowHelp(owner, help);
        } catch (const std::exception &e) {
            DisplayErrorMessage(owner, e);
        }
    }
}

} // namespace

TfrmErrorMessage::TfrmErrorMessage(QWidget *AOwner)
    : TfrmBasic(AOwner, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmErrorMessage"));
    setWindowTitle(QStringLiteral("Error"));

    mmoDetails = new QPlainTextEdit(this);
    mmoDetails->setObjectName(QStringLiteral("mmoDetails"));
    mmoDetails->setReadOnly(true);
    mmoDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnDetails = new QPushButton(ErrMsgShowDetails, this);
    btnDetails->setObjectName(QStringLiteral("btnDetails"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    for (auto *button : {btnOk, btnHelp, btnDetails}) {
        button->setFixedSize(ErrMsgButtonWidth, ErrMsgButtonHeight);
    }

    aclMain = new TActionList(this);
    aclMain->setObjectName(QStringLiteral("aclMain"));
    acClose = new QAction(QStringLiteral("&Close"), this);
    acClose->setObjectName(QStringLiteral("acClose"));
    acClose->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(acClose);
    aclMain->AddAction(acClose);
    // F1 is the Help button's key, as in every dialog with a Help button.
    auto *acHelp = new QAction(QStringLiteral("&Help"), this);
    acHelp->setObjectName(QStringLiteral("acHelp"));
    acHelp->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(acHelp);
    connect(acHelp, &QAction::triggered, this, [this] {
        if (btnHelp->isVisible()) {
            btnHelpClick();
        }
    });

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnDetails, &QPushButton::clicked, this, &TfrmErrorMessage::btnDetailsClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmErrorMessage::btnHelpClick);
    connect(acClose, &QAction::triggered, this, &TfrmErrorMessage::acCloseExecute);

    DisableUnbuiltActions(this);
    FormCreate();
    // The size is the dialog's own, whatever was saved before.
    resize(440, ErrMsgSmallHeight);
    setMinimumHeight(ErrMsgSmallHeight);
}

void TfrmErrorMessage::resizeEvent(QResizeEvent *event)
{
    TfrmBasic::resizeEvent(event);
    const int w = width();
    lblMessage->setGeometry(ErrMsgBorder, ErrMsgLabelTop, w - 2 * ErrMsgBorder,
                            std::max(ErrMsgLabelHeight, FTextHeight));
    const int buttonsTop = SmallHeight() - ErrMsgBorder - ErrMsgButtonHeight;
    btnOk->move(ErrMsgBorder, buttonsTop);
    btnHelp->move(ErrMsgBorder + ErrMsgButtonWidth + 6, buttonsTop);
    btnDetails->move(ErrMsgBorder + 2 * (ErrMsgButtonWidth + 6), buttonsTop);
    const int memoTop = SmallHeight();
    mmoDetails->setGeometry(ErrMsgBorder, memoTop, w - 2 * ErrMsgBorder,
                            std::max(0, height() - memoTop - ErrMsgBorder));
}

int TfrmErrorMessage::SmallHeight() const
{
    return std::max(ErrMsgSmallHeight, ErrMsgLabelTop + FTextHeight + ErrMsgLabelGap +
                                           ErrMsgButtonHeight + ErrMsgBorder);
}

QString TfrmErrorMessage::SummaryOf(const QString &message)
{
    // An Oracle error often says what is wrong only on a later line of its stack (ORA-06550
    // gives the position, the PLS line below it the cause): the first lines are shown.
    QStringList lines;
    const QStringList all = message.split(QLatin1Char('\n'));
    int used = 0;
    for (const QString &line : all) {
        ++used;
        QString text = line;
        if (text.endsWith(QLatin1Char('\r'))) {
            text.chop(1);
        }
        if (text.trimmed().isEmpty()) {
            continue;
        }
        lines.append(text);
        if (lines.size() == ErrMsgSummaryLines) {
            break;
        }
    }
    for (int i = used; i < all.size(); ++i) {
        if (!all.at(i).trimmed().isEmpty()) {
            lines.append(QStringLiteral("..."));
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void TfrmErrorMessage::FitMessage()
{
    const int w = width() - 2 * ErrMsgBorder;
    FTextHeight = std::clamp(lblMessage->heightForWidth(w), 0, ErrMsgMaxLabelHeight);
    setMinimumHeight(SmallHeight());
    SetDetailsOpen(FDetailsOpen);
}

void TfrmErrorMessage::SetException(const std::exception &E)
{
    SetErrorText(QString::fromUtf8(E.what()), IsOracleError(E));
    FException = &E;
}

void TfrmErrorMessage::SetErrorText(const QString &message, bool oracleError)
{
    FException = nullptr;
    FHelpCode.clear();
    FMessage = message;
    if (oracleError) {
        mmoDetails->setPlainText(message);
        lblMessage->setText(SummaryOf(message));
        btnHelp->setVisible(true);
    } else {
        lblMessage->setText(message);
        btnHelp->setVisible(false);
        mmoDetails->clear();
    }
    FitMessage();
}

void TfrmErrorMessage::SetDetailsOpen(bool open)
{
    FDetailsOpen = open;
    const int h = SmallHeight() + (open ? ErrMsgLargeHeight - ErrMsgSmallHeight : 0);
    resize(width(), h);
    btnDetails->setText(open ? ErrMsgHideDetails : ErrMsgShowDetails);
}

void TfrmErrorMessage::btnDetailsClick()
{
    SetDetailsOpen(!FDetailsOpen);
    GeneralConfig()->ErrorMessageDetails = FDetailsOpen;
}

QString TfrmErrorMessage::HelpCodeOf(const QString &message)
{
    QString code = ErrMsgCodeOfLine(message);
    if (code == QLatin1String("ORA-06550")) {
        const int lineFeed = message.indexOf(QLatin1Char('\n'));
        if (lineFeed >= 0) {
            const QString inner = ErrMsgCodeOfLine(message.mid(lineFeed + 1));
            bool number = false;
            inner.mid(4, 10).toInt(&number);
            if (inner.size() > 4 && inner.at(3) == QLatin1Char('-') && number) {
                code = inner;
            }
        }
    }
    return code;
}

void TfrmErrorMessage::btnHelpClick()
{
    FHelpCode = HelpCodeOf(FMessage);
    accept();
}

void TfrmErrorMessage::acCloseExecute()
{
    reject();
}

void TfrmErrorMessage::FormShow()
{
    TfrmBasic::FormShow();
    QWidget *main = ErrMsgMainWindow(parentWidget());
    const QScreen *screen =
        main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    const int left = main ? main->x() + main->width() / 2 - width() / 2 : x();
    const int top = screen ? screen->geometry().height() / 2 + 20 : y();
    move(left, top);
    if (GeneralConfig()->ErrorMessageDetails && !FDetailsOpen) {
        SetDetailsOpen(true);
    }
}

bool IsOracleError(const std::exception &E)
{
    return dynamic_cast<const EOraError *>(&E) != nullptr;
}

bool ShowOracleErrorDialog(QWidget *owner, const std::exception &E)
{
    if (!IsOracleError(E)) {
        return false;
    }
    ErrMsgShow(owner, [&E](TfrmErrorMessage *form) { form->SetException(E); });
    return true;
}

void ShowOracleErrorDialog(QWidget *owner, const QString &message)
{
    ErrMsgShow(owner, [&message](TfrmErrorMessage *form) { form->SetErrorText(message, true); });
}
