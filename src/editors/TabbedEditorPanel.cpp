/*
 * Runs a window of editor frames, each on its own tab page, and puts a new tab in place of the
 * last one when it closes. A new frame passes from CreateEditorFrame through AddEditorTab to
 * ShowFileIndex, and tab switches end in pclMainChange, which activates the new frame, deactivates
 * the old one and records the position in FCurFile. Since FCurFile is a tab index, code that
 * removes or moves tabs has to correct it before the next switch relies on it. Frames are deleted
 * before their pages, and FDestroying silences the change handling during teardown.
 */
#include "editors/TabbedEditorPanel.h"

#include "core/ModulePanelManager.h"
#include "core/Seams.h"
#include "editors/EditorFrame.h"
#include "editors/EditorSettings.h"
#include "language/FormatSQLMgr.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// A tab whose statement, script or other call still runs stays: its frame owns what the run
// refers to (the call's owner, its Cancel action, the code that waits for it).
bool TabRefusesCloseWhileRunning(TfreStandardEdit *Frame)
{
    if (Frame == nullptr) {
        return false;
    }
    QString text = Frame->RunningCallMessage();
    const QWidget *page = Frame->parentWidget() != nullptr ? Frame->parentWidget() : Frame;
    if (text.isEmpty() && CallRunningWithin(page)) {
        text = RunningStatementCloseMessage();
    }
    if (text.isEmpty()) {
        return false;
    }
    DialogManager()->ShowMessage(Frame, text);
    return true;
}

} // namespace

TEditorTabSheet::~TEditorTabSheet()
{
    if (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
    if (FOnDestroy) {
        // The callback runs from a local copy, so clearing or replacing FOnDestroy during the call
        // cannot destroy the function being executed.
        const std::function<void()> onDestroy = FOnDestroy;
        onDestroy();
    }
}

TfrePanelStandardEditor::TfrePanelStandardEditor(QWidget *owner, TBrenvoModule *module)
    : TfrePanelStandardEditor(owner, module, true)
{
}

TfrePanelStandardEditor::TfrePanelStandardEditor(QWidget *owner, TBrenvoModule *module,
                                                 bool CreateFirstEditor)
    : TfreBasicConnectedModulePanel(owner, module)
{
    Build();
    FTabChange = QDateTime::currentDateTime();
    // Inside this constructor the virtual CreateNewEditor resolves to this class's version and so
    // to its CreateEditorFrame, which is why a descendant with its own frame class passes false.
    if (CreateFirstEditor) {
        CreateNewEditor();
    }
}

void TfrePanelStandardEditor::Build()
{
    setObjectName(QStringLiteral("frePanelStandardEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    dplMain = new QWidget(this);
    dplMain->setObjectName(QStringLiteral("dplMain"));
    auto *dockLayout = new QHBoxLayout(dplMain);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dplMain);
    pclMain = new QTabWidget(this);
    pclMain->setObjectName(QStringLiteral("pclMain"));
    pclMain->setTabsClosable(true);
    pclMain->setMovable(true);
    pclMain->setDocumentMode(true);
    pclMain->tabBar()->setExpanding(false);
    layout->addWidget(pclMain, 1);
    connect(pclMain, &QTabWidget::currentChanged, this, [this](int) { pclMainChange(); });
    connect(pclMain, &QTabWidget::tabCloseRequested, this, [this](int index) {
        const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
        if (TabCanClose(index, shift)) {
            TabClose(index);
        }
    });
    connect(pclMain->tabBar(), &QTabBar::tabMoved, this, [this](int, int) {
        // A move changes positions but not the shown frame, so only the index is corrected. With a
        // stale FCurFile the next switch would deactivate the wrong frame.
        FCurFile = pclMain->currentIndex();
        UpdateCloseButtons();
    });

    altStandard = new TActionList(this);
    acDescribe = new QAction(tr("&Describe ..."), this);
    acDescribe->setObjectName(QStringLiteral("acDescribe"));
    acDescribe->setToolTip(tr("Describe the object name at the cursor position"));
    acDescribe->setShortcuts({QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Return)});
    acDescribe->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acDescribe);
    altStandard->AddAction(acDescribe);
    connect(acDescribe, &QAction::triggered, this, [this] {
        if (TfreStandardEdit *frame = GetCurrentFile()) {
            frame->Describe();
        }
    });
}

