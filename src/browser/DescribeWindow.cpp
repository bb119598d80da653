#include "browser/DescribeWindow.h"

#include "core/Seams.h"
#include "language/CodeCompletion.h"

#include "browser/BrowserUtils.h"
#include "browser/OracleBrowser.h"
#include "core/ConfigManager.h"
#include "oracle/OracleManager.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace
{

QPointer<TfrmDescribeDialog> &SharedDescribeDialog()
{
    static QPointer<TfrmDescribeDialog> dialog;
    return dialog;
}

TInterfaceConfig *DescribeInterfaceConfig()
{
    return ConfigManager ? ConfigManager->Interfac() : nullptr;
}

} // namespace

TfrmDescribeDialog *DescribeDialog()
{
    return SharedDescribeDialog().data();
}

TfrmDescribeDialog *RequireDescribeDialog(QWidget *Owner)
{
    QPointer<TfrmDescribeDialog> &dialog = SharedDescribeDialog();
    if (dialog.isNull()) {
        dialog = new TfrmDescribeDialog(Owner);
    }
    return dialog.data();
}

void ShowDescribeDialog()
{
    if (TfrmDescribeDialog *dialog = DescribeDialog()) {
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
}

TfrmDescribeDialog::TfrmDescribeDialog(QWidget *AOwner)
    : TfrmBasic(AOwner, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                            Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDescribeDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Describe"));
    resize(670, 428);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    tclObjects = new QTabWidget(this);
    tclObjects->setObjectName(QStringLiteral("tclObjects"));
    layout->addWidget(tclObjects, 1);
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    chkStayOnTop = new QCheckBox(tr("Stay on top"), bottom);
    chkStayOnTop->setObjectName(QStringLiteral("chkStayOnTop"));
    bottomLayout->addWidget(chkStayOnTop);
    bottomLayout->addStretch(1);
    layout->addWidget(bottom);

    const TInterfaceConfig *config = DescribeInterfaceConfig();
    const bool onTop = config ? config->DescribeWindowStayOnTop : false;
    chkStayOnTop->setChecked(onTop);
    if (onTop) {
        ApplyStayOnTop(true);
    }
    connect(chkStayOnTop, &QCheckBox::clicked, this, &TfrmDescribeDialog::chkStayOnTopClick);
    connect(tclObjects, &QTabWidget::currentChanged, this, &TfrmDescribeDialog::tclObjectsChange);
    FormCreate();
}

TfrmDescribeDialog::~TfrmDescribeDialog()
{
    if (SharedDescribeDialog().data() == this) {
        SharedDescribeDialog().clear();
    }
}

QString TfrmDescribeDialog::TypeText(TOraObjectType ObjectType)
{
    switch (ObjectType) {
    case ootFunction:
        return QStringLiteral("function");
    case ootOperator:
        return QStringLiteral("operator");
    case ootPackage:
        return QStringLiteral("package");
    case ootPackageBody:
        return QStringLiteral("package body");
    case ootProcedure:
        return QStringLiteral("procedure");
    case ootPublicSynonym:
        return QStringLiteral("public synonym");
    case ootMView:
        return QStringLiteral("materialized view");
    case ootSequence:
        return QStringLiteral("sequence");
    case ootSynonym:
        return QStringLiteral("synonym");
    case ootTable:
        return QStringLiteral("table");
    case ootTrigger:
        return QStringLiteral("trigger");
    case ootType:
        return QStringLiteral("type");
    case ootTypeBody:
        return QStringLiteral("type body");
    case ootView:
        return QStringLiteral("view");
    case ootTablespace:
        return QStringLiteral("tablespace");
    case ootUnknown:
        break;
    }
    return {};
}

void TfrmDescribeDialog::Describe(TConnID ConnID, const QString &ObjectName)
{
    QString schema;
    QString name;
    TOraObjectType type = ootUnknown;
    if (TOracleManager *manager = TOracleManager::Instance()) {
        type = manager->ResolveOraObject(ConnID, ObjectName, schema, name);
    }
    if (type == ootUnknown) {
        // The caption and the message name the object as it was typed.
        Describe(ConnID, schema, ObjectName, type);
        return;
    }
    Describe(ConnID, schema, name, type);
}

void TfrmDescribeDialog::Describe(TConnID ConnID, const QString &SchemaName,
                                  const QString &ObjectName, TOraObjectType ObjectType)
{
    Describe(ConnID, SchemaName, ObjectName, QString(), ObjectType);
}

void TfrmDescribeDialog::Describe(TConnID ConnID, const QString &SchemaName,
                                  const QString &ObjectName, const QString &ObjectName2,
                                  TOraObjectType ObjectType)
{
    ClearFrames();
    const QString typeText = TypeText(ObjectType);
    QString caption = SchemaName.isEmpty()
                          ? QStringLiteral("Describe %1 %2").arg(typeText, ObjectName.toUpper())
                          : QStringLiteral("Describe %1 %2.%3")
                                .arg(typeText, SchemaName, ObjectName.toUpper());
    QString member = ObjectName2.isEmpty() ? ObjectName : ObjectName2;
    if (!ObjectName2.isEmpty()) {
        caption += QLatin1Char('.') + ObjectName2.toUpper();
        if (ObjectType == ootMView || ObjectType == ootSynonym || ObjectType == ootTable ||
            ObjectType == ootView) {
            member.clear();
        }
    }
    setWindowTitle(caption);
    if (ObjectType == ootUnknown) {
        throw EDescribeError(
            QStringLiteral("Unable to describe object: %1").arg(ObjectName).toStdString());
    }
    AddFrames(ConnID, ObjectType, SchemaName, ObjectName, member);
}

void TfrmDescribeDialog::AddFrames(TConnID ConnID, TOraObjectType ObjectType,
                                   const QString &SchemaName, const QString &ObjectName,
                                   const QString &Member)
{
    // The package's own name is no member of it.
    const QString member = Member.compare(ObjectName, Qt::CaseInsensitive) == 0 ? QString() : Member;
    AddFrame(ConnID, ObjectType, SchemaName, ObjectName, member,
             QStringLiteral("DescribeBrowser1"));
    if (ObjectType == ootPackage) {
        AddFrame(ConnID, ootPackageBody, SchemaName, ObjectName, member,
                 QStringLiteral("DescribeBrowser2"));
    }
    tclObjects->setCurrentIndex(0);
    tclObjectsChange();
}

void TfrmDescribeDialog::AddFrame(TConnID ConnID, TOraObjectType ObjectType,
                                  const QString &SchemaName, const QString &ObjectName,
                                  const QString &Member, const QString &FrameName)
{
    const QString tabText = TypeText(ObjectType).toUpper();
    TfreOracleBrowser *frame =
        CreateBrowserFrame(ConnID, tclObjects, ObjectType, SchemaName, ObjectName, Member);
    if (frame == nullptr) {
        // Only where the program's frames were never registered (a test of some other window):
        // the window keeps its caption and shows no tab.
        return;
    }
    frame->setObjectName(FrameName);
    FBrowsers.append(frame);
    tclObjects->addTab(frame, tabText);
}

void TfrmDescribeDialog::ClearFrames()
{
    const QSignalBlocker blocker(tclObjects);
    while (tclObjects->count() > 0) {
        QWidget *page = tclObjects->widget(0);
        tclObjects->removeTab(0);
        // A describe may come from a list inside the frame shown so far: free it once that
        // list's event is over.
        page->hide();
        page->deleteLater();
    }
    FBrowsers.clear();
}

void TfrmDescribeDialog::HighlightSourceLine(int LineNr)
{
    for (TfreOracleBrowser *frame : std::as_const(FBrowsers)) {
        frame->HighlightSourceLine(LineNr);
    }
}

void TfrmDescribeDialog::tclObjectsChange()
{
    QWidget *current = tclObjects->currentWidget();
    for (TfreOracleBrowser *frame : std::as_const(FBrowsers)) {
        if (frame != current) {
            frame->SuspendActionLists();
        }
    }
    if (auto *frame = qobject_cast<TfreOracleBrowser *>(current)) {
        frame->EnableActionLists();
    }
}

bool TfrmDescribeDialog::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && FInitNeeded) {
        FInitNeeded = false;
        if (tclObjects->count() > 0) {
            tclObjects->setCurrentIndex(0);
        }
        tclObjectsChange();
    }
    return TfrmBasic::event(e);
}

