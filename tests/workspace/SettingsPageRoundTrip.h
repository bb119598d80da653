#pragma once

// Drives a settings page through its named controls: a setting is loaded into a control and a
// value put into the control is saved back into the setting.

#include "core/BasicSettingsPage.h"
#include "core/ColorSelect.h"
#include "core/ConfigStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <vector>

// One control of a page and the setting it edits: the item's key path ("Interface.Navigator"),
// the property, the value stored before loading and the value put into the control to save.
struct TSettingsPageRow {
    QString Control;
    QString Item;
    QString Property;
    QVariant Loaded;
    QVariant Saved;
};
Q_DECLARE_METATYPE(TSettingsPageRow)

using TSettingsItemOf = std::function<TConfigItem *(const QString &path)>;

inline const TConfigProperty &SettingsPageProperty(const TSettingsItemOf &itemOf,
                                                   const TSettingsPageRow &row)
{
    TConfigItem *item = itemOf(row.Item);
    const TConfigProperty *prop = item ? item->FindProperty(row.Property) : nullptr;
    if (!prop) {
        qFatal("no setting %s.%s", qPrintable(row.Item), qPrintable(row.Property));
    }
    return *prop;
}

// What a control shows, in the form of the row's values: a box's tick, a list's index (or its
// text when the setting is a text), a colour frame's colour, an edit box's text.
inline QVariant SettingsPageControlValue(QWidget *control, const QVariant &like)
{
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        return box->isChecked();
    }
    if (auto *list = qobject_cast<QComboBox *>(control)) {
        if (like.typeId() == QMetaType::QString) {
            return list->currentText();
        }
        return list->currentIndex();
    }
    if (auto *frame = qobject_cast<TfraColorSelect *>(control)) {
        return int(frame->SelectionColor());
    }
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        return edit->text();
    }
    qFatal("no way to read %s", qPrintable(control->objectName()));
}

inline void SettingsPageSetControl(QWidget *control, const QVariant &value)
{
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        box->setChecked(value.toBool());
    } else if (auto *list = qobject_cast<QComboBox *>(control)) {
        list->setCurrentIndex(value.typeId() == QMetaType::QString
                                  ? list->findText(value.toString())
                                  : value.toInt());
    } else if (auto *frame = qobject_cast<TfraColorSelect *>(control)) {
        frame->SetColor(TColor(value.toInt()), false);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(value.toString());
    } else {
        qFatal("no way to set %s", qPrintable(control->objectName()));
    }
}

inline bool SettingsPageSame(const QVariant &a, const QVariant &b)
{
    if (b.typeId() == QMetaType::Bool) {
        return a.toBool() == b.toBool();
    }
    if (b.typeId() == QMetaType::QString || a.typeId() == QMetaType::QString) {
        return a.toString() == b.toString();
    }
    return a.toInt() == b.toInt();
}

// Loads row Index of Rows into a fresh page and saves a new value back. While loading, every
// other Boolean setting of the table holds the opposite of the row's value; while saving, every
// other Boolean box of the page holds the row's old value. So a control that reads or writes
// another control's setting shows.
inline void SettingsPageRoundTrip(const std::function<TfreBasicSettingsPage *()> &makePage,
                                  const TSettingsItemOf &itemOf,
                                  const std::vector<TSettingsPageRow> &rows, std::size_t index)
{
    const TSettingsPageRow &row = rows.at(index);
    const TConfigProperty &prop = SettingsPageProperty(itemOf, row);
    const bool boolean = row.Loaded.typeId() == QMetaType::Bool;
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i != index && boolean && rows[i].Loaded.typeId() == QMetaType::Bool) {
            others.push_back(i);
            SettingsPageProperty(itemOf, rows[i]).Set(!row.Loaded.toBool());
        }
    }
    prop.Set(row.Loaded);

    std::unique_ptr<TfreBasicSettingsPage> page(makePage());
    auto *control = page->findChild<QWidget *>(row.Control);
    QVERIFY2(control, qPrintable(row.Control));
    SettingsPageSetControl(control, row.Saved);
    page->LoadSettings();
    const QVariant shown = SettingsPageControlValue(control, row.Loaded);
    QVERIFY2(SettingsPageSame(shown, row.Loaded),
             qPrintable(QStringLiteral("%1 shows %2").arg(row.Control, shown.toString())));

    for (std::size_t i : others) {
        if (auto *box = page->findChild<QCheckBox *>(rows[i].Control)) {
            box->setChecked(row.Loaded.toBool());
        }
    }
    SettingsPageSetControl(control, row.Saved);
    page->SaveSettings();
    const QVariant stored = prop.Get();
    QVERIFY2(SettingsPageSame(stored, row.Saved),
             qPrintable(
                 QStringLiteral("%1.%2 holds %3").arg(row.Item, row.Property, stored.toString())));
}
