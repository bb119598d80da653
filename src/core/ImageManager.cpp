#include "core/ImageManager.h"

#include "core/TabStyling.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolBar>

TImageManager *ImageManager = nullptr;

void TImageList::AddDrawn(int count, TPainter painter)
{
    FPainter = std::move(painter);
    for (int i = 0; i < count; ++i) {
        FImages.append(QPixmap());
        FDrawn.append(false);
    }
}

QIcon TImageList::ThemeIcon(int index) const
{
    if (!FThemeList) {
        return {};
    }
    const QString name = ImageIconName(*FThemeList, index);
    if (name.isEmpty()) {
        return {};
    }
    UseIconTheme();
    return QIcon::fromTheme(name);
}

QIcon TImageList::Icon(int index) const
{
    const QIcon themed = ThemeIcon(index);
    return themed.isNull() ? QIcon(Image(index)) : themed;
}

QPixmap TImageList::Image(int index) const
{
    const QIcon themed = ThemeIcon(index);
    if (!themed.isNull()) {
        return themed.pixmap(FSize);
    }
    if (index < 0 || index >= FImages.size()) {
        return {};
    }
    if (index < FDrawn.size() && !FDrawn.at(index) && FPainter) {
        FImages[index] = FPainter(index);
        FDrawn[index] = true;
    }
    return FImages.at(index);
}

namespace
{

void ImgLines(QPainter &p, int x, int y, int count, int width)
{
    for (int i = 0; i < count; ++i) {
        p.drawLine(QPointF(x, y + i * 4), QPointF(x + width - (i % 2) * 4, y + i * 4));
    }
}

void ImgCylinder(QPainter &p)
{
    p.drawEllipse(QRectF(6, 4, 20, 7));
    p.drawLine(QPointF(6, 7.5), QPointF(6, 25));
    p.drawLine(QPointF(26, 7.5), QPointF(26, 25));
    p.drawArc(QRectF(6, 21, 20, 7), 180 * 16, 180 * 16);
}

void ImgInfo(QPainter &p, double cx, double cy)
{
    p.drawEllipse(QPointF(cx, cy), 5.5, 5.5);
    p.drawLine(QPointF(cx, cy - 1), QPointF(cx, cy + 3));
    p.drawPoint(QPointF(cx, cy - 3.2));
}

void ImgFolder(QPainter &p, bool open)
{
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(15, 11);
    back.lineTo(28, 11);
    back.lineTo(28, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    p.drawPath(back);
    if (open) {
        QPainterPath front;
        front.moveTo(3, 26);
        front.lineTo(8, 15);
        front.lineTo(31, 15);
        front.lineTo(28, 26);
        p.drawPath(front);
    }
}

void ImgPerson(QPainter &p, double x, double y, double s)
{
    p.drawEllipse(QPointF(x, y), 3.5 * s, 3.5 * s);
    p.drawArc(QRectF(x - 7 * s, y + 5 * s, 14 * s, 12 * s), 0, 180 * 16);
}

void ImgNodeTree(QPainter &p)
{
    p.drawRect(QRectF(4, 4, 8, 6));
    p.drawRect(QRectF(18, 13, 10, 6));
    p.drawRect(QRectF(18, 23, 10, 6));
    p.drawLine(QPointF(8, 10), QPointF(8, 26));
    p.drawLine(QPointF(8, 16), QPointF(18, 16));
    p.drawLine(QPointF(8, 26), QPointF(18, 26));
}

void ImgPaint(QPainter &p, int index)
{
    switch (index) {
    case TImageManager::imgLink:
        p.drawRoundedRect(QRectF(3, 11, 15, 10), 5, 5);
        p.drawRoundedRect(QRectF(14, 11, 15, 10), 5, 5);
        break;
    case TImageManager::imgFolder:
        ImgFolder(p, false);
        break;
    case TImageManager::imgFolderOpen:
        ImgFolder(p, true);
        break;
    case TImageManager::imgLocalOracleInfo:
        p.drawRect(QRectF(3, 5, 26, 17));
        p.drawLine(QPointF(16, 22), QPointF(16, 27));
        p.drawLine(QPointF(9, 27), QPointF(23, 27));
        ImgInfo(p, 16, 13.5);
        break;
    case TImageManager::imgOracleInfo:
        ImgCylinder(p);
        ImgInfo(p, 16, 18);
        break;
    case TImageManager::imgEventMonitor: {
        QPainterPath bolt;
        bolt.moveTo(19, 2);
        bolt.lineTo(8, 18);
        bolt.lineTo(16, 18);
        bolt.lineTo(12, 30);
        bolt.lineTo(25, 13);
        bolt.lineTo(17, 13);
        bolt.closeSubpath();
        p.drawPath(bolt);
        break;
    }
    case TImageManager::imgLogMiner:
        DrawPageShape(p);
        ImgLines(p, 10, 13, 3, 10);
        p.drawEllipse(QPointF(20, 22), 5, 5);
        p.drawLine(QPointF(23.5, 25.5), QPointF(29, 31));
        break;
    case TImageManager::imgPlsqlDebugger:
        p.drawEllipse(QRectF(10, 9, 12, 18));
        p.drawEllipse(QRectF(12.5, 4, 7, 6));
        for (int i = 0; i < 3; ++i) {
            const double y = 13 + i * 5;
            p.drawLine(QPointF(10, y), QPointF(4, y - 2 + i * 2));
            p.drawLine(QPointF(22, y), QPointF(28, y - 2 + i * 2));
        }
        break;
    case TImageManager::imgPlsqlEditor:
        DrawPageShape(p);
        p.drawArc(QRectF(10, 13, 6, 12), 90 * 16, 180 * 16);
        p.drawArc(QRectF(16, 13, 6, 12), 270 * 16, 180 * 16);
        break;
    case TImageManager::imgPlsqlUnitTester:
        p.drawRect(QRectF(4, 4, 24, 24));
        p.drawLine(QPointF(9, 16), QPointF(14, 22));
        p.drawLine(QPointF(14, 22), QPointF(24, 9));
        break;
    case TImageManager::imgSchemaBrowser:
        ImgNodeTree(p);
        break;
    case TImageManager::imgScriptExporter:
        DrawPageShape(p);
        p.drawLine(QPointF(11, 19), QPointF(29, 19));
        p.drawLine(QPointF(29, 19), QPointF(24, 14));
        p.drawLine(QPointF(29, 19), QPointF(24, 24));
        break;
    case TImageManager::imgSessionManager:
        ImgPerson(p, 11, 9, 1.0);
        ImgPerson(p, 22, 13, 0.9);
        break;
    case TImageManager::imgSqlEditor:
        DrawPageShape(p);
        ImgLines(p, 10, 13, 4, 12);
        break;
    case TImageManager::imgSqlMonitor: {
        p.drawRect(QRectF(3, 5, 26, 22));
        QPainterPath pulse;
        pulse.moveTo(5, 17);
        pulse.lineTo(11, 17);
        pulse.lineTo(14, 9);
        pulse.lineTo(18, 24);
        pulse.lineTo(21, 17);
        pulse.lineTo(27, 17);
        p.drawPath(pulse);
        break;
    }
    case TImageManager::imgTextTree:
        for (int i = 0; i < 5; ++i) {
            const int indent = (i == 0) ? 0 : (i % 2 ? 6 : 12);
            p.drawLine(QPointF(5 + indent, 6 + i * 5), QPointF(27, 6 + i * 5));
        }
        break;
    case TImageManager::imgElementsBranch:
        p.drawEllipse(QPointF(8, 7), 3.5, 3.5);
        p.drawEllipse(QPointF(24, 16), 3.5, 3.5);
        p.drawEllipse(QPointF(8, 25), 3.5, 3.5);
        p.drawLine(QPointF(8, 10.5), QPointF(8, 21.5));
        p.drawLine(QPointF(8, 16), QPointF(20.5, 16));
        break;
    default:
        break;
    }
}

QPixmap ImgTab(bool active, int style)
{
    QPixmap pixmap(50, 30);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x91, 0x9b, 0x9c));
    p.setBrush(active ? QColor(Qt::white) : QColor(0xe4, 0xe4, 0xe4));
    const double radius = style == 0 ? 3 : (style == 1 ? 8 : 0);
    if (style == 2) {
        QPainterPath path;
        path.moveTo(0, 29);
        path.lineTo(8, 1);
        path.lineTo(42, 1);
        path.lineTo(49, 29);
        p.drawPath(path);
    } else {
        p.drawRoundedRect(QRectF(0.5, 0.5, 49, 29 + (style == 1 ? 10 : 0)), radius, radius);
    }
    return pixmap;
}

} // namespace

