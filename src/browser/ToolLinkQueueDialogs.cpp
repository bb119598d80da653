#include "browser/ToolLinkQueueDialogs.h"

#include "oracle/DDQueryLists.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

QLineEdit *TlqEdit(QWidget *Parent, const char *Name)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    return edit;
}

QCheckBox *TlqCheck(QWidget *Parent, const char *Name, const QString &Caption, bool Checked)
{
    auto *check = new QCheckBox(Caption, Parent);
    check->setObjectName(QString::fromLatin1(Name));
    check->setChecked(Checked);
    return check;
}

QRadioButton *TlqRadio(QWidget *Parent, const char *Name, const QString &Caption, bool Checked)
{
    auto *radio = new QRadioButton(Caption, Parent);
    radio->setObjectName(QString::fromLatin1(Name));
    radio->setChecked(Checked);
    return radio;
}

// Letters typed into Edit are upper-cased, except inside double quotes, where a name keeps the
// case it was typed in.
void TlqUpperCaseAsTyped(QLineEdit *Edit)
{
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, [Edit](const QString &Text) {
        QString upper = Text;
        bool quoted = false;
        for (QChar &c : upper) {
            if (c == QLatin1Char('"')) {
                quoted = !quoted;
            } else if (!quoted) {
                c = c.toUpper();
            }
        }
        if (upper != Text) {
            const int cursor = Edit->cursorPosition();
            Edit->setText(upper);
            Edit->setCursorPosition(cursor);
        }
    });
}

