#pragma once

#include "core/BasicForms.h"

#include <stdexcept>

// Base of every settings page: describes itself, fills its controls from the configuration and
// writes them back (in memory; the store reaches the disk when the settings are saved).
class TfreBasicSettingsPage : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreBasicSettingsPage(QWidget *owner = nullptr) : TfreBasic(owner) {}

    // The page's title as the settings tree shows it.
    virtual QString GetDescription() const = 0;
    virtual void LoadSettings() = 0;
    // Throws ESettingsPageError (or another std::exception) for a value it does not accept.
    virtual void SaveSettings() = 0;
};

class ESettingsPageError : public std::runtime_error
{
public:
    explicit ESettingsPageError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The class reference of a settings page: makes one with the given owner.
using TBasicSettingsPageClass = TfreBasicSettingsPage *(*)(QWidget *owner);
template <class T> TfreBasicSettingsPage *SettingsPageClassOf(QWidget *owner)
{
    return new T(owner);
}

// One settings page shown alone with OK and Cancel; OK takes the page's values over.
class TfrmSinglePageSettings : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    // A failure while the page is made, placed or loaded frees the page and reaches the caller.
    TfrmSinglePageSettings(QWidget *owner, TBasicSettingsPageClass APage);

    TfreBasicSettingsPage *Page() const { return FPage; }
    void accept() override;

    QWidget *pnlContainer = nullptr;

private:
    TfreBasicSettingsPage *FPage = nullptr; // child
};