TfrePanelStandardEditor::~TfrePanelStandardEditor()
{
    // Must be set first: removing tabs can emit currentChanged, and pclMainChange would otherwise
    // activate frames that are about to be deleted. Clearing FOnDestroy below keeps the last page
    // from asking for a replacement.
    FDestroying = true;
    while (pclMain->count() > 0) {
        auto *sheet = static_cast<TEditorTabSheet *>(pclMain->widget(0));
        sheet->FOnDestroy = nullptr;
        delete sheet->Frame;
        sheet->Frame = nullptr;
        pclMain->removeTab(0);
        delete sheet;
    }
}

void TfrePanelStandardEditor::NotifySettingsChanged()
{
    TfreBasicConnectedModulePanel::NotifySettingsChanged();
    if (FDestroying) {
        return;
    }
    pclMainChange();
}

int TfrePanelStandardEditor::FileCount() const
{
    return pclMain->count();
}

TfreStandardEdit *TfrePanelStandardEditor::GetFiles(int i) const
{
    // Positions out of range give null, and callers count on it: an FCurFile of -1 simply means
    // there is no previous frame.
    if (pclMain->count() == 0 || i < 0 || i >= pclMain->count()) {
        return nullptr;
    }
    return static_cast<TEditorTabSheet *>(pclMain->widget(i))->Frame;
}

TfreStandardEdit *TfrePanelStandardEditor::ActiveFile() const
{
    return GetFiles(FCurFile);
}

TfreStandardEdit *TfrePanelStandardEditor::GetCurrentFile() const
{
    if (FDestroying) {
        return nullptr;
    }
    const int index = pclMain->currentIndex();
    if (index < 0 || index >= pclMain->count()) {
        return nullptr;
    }
    return GetFiles(index);
}

int TfrePanelStandardEditor::IndexOfFile(TfreStandardEdit *Edit) const
{
    for (int i = 0; i < pclMain->count(); ++i) {
        if (GetFiles(i) == Edit) {
            return i;
        }
    }
    return -1;
}

bool TfrePanelStandardEditor::CanCloseFile(int Index)
{
    (void)Index;
    // The base answer is a refusal: CloseFileIndex then keeps a modified tab open, and the tab's
    // own close button works only with Shift held, unless a descendant overrides this.
    return false;
}

TfreStandardEdit *TfrePanelStandardEditor::CreateEditorFrame()
{
    return new TfreStandardEdit(this);
}

int TfrePanelStandardEditor::AddEditorTab(TfreStandardEdit *Frame)
{
    auto *sheet = new TEditorTabSheet(pclMain);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    Frame->setParent(sheet);
    layout->addWidget(Frame);
    sheet->Frame = Frame;
    sheet->FOnDestroy = [this] { TabDestroy(); };
    Frame->show();
    // The first page added becomes current at once. Signals stay blocked so that the switch is
    // handled once, by the ShowFileIndex call in CreateNewEditor.
    const QSignalBlocker block(pclMain);
    pclMain->addTab(sheet, Frame->GetEditorTitle());
    return pclMain->count() - 1;
}

TfreStandardEdit *TfrePanelStandardEditor::CreateNewEditor()
{
    TfreStandardEdit *frame = CreateEditorFrame();
    frame->setObjectName(QStringLiteral("BrenvoEditor%1").arg(FEditorCounter));
    ++FEditorCounter;
    frame->SetConnection(ConnID() > 0 ? ConnID() : -1);
    frame->NotifySettingsChanged();
    ShowFileIndex(AddEditorTab(frame));
    return frame;
}

TfreStandardEdit *TfrePanelStandardEditor::CreateNewFile()
{
    TfreStandardEdit *frame = CreateNewEditor();
    UpdateTabCaptions();
    if (pclMain->currentIndex() < 0 && pclMain->count() > 0) {
        ShowFileIndex(pclMain->count() - 1);
    }
    return frame;
}

void TfrePanelStandardEditor::ShowFileIndex(int Index)
{
    {
        // currentChanged comes only with a real change, so it is blocked and pclMainChange is
        // called directly. It then runs once, even when Index is already current.
        const QSignalBlocker block(pclMain);
        pclMain->setCurrentIndex(Index);
    }
    pclMainChange();
    if (TfreStandardEdit *frame = GetFiles(Index)) {
        frame->Editor()->setFocus();
    }
}

void TfrePanelStandardEditor::UpdateTabCaptions()
{
    for (int i = 0; i < pclMain->count(); ++i) {
        if (TfreStandardEdit *frame = GetFiles(i)) {
            pclMain->setTabText(i, frame->GetEditorTitle());
        }
    }
    // The active tab's title can be part of the panel caption, so a new title has to be announced.
    // This also restarts the short close delay in TabCanClose.
    pclMainChange();
}

void TfrePanelStandardEditor::ActivateFile(TfreStandardEdit *Edit)
{
    const int index = IndexOfFile(Edit);
    if (index >= 0) {
        ShowFileIndex(index);
    }
}

