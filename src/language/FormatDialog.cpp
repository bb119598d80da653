#include "language/FormatDialog.h"

#include "core/ConfigManager.h"
#include "core/SearchManager.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{

TFormatterConfig *FormatDlgSettings()
{
    return TSearchManager::Options()->Formatter.get();
}

} // namespace

TfrmFormatDialog::TfrmFormatDialog(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmFormatDialog"));
    setWindowTitle(tr("Format text"));
    auto *grid = new QGridLayout(pnlMain);
    lblPrefix = new QLabel(tr("Insert text before:"), pnlMain);
    lblPrefix->setObjectName(QStringLiteral("lblPrefix"));
    edtPrefix = new QLineEdit(pnlMain);
    edtPrefix->setObjectName(QStringLiteral("edtPrefix"));
    lblPostfix = new QLabel(tr("Insert text after:"), pnlMain);
    lblPostfix->setObjectName(QStringLiteral("lblPostfix"));
    edtPostfix = new QLineEdit(pnlMain);
    edtPostfix->setObjectName(QStringLiteral("edtPostfix"));
    cbPreserve = new QCheckBox(tr("Preserve indentation of selected text"), pnlMain);
    cbPreserve->setObjectName(QStringLiteral("cbPreserve"));
    lblPrefix->setBuddy(edtPrefix);
    lblPostfix->setBuddy(edtPostfix);
    grid->addWidget(lblPrefix, 0, 0);
    grid->addWidget(edtPrefix, 0, 1);
    grid->addWidget(lblPostfix, 1, 0);
    grid->addWidget(edtPostfix, 1, 1);
    grid->addWidget(cbPreserve, 2, 0, 1, 2);
    FormCreate();
    const TFormatterConfig *s = FormatDlgSettings();
    edtPrefix->setText(s->FormatTextPrefix);
    edtPostfix->setText(s->FormatTextPostfix);
    cbPreserve->setChecked(s->FormatTextPreserveIndentation);
    edtPrefix->setFocus();
}

void TfrmFormatDialog::done(int result)
{
    TFormatterConfig *s = FormatDlgSettings();
    s->FormatTextPrefix = edtPrefix->text();
    s->FormatTextPostfix = edtPostfix->text();
    s->FormatTextPreserveIndentation = cbPreserve->isChecked();
    TfrmBasicOkCancelDialog::done(result);
}

