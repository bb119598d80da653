#include "editors/ParametersDialog.h"

#include "editors/EditorSettings.h"
#include "editors/ParameterManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// The date picker shows this moment as "?": no date chosen yet.
const QDateTime &ParamDialogNoDate()
{
    static const QDateTime none(QDate(100, 1, 1), QTime(0, 0));
    return none;
}

TConfigStringList *ParamDialogSettings()
{
    return StandardEditorConfig()->SQLEditor->Parameters.get();
}

// Gives a restored or stored settings line its type and value for Param.
void ParamDialogRestore(TParameter *Param)
{
    const QString prefix = Param->Name + QLatin1Char(',');
    for (const QString &line : *ParamDialogSettings()) {
        if (!line.startsWith(prefix)) {
            continue;
        }
        const QString rest = line.mid(prefix.size(), 255);
        const int comma = rest.indexOf(QLatin1Char(','));
        const QString typeName = comma < 0 ? rest : rest.left(comma);
        Param->Datatype = ParamTypeFromName(typeName);
        const QString value = comma < 0 ? QString() : rest.mid(comma + 1, 255);
        if (!value.isEmpty()) {
            Param->SetValueAsString(value);
        }
    }
}

} // namespace

TfrmParameterDialog::TfrmParameterDialog(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmParameterDialog"));
    setWindowTitle(tr("Parameters"));
    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(4, 4, 4, 4);
    pnlContainer = new QWidget(pnlMain);
    pnlContainer->setObjectName(QStringLiteral("pnlContainer"));
    mainLayout->addWidget(pnlContainer);
    auto *containerLayout = new QVBoxLayout(pnlContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    plxParameters = new QTableWidget(0, 3, pnlContainer);
    plxParameters->setObjectName(QStringLiteral("plxParameters"));
    plxParameters->setHorizontalHeaderLabels({tr("Name"), tr("Type"), tr("Value")});
    plxParameters->verticalHeader()->hide();
    plxParameters->horizontalHeader()->setStretchLastSection(true);
    plxParameters->setSelectionBehavior(QAbstractItemView::SelectRows);
    plxParameters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    containerLayout->addWidget(plxParameters);
    resize(460, 260);
}

QWidget *TfrmParameterDialog::MakeValueEditor(int Row, int TypeIndex, const QString &Text)
{
    // The editor replaced goes later (deleteLater); it must not be found by name meanwhile.
    if (QWidget *old = plxParameters->cellWidget(Row, 2)) {
        old->setObjectName(QString());
    }
    QWidget *editor = nullptr;
    if (TypeIndex == ptDate) {
        auto *picker = new QDateTimeEdit(plxParameters);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        picker->setMinimumDateTime(ParamDialogNoDate());
        picker->setSpecialValueText(QStringLiteral("?"));
        const QVariant value = ParamTextToValue(ptDate, Text);
        picker->setDateTime(value.isValid() ? value.toDateTime() : ParamDialogNoDate());
        editor = picker;
    } else if (TypeIndex == ptBoolean) {
        auto *toggle = new QCheckBox(plxParameters);
        const QVariant value = ParamTextToValue(ptBoolean, Text);
        toggle->setTristate(true);
        toggle->setCheckState(!value.isValid() ? Qt::PartiallyChecked
                                               : (value.toBool() ? Qt::Checked : Qt::Unchecked));
        editor = toggle;
    } else {
        auto *edit = new QLineEdit(Text.isEmpty() ? QStringLiteral("?") : Text, plxParameters);
        editor = edit;
    }
    editor->setObjectName(QStringLiteral("paramvalue%1").arg(Row));
    plxParameters->setCellWidget(Row, 2, editor);
    return editor;
}

void TfrmParameterDialog::FormShow()
{
    TfrmBasicOkCancelDialog::FormShow();
    plxParameters->setRowCount(0);
    if (ParameterManager == nullptr) {
        return;
    }
    plxParameters->setRowCount(int(ActualParameters.size()));
    for (int i = 0; i < ActualParameters.size(); ++i) {
        TParameter *param = ParameterManager->FindParameter(ActualParameters.at(i));
        auto *nameItem = new QTableWidgetItem(ActualParameters.at(i));
        QFont bold = nameItem->font();
        bold.setBold(true);
        nameItem->setFont(bold);
        plxParameters->setItem(i, 0, nameItem);
        if (param == nullptr) {
            continue;
        }
        if (param->Datatype == ptUndefined) {
            ParamDialogRestore(param);
        }
        auto *typeBox = new QComboBox(plxParameters);
        typeBox->setObjectName(QStringLiteral("paramtype%1").arg(i));
        typeBox->addItems(ParamTypeNames());
        typeBox->setCurrentIndex(int(param->Datatype));
        plxParameters->setCellWidget(i, 1, typeBox);
        MakeValueEditor(i, int(param->Datatype), param->ValueAsString());
        // A date picker or toggle cannot hold every text, so the editor follows the type; the
        // text typed so far goes over when the new editor can show it.
        connect(typeBox, &QComboBox::currentIndexChanged, this, [this, i](int typeIndex) {
            const QString text = ParamValueText(i);
            MakeValueEditor(i, typeIndex, text);
        });
    }
}

QString TfrmParameterDialog::ParamTypeText(int i) const
{
    auto *box = qobject_cast<QComboBox *>(plxParameters->cellWidget(i, 1));
    return box ? box->currentText() : QString();
}

QString TfrmParameterDialog::ParamValueText(int i) const
{
    QWidget *editor = plxParameters->cellWidget(i, 2);
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        return edit->text() == QLatin1String("?") ? QString() : edit->text();
    }
    if (auto *picker = qobject_cast<QDateTimeEdit *>(editor)) {
        if (picker->dateTime() == ParamDialogNoDate()) {
            return QString();
        }
        return ParamValueToText(ptDate, picker->dateTime());
    }
    if (auto *toggle = qobject_cast<QCheckBox *>(editor)) {
        switch (toggle->checkState()) {
        case Qt::Checked:
            return QStringLiteral("TRUE");
        case Qt::Unchecked:
            return QStringLiteral("FALSE");
        default:
            return QString();
        }
    }
    return QString();
}

void TfrmParameterDialog::accept()
{
    btnOkClick();
    TfrmBasicOkCancelDialog::accept();
}

void TfrmParameterDialog::btnOkClick()
{
    // An edit still open commits its text when it loses the focus.
    plxParameters->setFocus();
    QApplication::processEvents();
    btnOk->setFocus();
    if (ParameterManager == nullptr) {
        return;
    }
    TConfigStringList *settings = ParamDialogSettings();
    bool handled = false;
    for (int i = 0; i < ActualParameters.size() && i < plxParameters->rowCount(); ++i) {
        TParameter *param = ParameterManager->FindParameter(ActualParameters.at(i));
        if (param == nullptr) {
            continue;
        }
        param->Datatype = ParamTypeFromName(ParamTypeText(i));
        param->SetValueAsString(ParamValueText(i));
        const QString prefix = param->Name + QLatin1Char(',');
        for (int k = int(settings->size()) - 1; k >= 0; --k) {
            if (settings->at(k).left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0) {
                settings->removeAt(k);
            }
        }
        settings->append(prefix + ParamTypeNames().at(int(param->Datatype)) + QLatin1Char(',') +
                         param->ValueAsString());
        handled = true;
    }
    if (handled) {
        WriteEditorConfigItem(StandardEditorConfig()->SQLEditor.get());
    }
}
