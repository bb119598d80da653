#pragma once

// Drives settings pages through their named controls and reads the settings they edit.

#include "core/BasicSettingsPage.h"
#include "core/ColorSelect.h"
#include "core/ConfigManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace SettingsPageTest
{

// A setting by its name "<Item>.<Sub-item>....<Property>" in the store's property tables.
inline const TConfigProperty *SettingNamed(const QString &name)
{
    const QStringList parts = name.split(u'.');
    TConfigItem *item = nullptr;
    for (const auto &top : ConfigManager->Items()) {
        if (top->Name() == parts.first()) {
            item = top.get();
        }
    }
    for (qsizetype i = 1; item && i < parts.size() - 1; ++i) {
        const TConfigProperty *sub = item->FindProperty(parts[i]);
        item = sub ? sub->Item : nullptr;
    }
    const TConfigProperty *property = item ? item->FindProperty(parts.last()) : nullptr;
    if (!property || !property->Get) {
        qFatal("no setting %s", qPrintable(name));
    }
    return property;
}

template <class T> inline T *PageControl(QWidget *page, const QString &name)
{
    T *control = page->findChild<T *>(name);
    if (!control) {
        qFatal("no %s on the page", qPrintable(name));
    }
    return control;
}

// What a control shows, as the number its setting keeps.
inline qint64 ControlValue(QWidget *page, const QString &name)
{
    QWidget *control = PageControl<QWidget>(page, name);
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        return box->isChecked() ? 1 : 0;
    }
    if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        return spin->value();
    }
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        bool ok = false;
        const qint64 value = edit->text().toLongLong(&ok);
        return ok ? value : -999999;
    }
    if (auto *list = qobject_cast<QComboBox *>(control)) {
        return list->currentIndex();
    }
    if (auto *color = qobject_cast<TfraColorSelect *>(control)) {
        return color->SelectionColor();
    }
    qFatal("no way to read %s", qPrintable(name));
}

inline void SetControlValue(QWidget *page, const QString &name, qint64 value)
{
    QWidget *control = PageControl<QWidget>(page, name);
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        box->setChecked(value != 0);
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        spin->setValue(int(value));
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(QString::number(value));
    } else if (auto *list = qobject_cast<QComboBox *>(control)) {
        list->setCurrentIndex(int(value));
    } else if (auto *color = qobject_cast<TfraColorSelect *>(control)) {
        color->SetSelectionColor(TColor(value));
    } else {
        qFatal("no way to set %s", qPrintable(name));
    }
}

// Types into a box as a user would, past what a spin box accepts from its arrows.
inline void TypeInto(QWidget *page, const QString &name, const QString &text)
{
    QWidget *control = PageControl<QWidget>(page, name);
    QLineEdit *edit = qobject_cast<QLineEdit *>(control);
    if (!edit) {
        edit = control->findChild<QLineEdit *>();
    }
    QVERIFY(edit);
    edit->setText(text);
}

inline QString SaveError(TfreBasicSettingsPage &page)
{
    try {
        page.SaveSettings();
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

} // namespace SettingsPageTest