void TfrePanelStandardEditor::UpdateCloseButtons()
{
    const bool show = StandardEditorConfig()->TabClosePosition != tcpNone;
    QTabBar *bar = pclMain->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
            if (QWidget *button = bar->tabButton(i, side)) {
                button->setVisible(show && i == pclMain->currentIndex());
            }
        }
    }
}

void TfrePanelStandardEditor::pclMainChange()
{
    if (FDestroying || pclMain->count() == 0) {
        return;
    }
    const int active = pclMain->currentIndex();
    TfreStandardEdit *frame = GetFiles(active);
    // The old frame is looked up through FCurFile, so the index may be overwritten only after
    // DeActivate. With FCurFile 0 and tab 2 now current, frame 2 is activated, frame 0
    // deactivated, and FCurFile becomes 2.
    if (active != FCurFile) {
        if (frame) {
            frame->Activate();
        }
        if (TfreStandardEdit *old = GetFiles(FCurFile); old && old != frame) {
            old->DeActivate();
        }
        FCurFile = active;
        if (frame && frame->Editor()->isVisible()) {
            frame->Editor()->setFocus();
        }
    } else if (frame) {
        frame->Activate();
    }
    if (ModulePanelManager) {
        ModulePanelManager->PanelCaptionChanged(this);
    }
    UpdateCloseButtons();
    FTabChange = QDateTime::currentDateTime();
}

void TfrePanelStandardEditor::ActivateNextFile()
{
    const int count = pclMain->count();
    if (count == 0) {
        return;
    }
    const int current = pclMain->currentIndex();
    // Wraps around: with three tabs, 2 goes to 0, and in ActivatePreviousFile 0 goes to 2. A
    // single tab yields itself, and nothing happens.
    const int next = current >= count - 1 ? 0 : current + 1;
    if (next != current) {
        ShowFileIndex(next);
    }
}

void TfrePanelStandardEditor::ActivatePreviousFile()
{
    const int count = pclMain->count();
    if (count == 0) {
        return;
    }
    const int current = pclMain->currentIndex();
    const int previous = current <= 0 ? count - 1 : current - 1;
    if (previous != current) {
        ShowFileIndex(previous);
    }
}

bool TfrePanelStandardEditor::CloseFileIndex(int Index)
{
    TfreStandardEdit *frame = GetFiles(Index);
    if (frame == nullptr || TabRefusesCloseWhileRunning(frame)) {
        return false;
    }
    // An unmodified text closes without asking CanCloseFile. The running check comes before both
    // cases, so neither can close a busy tab.
    if (!frame->Editor()->isModified() || CanCloseFile(Index)) {
        CloseThisFile(frame);
        return true;
    }
    return false;
}

void TfrePanelStandardEditor::CloseThisFile(TfreStandardEdit *Edit)
{
    if (FDestroying) {
        return;
    }
    const int index = IndexOfFile(Edit);
    if (index < 0) {
        return;
    }
    const bool wasLast = index == pclMain->count() - 1;
    auto *sheet = static_cast<TEditorTabSheet *>(pclMain->widget(index));
    // The replacement tab is made further down in this method, so the page's callback is cleared
    // and TabDestroy stays out of it.
    sheet->FOnDestroy = nullptr;
    delete sheet->Frame;
    sheet->Frame = nullptr;
    {
        const QSignalBlocker block(pclMain);
        pclMain->removeTab(index);
    }
    delete sheet;
    if (pclMain->count() == 0) {
        CreateNewFile();
        return;
    }
    // Closing the last of three tabs sets FCurFile to 1, the same as the current index, so
    // pclMainChange only activates that frame again. Closing tab 0 sets FCurFile to -1, and the
    // frame that moved up to 0 goes through a full switch with nothing to deactivate.
    if (wasLast) {
        FCurFile = pclMain->count() - 1;
        const QSignalBlocker block(pclMain);
        pclMain->setCurrentIndex(FCurFile);
    } else {
        FCurFile = -1;
        const QSignalBlocker block(pclMain);
        pclMain->setCurrentIndex(index);
    }
    pclMainChange();
}