void TfrmDescribeDialog::ApplyStayOnTop(bool OnTop)
{
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, OnTop);
    if (wasVisible) {
        show();
    }
}

void TfrmDescribeDialog::chkStayOnTopClick()
{
    const bool onTop = chkStayOnTop->isChecked();
    hide();
    ApplyStayOnTop(onTop);
    show();
    if (TInterfaceConfig *config = DescribeInterfaceConfig()) {
        config->DescribeWindowStayOnTop = onTop;
    }
}

void TfrmDescribeDialog::FormClose()
{
    if (SharedDescribeDialog().data() == this) {
        SharedDescribeDialog().clear();
    }
    TfrmBasic::FormClose();
}

TOraObjectType TEditorDescriber::ResolveObjectType(TConnID ConnID, QString &Name, QString &Prefix,
                                                   QString &Schema)
{
    return ::ResolveObjectType(ConnID, Name, Prefix, Schema);
}

void TEditorDescriber::Describe(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                                const QString &ObjectName, const QString &Member,
                                TOraObjectType ObjectType)
{
    TfrmDescribeDialog *dialog = RequireDescribeDialog(Owner);
    dialog->Describe(ConnID, SchemaName, ObjectName, Member, ObjectType);
    ShowDescribeDialog();
}

void RegisterDescribeWindow()
{
    TSeam<TEditorDescribeSeam>::SetFactory([] { return std::unique_ptr<TEditorDescribeSeam>(new TEditorDescriber()); });
    FreeEditorServices();
}

