#pragma once

// Shared helpers of the settings page tests: controls found by name, a setting found by its
// "<Item>.<Property>" path, and a control's value set and read whatever its kind.

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVariant>

template <class T> T *SettingsChild(QWidget *page, const QString &name)
{
    T *child = page->findChild<T *>(name);
    if (!child) {
        qFatal("no %s on the page", qPrintable(name));
    }
    return child;
}

// The property behind a setting path such as "Oracle.Tools.ExpDpPath".
inline const TConfigProperty &SettingProperty(const QString &path)
{
    const QStringList parts = path.split(u'.');
    TConfigItem *item = nullptr;
    if (ConfigManager) {
        for (const auto &top : ConfigManager->Items()) {
            if (top->Name() == parts.first()) {
                item = top.get();
            }
        }
    } else if (parts.first() == QLatin1String("Oracle")) {
        item = OracleConfig();
    } else if (parts.first() == QLatin1String("Interface")) {
        item = InterfaceConfig();
    } else if (parts.first() == QLatin1String("General")) {
        item = GeneralConfig();
    }
    for (qsizetype i = 1; item && i + 1 < parts.size(); ++i) {
        const TConfigProperty *sub = item->FindProperty(parts[i]);
        item = sub ? sub->Item : nullptr;
    }
    const TConfigProperty *prop = item ? item->FindProperty(parts.last()) : nullptr;
    if (!prop) {
        qFatal("no setting %s", qPrintable(path));
    }
    return *prop;
}

inline QVariant SettingValue(const QString &path)
{
    return SettingProperty(path).Get();
}

inline void SetSettingValue(const QString &path, const QVariant &value)
{
    SettingProperty(path).Set(value);
}

// Check boxes take a bool, spin boxes a number, edit boxes a text, lists the text of an item.
inline void SetControlValue(QWidget *control, const QVariant &value)
{
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        box->setChecked(value.toBool());
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        spin->setValue(value.toInt());
    } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(control)) {
        dspin->setValue(value.toDouble());
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(value.toString());
    } else if (auto *list = qobject_cast<QComboBox *>(control)) {
        const int index = list->findText(value.toString(), Qt::MatchExactly);
        if (index < 0) {
            qFatal("%s has no item %s", qPrintable(control->objectName()),
                   qPrintable(value.toString()));
        }
        list->setCurrentIndex(index);
    } else {
        qFatal("no way to set %s", qPrintable(control->objectName()));
    }
}

inline QVariant ControlValue(QWidget *control)
{
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        return box->isChecked();
    }
    if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        return spin->value();
    }
    if (auto *dspin = qobject_cast<QDoubleSpinBox *>(control)) {
        return dspin->value();
    }
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        return edit->text();
    }
    if (auto *list = qobject_cast<QComboBox *>(control)) {
        return list->currentText();
    }
    qFatal("no way to read %s", qPrintable(control->objectName()));
}
