#include "workspace/SettingsStandardEditorFiles.h"

#include "editors/EditorSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

TfreSettingsStandardEditorFiles::TfreSettingsStandardEditorFiles(QWidget *owner)
    : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsStandardEditorFiles"));
    auto *layout = new QVBoxLayout(this);

    auto *options = new QGroupBox(tr("Options"), this);
    auto *optionsLayout = new QFormLayout(options);
    speLRUSize = new QSpinBox(options);
    speLRUSize->setObjectName(QStringLiteral("speLRUSize"));
    speLRUSize->setRange(5, 99);
    speLRUSize->setSingleStep(5);
    optionsLayout->addRow(tr("File history length in reopen list"), speLRUSize);
    chkCompletionProposal = new QCheckBox(tr("Auto completion proposal"), options);
    chkCompletionProposal->setObjectName(QStringLiteral("chkCompletionProposal"));
    optionsLayout->addRow(chkCompletionProposal);
    chkCreateBackups = new QCheckBox(tr("Create backup files"), options);
    chkCreateBackups->setObjectName(QStringLiteral("chkCreateBackups"));
    optionsLayout->addRow(chkCreateBackups);
    layout->addWidget(options);

    auto *tabs = new QGroupBox(tr("Tab display style"), this);
    auto *tabsLayout = new QFormLayout(tabs);
    cbbTabStyle = new QComboBox(tabs);
    cbbTabStyle->setObjectName(QStringLiteral("cbbTabStyle"));
    cbbTabStyle->addItems({tr("default"), tr("Button"), tr("Rounded"), tr("Pyramid")});
    tabsLayout->addRow(tr("Tab style"), cbbTabStyle);
    cbbTabClosePosition = new QComboBox(tabs);
    cbbTabClosePosition->setObjectName(QStringLiteral("cbbTabClosePosition"));
    cbbTabClosePosition->addItems({tr("Left"), tr("Right"), tr("-none-")});
    tabsLayout->addRow(tr("Close button position"), cbbTabClosePosition);
    layout->addWidget(tabs);
    layout->addStretch(1);
}

void TfreSettingsStandardEditorFiles::LoadSettings()
{
    const TEditorConfig *config = StandardEditorConfig();
    speLRUSize->setValue(config->SQLEditor->LRUSize);
    chkCompletionProposal->setChecked(config->CompletionProposal);
    chkCreateBackups->setChecked(config->CreateBackups);
    cbbTabStyle->setCurrentIndex(int(config->TabStyle));
    cbbTabClosePosition->setCurrentIndex(int(config->TabClosePosition));
}

void TfreSettingsStandardEditorFiles::SaveSettings()
{
    TEditorConfig *config = StandardEditorConfig();
    const int size = speLRUSize->value();
    for (TFileEditorConfig *editor :
         {static_cast<TFileEditorConfig *>(config->SQLEditor.get()),
          static_cast<TFileEditorConfig *>(config->PLSQLEditor.get())}) {
        editor->LRUSize = size;
        // The list keeps the length it was read with until told the new one.
        editor->LRUFiles->SetMaxCount(size);
        editor->LRUFiles->Cleanup();
    }
    config->CompletionProposal = chkCompletionProposal->isChecked();
    config->CreateBackups = chkCreateBackups->isChecked();
    const int style = cbbTabStyle->currentIndex();
    if (style >= int(tseDefault) && style <= int(tsePyramid)) {
        config->TabStyle = TBrenvoTabStyle(style);
    }
    const int close = cbbTabClosePosition->currentIndex();
    if (close >= int(tcpLeft) && close <= int(tcpNone)) {
        config->TabClosePosition = TTabClosePosition(close);
    }
}
