#include "core/DialogManager.h"

#include "core/ConfirmSQL.h"
#include "core/ErrorMessage.h"
#include "core/FrameConfig.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

namespace
{

std::function<bool()> &DlgMgrCtrlHook()
{
    static std::function<bool()> hook;
    return hook;
}

std::function<void(QDialog *)> &DlgMgrModalHook()
{
    static std::function<void(QDialog *)> hook;
    return hook;
}

bool DlgMgrCtrlDown()
{
    if (DlgMgrCtrlHook()) {
        return DlgMgrCtrlHook()();
    }
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

QMessageBox::Icon DlgMgrIcon(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

QString DlgMgrTitle(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Warning");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirm");
    case mtCustom:
        break;
    }
    return QApplication::applicationDisplayName();
}

// The message box with its buttons named btn<Button> ("btnYes", "btnOk", ...) so that they can be
// found by name.
std::unique_ptr<QMessageBox> DlgMgrMakeBox(QWidget *owner, const QString &text, TMsgDlgType type,
                                           TMsgDlgButtons buttons)
{
    auto box = std::make_unique<QMessageBox>(DlgMgrIcon(type), DlgMgrTitle(type), text,
                                             QMessageBox::NoButton, owner);
    box->setObjectName(QStringLiteral("dlgMessage"));
    if (buttons == QMessageBox::NoButton) {
        buttons = QMessageBox::Ok;
    }
    static const QList<QPair<QMessageBox::StandardButton, const char *>> names = {
        {QMessageBox::Ok, "btnOk"},           {QMessageBox::Cancel, "btnCancel"},
        {QMessageBox::Yes, "btnYes"},         {QMessageBox::No, "btnNo"},
        {QMessageBox::Abort, "btnAbort"},     {QMessageBox::Retry, "btnRetry"},
        {QMessageBox::Ignore, "btnIgnore"},   {QMessageBox::YesToAll, "btnYesToAll"},
        {QMessageBox::NoToAll, "btnNoToAll"}, {QMessageBox::Help, "btnHelp"},
        {QMessageBox::Close, "btnClose"},     {QMessageBox::Save, "btnSave"},
        {QMessageBox::Discard, "btnDiscard"}};
    for (const auto &[button, name] : names) {
        if (buttons.testFlag(button)) {
            box->addButton(button)->setObjectName(QString::fromLatin1(name));
        }
    }
    if (buttons.testFlag(QMessageBox::Yes)) {
        box->setDefaultButton(QMessageBox::Yes);
    }
    return box;
}

int DlgMgrRunBox(QMessageBox *box)
{
    TDialogManager::ExecModal(box);
    const auto *clicked = box->clickedButton();
    const auto answer = clicked ? box->standardButton(box->clickedButton()) : QMessageBox::NoButton;
    if (answer == QMessageBox::NoButton && !clicked) {
        // Closed with Esc or the window's close button: the Cancel (or No) answer.
        if (box->escapeButton()) {
            return box->standardButton(box->escapeButton());
        }
    }
    return answer;
}

TConfigStringList *DlgMgrSuppressed()
{
    auto *item = InterfaceConfig();
    if (!item->SuppressedMessages) {
        return nullptr;
    }
    return item->SuppressedMessages.get();
}

// A stored entry is the suppression key followed by the answer given, after a unit separator,
// so that the answer survives a restart. An entry of an older version holds the key alone.
constexpr QChar DlgMgrAnswerSeparator = QChar(0x1F);

QString DlgMgrEntryKey(const QString &entry)
{
    const qsizetype sep = entry.lastIndexOf(DlgMgrAnswerSeparator);
    return sep < 0 ? entry : entry.left(sep);
}

// The answer stored with an entry; 0 (no button) when it holds none.
int DlgMgrEntryAnswer(const QString &entry)
{
    const qsizetype sep = entry.lastIndexOf(DlgMgrAnswerSeparator);
    if (sep < 0) {
        return 0;
    }
    bool ok = false;
    const int answer = entry.mid(sep + 1).toInt(&ok);
    return ok ? answer : 0;
}

QString DlgMgrMakeEntry(const QString &key, int answer)
{
    return key + DlgMgrAnswerSeparator + QString::number(answer);
}

int DlgMgrIndexOf(const QStringList &list, const QString &key)
{
    for (int i = 0; i < list.size(); ++i) {
        if (DlgMgrEntryKey(list.at(i)).compare(key, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// The list is written at once: the configuration is not written as a whole at program end.
void DlgMgrWriteSuppressed()
{
    if (!ConfigManager) {
        return;
    }
    try {
        TInterfaceConfig *item = ConfigManager->Interfac();
        const QString key = item->Path() + QStringLiteral("\\SuppressedMessages");
        ConfigManager->Store().DeleteKey(key);
        item->SuppressedMessages->WriteConfiguration(ConfigManager->Store(), key);
        ConfigManager->Store().Sync();
    } catch (...) {
        // The answer is still remembered for this run; a store that cannot be written must not
        // turn a question into an error.
    }
}

[[maybe_unused]] const bool DlgMgrRegistered = [] {
    TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TDialogManager>(); });
    return true;
}();

} // namespace

void TDialogManager::SetCtrlStateHook(std::function<bool()> hook)
{
    DlgMgrCtrlHook() = std::move(hook);
}

void TDialogManager::SetModalHook(std::function<void(QDialog *)> hook)
{
    DlgMgrModalHook() = std::move(hook);
}

namespace
{

// Keeps a dialog's completion list closed while the dialog is: a file dialog reads its folders in
// the background and can open the list after the dialog has gone, where the list would take
// every key of the program until some other popup closed it.
class TClosedDialogPopupGuard : public QObject
{
public:
    TClosedDialogPopupGuard(QDialog *Dialog, QWidget *Popup) : QObject(Popup), FDialog(Dialog)
    {
        setObjectName(QStringLiteral("dlgPopupGuard"));
        Popup->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && (!FDialog || !FDialog->isVisible())) {
            QPointer<QWidget> popup = static_cast<QWidget *>(watched);
            QMetaObject::invokeMethod(
                this,
                [popup] {
                    if (popup) {
                        popup->hide();
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QDialog> FDialog;
};

void CloseDialogPopups(QDialog *Dialog)
{
    QList<QWidget *> popups;
    for (QCompleter *completer : Dialog->findChildren<QCompleter *>()) {
        QWidget *popup = completer->popup();
        if (popup == nullptr) {
            continue;
        }
        popups << popup;
        if (!popup->findChild<QObject *>(QStringLiteral("dlgPopupGuard"),
                                         Qt::FindDirectChildrenOnly)) {
            new TClosedDialogPopupGuard(Dialog, popup);
        }
        popup->hide();
    }
    // The keyboard goes back to the window the dialog was opened from, not to a list that was
    // the last window to have it.
    QWidget *active = QApplication::activeWindow();
    QWidget *owner = Dialog->parentWidget() ? Dialog->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() && active != owner &&
        (active == nullptr || !active->isVisible() || popups.contains(active))) {
        owner->activateWindow();
    }
}

} // namespace

int TDialogManager::ExecModal(QDialog *dialog)
{
    if (DlgMgrModalHook()) {
        DlgMgrModalHook()(dialog);
    }
    QPointer<QDialog> guard(dialog);
    const int result = dialog->exec();
    if (guard) {
        CloseDialogPopups(guard);
    }
    return result;
}

QString TDialogManager::FormatMessage(const QString &Msg, const QStringList &Args)
{
    // One substitution pass: an argument that itself holds %2 stays as it is.
    QString result;
    result.reserve(Msg.size());
    for (int i = 0; i < Msg.size(); ++i) {
        const QChar c = Msg.at(i);
        if (c == QLatin1Char('%') && i + 1 < Msg.size() && Msg.at(i + 1).isDigit()) {
            int j = i + 1;
            int number = 0;
            while (j < Msg.size() && Msg.at(j).isDigit() && number < 100) {
                number = number * 10 + Msg.at(j).digitValue();
                ++j;
            }
            if (number >= 1 && number <= Args.size()) {
                result += Args.at(number - 1);
                i = j - 1;
                continue;
            }
        }
        result += c;
    }
    return result;
}

void TDialogManager::ShowMessage(QWidget *owner, const QString &text)
{
    auto box = DlgMgrMakeBox(owner, text, mtInformation, QMessageBox::Ok);
    DlgMgrRunBox(box.get());
}

QMessageBox::StandardButton TDialogManager::Confirm(QWidget *owner, const QString &text,
                                                    QMessageBox::StandardButtons buttons)
{
    auto box = DlgMgrMakeBox(owner, text, mtConfirmation, buttons);
    return QMessageBox::StandardButton(DlgMgrRunBox(box.get()));
}

void TDialogManager::ShowError(QWidget *owner, const QString &text)
{
    static const QRegularExpression oracleCode(QStringLiteral("^(ORA|PLS|TNS)-\\d{5}"));
    if (oracleCode.match(text).hasMatch()) {
        ShowOracleErrorDialog(owner, text);
        return;
    }
    auto box = DlgMgrMakeBox(owner, text, mtError, QMessageBox::Ok);
    DlgMgrRunBox(box.get());
}

void TDialogManager::ShowMessage(const QString &Msg)
{
    MessageDlg(Msg, mtInformation, QMessageBox::Ok, false);
}

void TDialogManager::Error(const QString &Msg)
{
    MessageDlg(Msg, mtError, QMessageBox::Ok, false);
}

void TDialogManager::ErrorFmt(const QString &Msg, const QStringList &Args)
{
    Error(FormatMessage(Msg, Args));
}

bool TDialogManager::Confirm(const QString &Msg)
{
    return MessageDlg(Msg, mtConfirmation, QMessageBox::Yes | QMessageBox::No, false) ==
           QMessageBox::Yes;
}

bool TDialogManager::ConfirmSQL(const QString &Msg, const QStringList &SQL)
{
    TfrmConfirmSQL form(QApplication::activeWindow(), Msg, SQL);
    return ExecModal(&form) == QMessageBox::Yes;
}

int TDialogManager::MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                               bool AllowSuppress)
{
    return SuppressibleMessage(Msg, Msg, DlgType, Buttons, AllowSuppress);
}

int TDialogManager::MessageDlgFmt(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                  const QStringList &Args, bool AllowSuppress)
{
    return SuppressibleMessage(Msg, FormatMessage(Msg, Args), DlgType, Buttons, AllowSuppress);
}

int TDialogManager::SuppressibleMessage(const QString &Key, const QString &Text,
                                        TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                        bool AllowSuppress)
{
    const bool ctrlDown = DlgMgrCtrlDown();
    auto *owner = QApplication::activeWindow();
    TConfigStringList *suppressed = AllowSuppress ? DlgMgrSuppressed() : nullptr;
    if (!suppressed) {
        auto box = DlgMgrMakeBox(owner, Text, DlgType, Buttons);
        return DlgMgrRunBox(box.get());
    }
    const QString answerKey = Key.toLower();
    int index = DlgMgrIndexOf(*suppressed, Key);
    if (index >= 0 && !ctrlDown) {
        return FSuppressedAnswers.value(answerKey, DlgMgrEntryAnswer(suppressed->at(index)));
    }
    auto box = DlgMgrMakeBox(owner, Text, DlgType, Buttons);
    auto *check = new QCheckBox(QStringLiteral("Don't show this message again"), box.get());
    check->setObjectName(QStringLiteral("chkDontShowAgain"));
    check->setChecked(index >= 0);
    box->setCheckBox(check);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        box->adjustSize();
        box->move(screen->availableGeometry().center() - box->rect().center());
    }
    const int answer = DlgMgrRunBox(box.get());
    // The list may have changed while the box was open.
    index = DlgMgrIndexOf(*suppressed, Key);
    if (check->isChecked()) {
        if (index < 0) {
            suppressed->append(DlgMgrMakeEntry(Key, answer));
        } else {
            (*suppressed)[index] = DlgMgrMakeEntry(DlgMgrEntryKey(suppressed->at(index)), answer);
        }
        FSuppressedAnswers.insert(answerKey, answer);
        DlgMgrWriteSuppressed();
    } else if (index >= 0) {
        suppressed->removeAt(index);
        FSuppressedAnswers.remove(answerKey);
        DlgMgrWriteSuppressed();
    }
    return answer;
}

TDialogManager *Dialogs()
{
    if (auto *manager = dynamic_cast<TDialogManager *>(DialogManager())) {
        return manager;
    }
    // The seam was replaced (tests): a manager of our own still answers.
    static TDialogManager fallback;
    return &fallback;
}
