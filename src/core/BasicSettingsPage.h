#pragma once

#include "core/BasicForms.h"
#include "core/ConfigStore.h"

#include <QList>

#include <stdexcept>
#include <utility>

class QsciLexer;

// What a page keeps in the store outside the configuration items: the colours and font styles of
// highlighters and stylers. The settings dialog writes them once every page has saved.
struct TSettingsStoreWrites {
    QList<QsciLexer *> Highlighters; // owned by the page; written under Highlighter\<class>
    QList<std::pair<QString, QList<TStylerStyleSettings>>> Stylers; // class name, its styles
};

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

    // A page whose changes act while it is open (not only through the configuration items) keeps
    // their state before the pages save, and puts it back when a later page refuses its value.
    virtual void TakeSnapshot() {}
    virtual void RestoreSnapshot() {}
    // The store settings of the page as its last SaveSettings left them; none by default.
    virtual void GetStoreWrites(TSettingsStoreWrites &Writes) const { (void)Writes; }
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