void DrawPageShape(QPainter &p)
{
    QPainterPath path;
    path.moveTo(7, 3);
    path.lineTo(19, 3);
    path.lineTo(25, 9);
    path.lineTo(25, 29);
    path.lineTo(7, 29);
    path.closeSubpath();
    p.drawPath(path);
    p.drawLine(QPointF(19, 3), QPointF(19, 9));
    p.drawLine(QPointF(19, 9), QPointF(25, 9));
}

// Icons are drawn on a 32 x 32 grid and scaled; strokes use the ink colour only.
QPixmap DrawIconPixmap(int Size, const QColor &Ink, const std::function<void(QPainter &)> &Paint)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(Size / 32.0, Size / 32.0);
    QPen pen(Ink);
    pen.setWidthF(Size <= 16 ? 2.6 : 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    Paint(p);
    return pixmap;
}

QPixmap DrawModuleImage(int index, int size, const QColor &ink)
{
    return DrawIconPixmap(size, ink, [index](QPainter &p) { ImgPaint(p, index); });
}

TImageManager::TImageManager(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("ImageManager"));
    const QColor black(0x33, 0x33, 0x33);
    const QColor white(Qt::white);
    const QColor grey(0xa0, 0xa0, 0xa0);
    const auto drawn = [](int size, QColor ink) {
        return [size, ink](int index) { return DrawModuleImage(index, size, ink); };
    };
    pilMain16x16_white.AddDrawn(ModuleImageCount, drawn(16, white));
    pilMain16x16_black.AddDrawn(ModuleImageCount, drawn(16, black));
    pilMain32x32_black.AddDrawn(ModuleImageCount, drawn(32, black));
    pilMain32x32_white.AddDrawn(ModuleImageCount, drawn(32, white));
    ilMain.AddDrawn(ModuleImageCount, drawn(16, black));
    ilMainDisabled.AddDrawn(ModuleImageCount, drawn(16, grey));
    // Pairs of inactive and active tab images; the styles use the pairs 0/1, 6/7 and 8/9.
    ilTabs.AddDrawn(10, [](int index) {
        const int tabShapes[] = {0, 0, 0, 0, 0, 0, 1, 1, 2, 2};
        return ImgTab(index % 2 == 1, tabShapes[index]);
    });
    ilMain.SetThemeList(ilkMain);
    pilToolbar16x16.SetThemeList(ilkToolbar);
    UseIconTheme();
    if (qApp) {
        qApp->installEventFilter(this);
    }
    NotifySettingsChanged();
}

