#include "core/ConfirmSQL.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace
{
constexpr int ConfirmSQLBorder = 8;
constexpr int ConfirmSQLPaneHeight = 115;
constexpr int ConfirmSQLLogoWidth = 32;

TConfirmSQLFrameFactory &ConfirmSQLFrameFactory()
{
    static TConfirmSQLFrameFactory factory;
    return factory;
}
} // namespace

void SetConfirmSQLFrameFactory(TConfirmSQLFrameFactory Factory)
{
    ConfirmSQLFrameFactory() = std::move(Factory);
}

TfrmConfirmSQL::TfrmConfirmSQL(QWidget *AOwner, const QString &Msg, const QStringList &SQL)
    : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmConfirmSQL"));
    setWindowTitle(QStringLiteral("Confirmation"));

    // The main panel holds the logo and the message; the statement pane sits below it.
    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    pnlContainer = new QWidget(pnlMain);
    pnlContainer->setObjectName(QStringLiteral("pnlContainer"));
    auto *containerLayout = new QHBoxLayout(pnlContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    imgLogo = new QLabel(pnlContainer);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setFixedWidth(ConfirmSQLLogoWidth);
    imgLogo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    imgLogo->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(ConfirmSQLLogoWidth));
    lblMessage = new QLabel(pnlContainer);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setWordWrap(true);
    containerLayout->addWidget(imgLogo);
    containerLayout->addWidget(lblMessage, 1);
    mainLayout->addWidget(pnlContainer, 1);

    pnlSQL = new QWidget(pnlMain);
    pnlSQL->setObjectName(QStringLiteral("pnlSQL"));
    pnlSQL->setFixedHeight(ConfirmSQLPaneHeight);
    auto *sqlLayout = new QVBoxLayout(pnlSQL);
    sqlLayout->setContentsMargins(ConfirmSQLBorder, ConfirmSQLBorder, ConfirmSQLBorder,
                                  ConfirmSQLBorder);
    // The statement shows in a styled code frame when one is installed, else in a plain memo.
    QWidget *sourceFrame = nullptr;
    if (ConfirmSQLFrameFactory()) {
        sourceFrame = ConfirmSQLFrameFactory()(pnlSQL, ccrSource);
    }
    if (sourceFrame == nullptr || ccrSource == nullptr) {
        delete sourceFrame;
        ccrSource = new QsciScintilla(pnlSQL);
        ccrSource->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        sourceFrame = ccrSource;
    }
    ccrSource->setObjectName(QStringLiteral("ccrSource"));
    ccrSource->setText(SQL.join(QLatin1Char('\n')));
    ccrSource->setReadOnly(true);
    sqlLayout->addWidget(sourceFrame);
    mainLayout->addWidget(pnlSQL);
    pnlSQL->hide();

    btnSQL = new QPushButton(pnlBottom);
    btnSQL->setObjectName(QStringLiteral("btnSQL"));
    btnSQL->setFixedSize(100, 26);
    if (auto *bottom = qobject_cast<QHBoxLayout *>(pnlBottom->layout())) {
        bottom->insertSpacing(0, ConfirmSQLBorder);
        bottom->insertWidget(1, btnSQL);
    }
    connect(btnSQL, &QPushButton::clicked, this, &TfrmConfirmSQL::btnSQLClick);

    btnOk->setText(QStringLiteral("&Yes"));
    btnCancel->setText(QStringLiteral("&No"));
    disconnect(btnOk, nullptr, this, nullptr);
    disconnect(btnCancel, nullptr, this, nullptr);
    connect(btnOk, &QPushButton::clicked, this, [this] { done(QMessageBox::Yes); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QMessageBox::No); });
    btnOk->setFocus();
    FormCreate();

    const QString text = QStringLiteral("\r") + Msg;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int halfScreen = screen ? screen->geometry().width() / 2 : 640;
    const QRect measured =
        QFontMetrics(lblMessage->font())
            .boundingRect(QRect(0, 0, halfScreen, 0), Qt::TextWordWrap | Qt::TextExpandTabs, text);
    lblMessage->setText(Msg.isEmpty() ? QString() : QStringLiteral("\n") + Msg);
    FMainHeight = measured.height() + 48;
    const int clientWidth = std::max(400, ConfirmSQLLogoWidth + measured.width() + 32);
    resize(clientWidth, height());
    ApplyPaneHeight();
}

void TfrmConfirmSQL::btnSQLClick()
{
    pnlSQL->setVisible(pnlSQL->isHidden());
    ApplyPaneHeight();
}

void TfrmConfirmSQL::ApplyPaneHeight()
{
    int h = FMainHeight + pnlBottom->maximumHeight() + 2 * ConfirmSQLBorder;
    if (pnlSQL->isHidden()) {
        btnSQL->setText(QStringLiteral("&Show SQL >>>"));
    } else {
        h += ConfirmSQLPaneHeight;
        btnSQL->setText(QStringLiteral("<<< &Hide SQL"));
    }
    resize(width(), h);
}
