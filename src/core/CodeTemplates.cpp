#include "core/CodeTemplates.h"

#include "core/ImageManager.h"
#include "core/ModuleManager.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace
{

void TplLines(QPainter &p, double top, int count)
{
    for (int i = 0; i < count; ++i) {
        p.drawLine(QPointF(11, top + i * 4), QPointF(22, top + i * 4));
    }
}

void TplCylinder(QPainter &p, double left, double top, double width, double height)
{
    p.drawEllipse(QRectF(left, top, width, 6));
    p.drawLine(QPointF(left, top + 3), QPointF(left, top + height));
    p.drawLine(QPointF(left + width, top + 3), QPointF(left + width, top + height));
    p.drawArc(QRectF(left, top + height - 3, width, 6), 180 * 16, 180 * 16);
}

void TplGrid(QPainter &p, double left, double top, double width, double height)
{
    p.drawRect(QRectF(left, top, width, height));
    p.drawLine(QPointF(left, top + height / 3), QPointF(left + width, top + height / 3));
    p.drawLine(QPointF(left + width / 2, top), QPointF(left + width / 2, top + height));
}

bool TplPaint(QPainter &p, const QString &Name)
{
    if (Name == QLatin1String("TTEMPLATECONNECTION")) {
        TplCylinder(p, 4, 4, 14, 18);
        p.drawLine(QPointF(18, 20), QPointF(28, 20));
        p.drawEllipse(QPointF(25, 26), 3.5, 3.5);
        p.drawLine(QPointF(25, 20), QPointF(25, 22.5));
    } else if (Name == QLatin1String("TTEMPLATEDMLSTATEMENT")) {
        TplGrid(p, 3, 5, 20, 14);
        QPainterPath pencil;
        pencil.moveTo(16, 28);
        pencil.lineTo(17, 23);
        pencil.lineTo(27, 13);
        pencil.lineTo(30, 16);
        pencil.lineTo(20, 26);
        pencil.closeSubpath();
        p.drawPath(pencil);
    } else if (Name == QLatin1String("TTEMPLATEEMPTYPLSQL")) {
        DrawPageShape(p);
        p.drawArc(QRectF(11, 13, 5, 11), 90 * 16, 180 * 16);
        p.drawArc(QRectF(17, 13, 5, 11), 270 * 16, 180 * 16);
    } else if (Name == QLatin1String("TTEMPLATEEMPTYSQL")) {
        DrawPageShape(p);
        TplLines(p, 14, 3);
    } else if (Name == QLatin1String("TTEMPLATEPACKAGE")) {
        p.drawRect(QRectF(5, 10, 22, 18));
        p.drawLine(QPointF(5, 10), QPointF(10, 4));
        p.drawLine(QPointF(27, 10), QPointF(22, 4));
        p.drawLine(QPointF(10, 4), QPointF(22, 4));
        p.drawLine(QPointF(16, 10), QPointF(16, 28));
    } else if (Name == QLatin1String("TTEMPLATESQLQUERY")) {
        TplGrid(p, 3, 4, 18, 13);
        p.drawEllipse(QPointF(20, 21), 6, 6);
        p.drawLine(QPointF(24.5, 25.5), QPointF(29, 30));
    } else if (Name == QLatin1String("TTEMPLATETRIGGER")) {
        QPainterPath bolt;
        bolt.moveTo(19, 2);
        bolt.lineTo(8, 18);
        bolt.lineTo(16, 18);
        bolt.lineTo(12, 30);
        bolt.lineTo(25, 13);
        bolt.lineTo(17, 13);
        bolt.closeSubpath();
        p.drawPath(bolt);
    } else if (Name == QLatin1String("TTEMPLATEVIEW")) {
        p.drawEllipse(QRectF(3, 10, 26, 13));
        p.drawEllipse(QPointF(16, 16.5), 4, 4);
    } else {
        return false;
    }
    return true;
}

} // namespace

QIcon DrawTemplateIcon(const QString &ResourceName, int Size)
{
    bool known = false;
    const QPixmap pixmap = DrawIconPixmap(Size, QColor(0x33, 0x33, 0x33),
                                          [&](QPainter &p) { known = TplPaint(p, ResourceName); });
    return known ? QIcon(pixmap) : QIcon();
}

QIcon TBrenvoCodeTemplateClass::GetIcon() const
{
    return HasIcon ? DrawTemplateIcon(ClassName.toUpper()) : QIcon();
}

bool TBrenvoCodeTemplateClass::NeedsModule(const TBrenvoModule *AModule) const
{
    return AModule != nullptr && !ModuleClass.isEmpty() && AModule->ClassName() == ModuleClass;
}

void TTemplateManager::RegisterTemplate(const QString &AGroup,
                                        TBrenvoCodeTemplateClass templateClass)
{
    FTemplates.push_back({AGroup, std::move(templateClass)});
}

int TTemplateManager::IndexOfClass(const QString &ClassName) const
{
    for (size_t i = 0; i < FTemplates.size(); ++i) {
        if (FTemplates[i].Class.ClassName == ClassName) {
            return int(i);
        }
    }
    return -1;
}

void TTemplateManager::GetTemplateGroups(QStringList &AList, bool HasConnection) const
{
    for (const TTemplate &t : FTemplates) {
        if ((HasConnection || !t.Class.NeedConnection) && !AList.contains(t.Group)) {
            AList.append(t.Group);
        }
    }
}

void TTemplateManager::GetTemplatesInGroup(const QString &AGroup, QList<int> &AList,
                                           bool HasConnection) const
{
    for (size_t i = 0; i < FTemplates.size(); ++i) {
        const TTemplate &t = FTemplates[i];
        if ((HasConnection || !t.Class.NeedConnection) && t.Group == AGroup) {
            AList.append(int(i));
        }
    }
}

TTemplateManager *TemplateManager()
{
    static TTemplateManager instance;
    return &instance;
}