QString TlqBool(bool Value)
{
    return Value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// New database link

TfrmToolNewDBLink::TfrmToolNewDBLink(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                     const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("New database link"));
    auto *layout = new QVBoxLayout(tsGeneral);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    edtLinkName = TlqEdit(tsGeneral, "edtLinkName");
    edtLinkName->setMaxLength(30);
    edtLinkName->setText(AnObjectName);
    TlqUpperCaseAsTyped(edtLinkName);
    form->addRow(tr("Link name"), edtLinkName);
    chkPublic = TlqCheck(tsGeneral, "chkPublic", tr("Create a PUBLIC database link"), false);
    chkShared = TlqCheck(tsGeneral, "chkShared", tr("Create a SHARED database link"), false);
    layout->addWidget(chkPublic);
    layout->addWidget(chkShared);

    auto *remote = new QGroupBox(tr("Remote user"), tsGeneral);
    remote->setObjectName(QStringLiteral("gbxRemoteUser"));
    auto *remoteForm = new QFormLayout(remote);
    rbtSpecificUser = TlqRadio(remote, "rbtSpecificUser", tr("Connect to specific user"), true);
    edtUserName = TlqEdit(remote, "edtUserName");
    TlqUpperCaseAsTyped(edtUserName);
    // The remote password keeps the case it is typed in.
    edtPassword = TlqEdit(remote, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    rbtCurrentUser = TlqRadio(remote, "rbtCurrentUser", tr("Connect to current user"), false);
    remoteForm->addRow(rbtSpecificUser);
    remoteForm->addRow(tr("User name"), edtUserName);
    remoteForm->addRow(tr("Password"), edtPassword);
    remoteForm->addRow(rbtCurrentUser);
    auto *remoteGroup = new QButtonGroup(remote);
    remoteGroup->addButton(rbtSpecificUser);
    remoteGroup->addButton(rbtCurrentUser);
    layout->addWidget(remote);

    auto *auth = new QGroupBox(tr("Authentication"), tsGeneral);
    auth->setObjectName(QStringLiteral("gbxAuthentication"));
    auto *authForm = new QFormLayout(auth);
    rbtAuthOSUser = TlqRadio(auth, "rbtAuthOSUser", tr("Authenticate as OS user:"), false);
    edtAuthUserName = TlqEdit(auth, "edtAuthUserName");
    edtAuthPassword = TlqEdit(auth, "edtAuthPassword");
    edtAuthPassword->setEchoMode(QLineEdit::Password);
    rbtSystemAuth = TlqRadio(auth, "rbtSystemAuth", tr("Use system authentication"), true);
    authForm->addRow(rbtAuthOSUser);
    authForm->addRow(tr("User name"), edtAuthUserName);
    authForm->addRow(tr("Password"), edtAuthPassword);
    authForm->addRow(rbtSystemAuth);
    auto *authGroup = new QButtonGroup(auth);
    authGroup->addButton(rbtAuthOSUser);
    authGroup->addButton(rbtSystemAuth);
    layout->addWidget(auth);

    auto *usingForm = new QFormLayout;
    edtConnectString = TlqEdit(tsGeneral, "edtConnectString");
    TlqUpperCaseAsTyped(edtConnectString);
    usingForm->addRow(tr("Using connect string"), edtConnectString);
    layout->addLayout(usingForm);
    layout->addStretch();
}

void TfrmToolNewDBLink::BuildSQLStatement(const TAddLineProc &AddProc)
{
    TfrmBasicOracleDialog::BuildSQLStatement(AddProc);
    // A link name may carry its domain (SALES.EXAMPLE.COM): each part is a name of its own.
    const QString linkName = edtLinkName->text().trimmed();
    if (linkName.isEmpty()) {
        throw EToolDialogError(QStringLiteral("Specify a name for the database link first!"));
    }
    QStringList parts;
    for (const QString &part : SplitOracleName(linkName)) {
        parts << DictName(TypedOracleName(part));
    }
    AddProc(Kw(QStringLiteral("CREATE ")) + (chkShared->isChecked() ? Kw(QStringLiteral("SHARED ")) : QString())
            + (chkPublic->isChecked() ? Kw(QStringLiteral("PUBLIC ")) : QString())
            + Kw(QStringLiteral("DATABASE LINK ")) + parts.join(QLatin1Char('.')));
    if (rbtSpecificUser->isChecked()) {
        const QString user = DictName(TypedName(
            edtUserName->text(), QStringLiteral("Specify the user to connect to first!")));
        if (edtPassword->text().isEmpty()) {
            throw EToolDialogError(QStringLiteral("Specify the password of the remote user first!"));
        }
        // One text with a lone carriage return: the script shows and runs it as two lines.
        AddProc(Kw(QStringLiteral("  CONNECT TO ")) + user + QLatin1Char('\r')
                + Kw(QStringLiteral("  IDENTIFIED BY ")) + QuoteSQLPassword(edtPassword->text()));
    } else {
        AddProc(Kw(QStringLiteral("  CONNECT TO ")) + Kw(QStringLiteral("CURRENT_USER")));
    }
    if (rbtAuthOSUser->isChecked()) {
        const QString user = DictName(TypedName(
            edtAuthUserName->text(), QStringLiteral("Specify the OS user to authenticate as first!")));
        if (edtAuthPassword->text().isEmpty()) {
            throw EToolDialogError(QStringLiteral("Specify the password of the OS user first!"));
        }
        AddProc(Kw(QStringLiteral("  AUTHENTICATED BY ")) + user + Kw(QStringLiteral(" IDENTIFIED BY "))
                + QuoteSQLPassword(edtAuthPassword->text()));
    }
    AddProc(Kw(QStringLiteral("  USING ")) + QuoteSQLLiteral(edtConnectString->text())
            + QLatin1Char(';'));
}

// ---------------------------------------------------------------------------------------------
// New queue

TfrmToolNewQueue::TfrmToolNewQueue(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                   const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Create new queue"));
    auto *layout = new QVBoxLayout(tsGeneral);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    cbxQueueTable = new QComboBox(tsGeneral);
    cbxQueueTable->setObjectName(QStringLiteral("cbxQueueTable"));
    edtQueueName = TlqEdit(tsGeneral, "edtQueueName");
    edtQueueName->setText(AnObjectName);
    cbxQueueType = new QComboBox(tsGeneral);
    cbxQueueType->setObjectName(QStringLiteral("cbxQueueType"));
    cbxQueueType->addItems({QStringLiteral("NORMAL_QUEUE"), QStringLiteral("EXCEPTION_QUEUE"),
                            QStringLiteral("NON_PERSISTENT_QUEUE")});
    cbxQueueType->setCurrentIndex(0);
    edtMaxRetries = TlqEdit(tsGeneral, "edtMaxRetries");
    edtRetryDelay = TlqEdit(tsGeneral, "edtRetryDelay");
    edtRetryDelay->setText(QStringLiteral("0"));
    edtRetentionTime = TlqEdit(tsGeneral, "edtRetentionTime");
    edtRetentionTime->setText(QStringLiteral("0"));
    edtComment = TlqEdit(tsGeneral, "edtComment");
    form->addRow(tr("Queue table name"), cbxQueueTable);
    form->addRow(tr("Queue name"), edtQueueName);
    form->addRow(tr("Queue type"), cbxQueueType);
    form->addRow(tr("Maximum retries"), edtMaxRetries);
    form->addRow(tr("Retry delay"), edtRetryDelay);
    form->addRow(tr("Retention time"), edtRetentionTime);
    form->addRow(tr("Comment"), edtComment);
    chkDependencyTracking =
        TlqCheck(tsGeneral, "chkDependencyTracking", tr("Track dependencies"), false);
    chkAutoCommit = TlqCheck(tsGeneral, "chkAutoCommit", tr("Auto commit"), true);
    layout->addWidget(chkDependencyTracking);
    layout->addWidget(chkAutoCommit);
    auto *start = new QGroupBox(tr("Start the queue"), tsGeneral);
    start->setObjectName(QStringLiteral("gbxStartQueue"));
    auto *startLayout = new QVBoxLayout(start);
    chkStartEnqueue = TlqCheck(start, "chkStartEnqueue", tr("Start enqueing"), true);
    chkStartDequeue = TlqCheck(start, "chkStartDequeue", tr("Start dequeing"), true);
    startLayout->addWidget(chkStartEnqueue);
    startLayout->addWidget(chkStartDequeue);
    layout->addWidget(start);
    layout->addStretch();

    Guarded([this] {
        cbxQueueTable->clear();
        if (!FSchemaName.isEmpty()) {
            cbxQueueTable->addItems(DictionaryValues(TDDQueryQueueTableList::Class(), FSchemaName,
                                                     QString(), QStringLiteral("QUEUE_TABLE")));
        }
        cbxQueueTable->setCurrentIndex(cbxQueueTable->count() > 0 ? 0 : -1);
    });
}

void TfrmToolNewQueue::BuildSQLStatement(const TAddLineProc &AddProc)
{
    TfrmBasicOracleDialog::BuildSQLStatement(AddProc);
    if (cbxQueueTable->currentIndex() < 0 || cbxQueueTable->currentText().isEmpty()) {
        throw EToolDialogError(QStringLiteral("Specify the queue table for the new queue!"));
    }
    // Both names are given to DBMS_AQADM as strings, qualified with the browsed schema so the
    // queue is made where it is browsed, and quoted so a name keeps its case.
    const QString owner = FSchemaName.isEmpty() ? QString() : QuoteOracleName(FSchemaName) + QLatin1Char('.');
    const QString queue = QuoteSQLLiteral(
        owner + QuoteOracleName(TypedName(edtQueueName->text(),
                                          QStringLiteral("Specify a name for the new queue!"))));
    const QString table = QuoteSQLLiteral(owner + QuoteOracleName(cbxQueueTable->currentText()));
    // The numbers are checked before any line is written.
    const QString maxRetries = edtMaxRetries->text().trimmed().isEmpty()
                                   ? QString()
                                   : CheckSQLNumber(edtMaxRetries->text(), tr("Maximum retries"));
    const QString retryDelay = edtRetryDelay->text().trimmed().isEmpty()
                                   ? QString()
                                   : CheckSQLNumber(edtRetryDelay->text(), tr("Retry delay"));
    const QString retention = edtRetentionTime->text().trimmed().isEmpty()
                                  ? QString()
                                  : CheckSQLNumber(edtRetentionTime->text(), tr("Retention time"));

    AddProc(QStringLiteral("begin"));
    AddProc(QStringLiteral("  dbms_aqadm.create_queue ("));
    AddProc(QStringLiteral("    queue_name => ") + queue);
    AddProc(QStringLiteral("   ,queue_table => ") + table);
    AddProc(QStringLiteral("   ,queue_type => dbms_aqadm.") + cbxQueueType->currentText().toLower());
    if (!maxRetries.isEmpty()) {
        AddProc(QStringLiteral("   ,max_retries => ") + maxRetries);
    }
    if (!retryDelay.isEmpty()) {
        AddProc(QStringLiteral("   ,retry_delay => ") + retryDelay);
    }
    if (!retention.isEmpty()) {
        AddProc(QStringLiteral("   ,retention_time => ") + retention);
    }
    if (chkDependencyTracking->isChecked()) {
        AddProc(QStringLiteral("   ,dependency_tracking => true"));
    }
    if (!edtComment->text().isEmpty()) {
        AddProc(QStringLiteral("   ,comment => ") + QuoteSQLLiteral(edtComment->text()));
    }
    AddProc(QStringLiteral("   ,auto_commit => ") + TlqBool(chkAutoCommit->isChecked())
            + QStringLiteral(");"));
    AddProc(QString());
    AddProc(QStringLiteral("  dbms_aqadm.start_queue ("));
    AddProc(QStringLiteral("    queue_name => ") + queue);
    AddProc(QStringLiteral("   ,enqueue => ") + TlqBool(chkStartEnqueue->isChecked()));
    AddProc(QStringLiteral("   ,dequeue => ") + TlqBool(chkStartDequeue->isChecked())
            + QStringLiteral(");"));
    AddProc(QStringLiteral("end;"));
    AddProc(QStringLiteral("/"));
}