TImageManager::~TImageManager()
{
    if (qApp) {
        qApp->removeEventFilter(this);
    }
    if (ImageManager == this) {
        ImageManager = nullptr;
    }
}

bool TImageManager::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        if (auto *bar = qobject_cast<QToolBar *>(watched)) {
            StyleToolBarButtons(bar);
        } else if (auto *menu = qobject_cast<QMenu *>(watched)) {
            for (QAction *action : menu->actions()) {
                ApplyActionImage(action);
            }
        }
        break;
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
        // A toolbar that is already shown gets its later buttons styled as the first ones.
        if (auto *bar = qobject_cast<QToolBar *>(watched); bar && bar->testAttribute(Qt::WA_WState_Polished)) {
            QAction *action = static_cast<QActionEvent *>(event)->action();
            if (event->type() == QEvent::ActionAdded) {
                ApplyActionImage(action);
                // The button exists only once the toolbar has handled the event.
                QMetaObject::invokeMethod(
                    bar, [bar = QPointer<QToolBar>(bar)] { StyleToolBarButtons(bar); },
                    Qt::QueuedConnection);
            } else {
                StyleToolBarButton(bar, action);
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void UseIconTheme()
{
    static const bool done = [] {
        // Without a desktop (offscreen, a bare X server) Qt looks for themes in its resources
        // only: the folders the freedesktop rules name come after the ones Qt knows.
        QStringList paths = QIcon::themeSearchPaths();
        QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
        if (dataDirs.isEmpty()) {
            dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
        }
        for (const QString &dir : dataDirs) {
            const QString icons = QDir(dir).filePath(QStringLiteral("icons"));
            if (!paths.contains(icons)) {
                paths.append(icons);
            }
        }
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackThemeName(QString::fromLatin1(BrenvoIconTheme));
        const QString desktop = QIcon::themeName();
        if (desktop.isEmpty() || desktop == QLatin1String("hicolor")) {
            QIcon::setThemeName(QString::fromLatin1(BrenvoIconTheme));
        }
        return true;
    }();
    Q_UNUSED(done);
}

QIcon ImageIcon(int Index, TImageListKind List)
{
    if (ImageManager) {
        return (List == ilkToolbar ? ImageManager->pilToolbar16x16 : ImageManager->ilMain).Icon(Index);
    }
    const QString name = ImageIconName(List, Index);
    if (name.isEmpty()) {
        return {};
    }
    UseIconTheme();
    return QIcon::fromTheme(name);
}

void SetControlImage(QObject *Control, int Index, TImageListKind List)
{
    Control->setProperty("ImageIndex", Index);
    Control->setProperty("ImageList", int(List));
    const QIcon icon = ImageIcon(Index, List);
    if (auto *action = qobject_cast<QAction *>(Control)) {
        action->setIcon(icon);
    } else if (auto *button = qobject_cast<QAbstractButton *>(Control)) {
        button->setIcon(icon);
    }
}

void ApplyActionImage(QAction *Action)
{
    if (Action == nullptr || Action->isSeparator() || !Action->icon().isNull()) {
        return;
    }
    bool given = false;
    int index = Action->property("ImageIndex").toInt(&given);
    const TImageListKind list =
        Action->property("ImageList").toInt() == ilkToolbar ? ilkToolbar : ilkMain;
    if (!given) {
        index = ActionImageIndex(Action->objectName());
    }
    if (index < 0) {
        return;
    }
    const QIcon icon = ImageIcon(index, list);
    if (!icon.isNull()) {
        Action->setIcon(icon);
    }
}

void TImageManager::NotifySettingsChanged()
{
    DefaultToolBarOfficeStyler.BorderColor = QColor();
}

QString TImageManager::ToolbarStyleSheet() const
{
    const QColor border = DefaultToolBarOfficeStyler.BorderColor;
    return QStringLiteral("QToolBar { spacing: 2px; padding: 1px; border: %1; }")
        .arg(border.isValid() ? QStringLiteral("1px solid ") + border.name()
                              : QStringLiteral("none"));
}