bool TfrePanelStandardEditor::TabCanClose(int Index, bool ShiftHeld)
{
    // A click that has just switched tabs should not close one as well, so requests within half
    // the double-click interval are refused: at 400 ms, those less than 200 ms after the last
    // pclMainChange.
    const qint64 sinceChange = FTabChange.msecsTo(QDateTime::currentDateTime());
    if (sinceChange < QGuiApplication::styleHints()->mouseDoubleClickInterval() / 2) {
        return false;
    }
    if (TabRefusesCloseWhileRunning(GetFiles(Index))) {
        return false;
    }
    // Shift skips CanCloseFile, but not the two refusals above.
    const bool close = ShiftHeld || CanCloseFile(Index);
    if (close && QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
    return close;
}

void TfrePanelStandardEditor::TabClose(int Index)
{
    auto *sheet = qobject_cast<TEditorTabSheet *>(pclMain->widget(Index));
    if (sheet == nullptr) {
        return;
    }
    // Unlike in CloseThisFile, FOnDestroy stays set, so deleting the only page leads through
    // TabDestroy to CreateNewFile. This depends on removeTab coming before the delete, so that the
    // count is already 0.
    delete sheet->Frame;
    sheet->Frame = nullptr;
    // Reset before removeTab, which can emit currentChanged at once. pclMainChange then finds no
    // old frame instead of taking a shifted neighbour for it.
    FCurFile = -1;
    pclMain->removeTab(Index);
    // The page goes last; when it was the only one, a new empty tab takes its place.
    delete sheet;
    pclMainChange();
}

void TfrePanelStandardEditor::TabDestroy()
{
    if (!FDestroying && pclMain->count() == 0) {
        CreateNewFile();
    }
}

TfreStandardEdit *TfrePanelStandardEditor::GetReusableFile()
{
    TfreStandardEdit *current = GetCurrentFile();
    if (current && current->CanBeReUsed()) {
        return current;
    }
    return CreateNewEditor();
}

TfreStandardEdit *TfrePanelStandardEditor::OpenThisFile(const QString &FileName)
{
    TfreStandardEdit *frame = GetReusableFile();
    frame->OpenThisFile(FileName);
    UpdateTabCaptions();
    return frame;
}

TfreStandardEdit *TfrePanelStandardEditor::OpenThisSource(QIODevice &Stream,
                                                          const QString &AProposedName)
{
    TfreStandardEdit *frame = GetReusableFile();
    frame->OpenThisSource(Stream, ApplyKeywordCase(AProposedName));
    UpdateTabCaptions();
    return frame;
}

TfreStandardEdit *TfrePanelStandardEditor::OpenThisSource(const QString &Source,
                                                          const QString &AProposedName)
{
    QByteArray data = Source.toUtf8();
    // The buffer refers to data without copying it, so data must outlive it, and the frame has to
    // finish reading before this call returns.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return OpenThisSource(buffer, AProposedName);
}

QString TfrePanelStandardEditor::GetPanelCaption() const
{
    QString caption = TfreBasicConnectedModulePanel::GetPanelCaption();
    TfreStandardEdit *frame = GetCurrentFile();
    if (frame == nullptr || ConnID() <= 0) {
        return caption;
    }
    caption += QStringLiteral(" - ");
    if (!frame->FileName().isEmpty()) {
        QFont font = this->font();
        font.setBold(true);
        const QFontMetrics metrics(font);
        // The file name gets the width that is left, at least 0: a panel 800 wide with a caption
        // of 200 leaves 450. Eliding in the middle keeps the start of the path and the file name
        // at its end.
        const int room = qMax(0, width() - metrics.horizontalAdvance(caption) - 150);
        return caption + metrics.elidedText(frame->FileName(), Qt::ElideMiddle, room);
    }
    return caption + pclMain->tabText(pclMain->currentIndex());
}

void TfrePanelStandardEditor::SetConnection(TConnID Value)
{
    // Must run before the base class takes the new value, because the cache is dropped under the
    // old id.
    if (ConnID() > 0) {
        CompletionCache()->DropConnection(ConnID());
    }
    TfreBasicConnectedModulePanel::SetConnection(Value);
    if (ModulePanelManager) {
        ModulePanelManager->PanelCaptionChanged(this);
    }
    for (int i = 0; i < pclMain->count(); ++i) {
        if (TfreStandardEdit *frame = GetFiles(i)) {
            frame->SetConnection(Value);
        }
    }
}

void TfrePanelStandardEditor::Activate()
{
    TfreBasicConnectedModulePanel::Activate();
    if (FDestroying) {
        return;
    }
    // The editor takes the focus on the first visible activation, or when no control or only the
    // tab control is remembered. FActiveControl is a QPointer and turns null when its editor is
    // deleted, so closing that tab leads back here.
    if ((FFirstActivate && isVisible()) || !FActiveControl || FActiveControl == pclMain) {
        if (TfreStandardEdit *frame = GetCurrentFile()) {
            frame->Editor()->setFocus();
            FActiveControl = frame->Editor();
        }
        FFirstActivate = false;
    }
}
