#include "core/FrameConfig.h"

#include <QSettings>
#include <QWidget>

namespace {

QString FrameConfigFormKey(const QWidget *form)
{
    return QStringLiteral("FormPos/") + QString::fromLatin1(form->metaObject()->className());
}

QSettings FrameConfigStore()
{
    return QSettings(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
}

} // namespace

TFrameSettings &FrameSettings()
{
    static TFrameSettings settings;
    return settings;
}

void ReadFrameSettings()
{
    QSettings store = FrameConfigStore();
    auto &s = FrameSettings();
    bool ok = false;
    int width = store.value(QStringLiteral("Interface/MainTreeWidth")).toInt(&ok);
    if (ok) {
        s.MainTreeWidth = width;
    }
}

void WriteNavigatorSize()
{
    QSettings store = FrameConfigStore();
    store.setValue(QStringLiteral("Interface/MainTreeWidth"), FrameSettings().MainTreeWidth);
}

bool ReadFormPos(QWidget *form)
{
    QSettings store = FrameConfigStore();
    store.beginGroup(FrameConfigFormKey(form));
    if (!store.contains(QStringLiteral("Left"))) {
        return false;
    }
    const int left = store.value(QStringLiteral("Left")).toInt();
    const int top = store.value(QStringLiteral("Top")).toInt();
    const int width = store.value(QStringLiteral("Width"), form->width()).toInt();
    const int height = store.value(QStringLiteral("Height"), form->height()).toInt();
    form->setGeometry(left, top, width, height);
    if (store.value(QStringLiteral("Maximized")).toInt() == 1) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    }
    return true;
}

void WriteFormPos(QWidget *form)
{
    QSettings store = FrameConfigStore();
    store.remove(FrameConfigFormKey(form));
    store.beginGroup(FrameConfigFormKey(form));
    const QRect normal = form->isMaximized() ? form->normalGeometry() : form->geometry();
    store.setValue(QStringLiteral("Left"), normal.left());
    store.setValue(QStringLiteral("Top"), normal.top());
    store.setValue(QStringLiteral("Width"), normal.width());
    store.setValue(QStringLiteral("Height"), normal.height());
    store.setValue(QStringLiteral("Maximized"), form->isMaximized() ? 1 : 0);
}

void CreateConfigStore()
{
    FrameSettings() = TFrameSettings();
    ReadFrameSettings();
}

void FreeConfigStore() {}
