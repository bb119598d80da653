#pragma once

#include "core/ImageNames.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>

#include <functional>
#include <optional>

class QAction;
class QPainter;

// A list of same-sized images addressed by index. Drawn images are made on first use, so start-up
// pays only for the images it shows.
class TImageList
{
public:
    using TPainter = std::function<QPixmap(int index)>;
    TImageList() = default;
    explicit TImageList(QSize size) : FSize(size) {}
    QSize Size() const { return FSize; }
    int Count() const { return int(FImages.size()); }
    void Add(const QPixmap &image) { FImages.append(image); }
    // count images, each drawn by painter when first asked for.
    void AddDrawn(int count, TPainter painter);
    // An empty pixmap for an index outside the list and without a theme icon.
    QPixmap Image(int index) const;
    QIcon Icon(int index) const;
    // The list shows the icon theme's icons where the icon-name table names one for its index;
    // the drawn images stay for the other indexes.
    void SetThemeList(TImageListKind list) { FThemeList = list; }

private:
    QIcon ThemeIcon(int index) const;
    QSize FSize;
    std::optional<TImageListKind> FThemeList;
    mutable QList<QPixmap> FImages;
    mutable QList<bool> FDrawn;
    TPainter FPainter;
};

// The one look shared by all toolbars and dock panels.
struct TToolBarStyler {
    QColor BorderColor; // invalid: no border
};

// The shared image lists. All images are drawn here in code, so no artwork ships with the
// program.
class TImageManager : public QObject
{
    Q_OBJECT
public:
    // Order of the module and header icons; a module descriptor's image index points here.
    enum TModuleImage {
        imgLink,
        imgFolder,
        imgFolderOpen,
        imgLocalOracleInfo,
        imgOracleInfo,
        imgEventMonitor,
        imgLogMiner,
        imgPlsqlDebugger,
        imgPlsqlEditor,
        imgPlsqlUnitTester,
        imgSchemaBrowser,
        imgScriptExporter,
        imgSessionManager,
        imgSqlEditor,
        imgSqlMonitor,
        imgTextTree,
        imgElementsBranch,
        ModuleImageCount
    };

    explicit TImageManager(QObject *owner = nullptr);
    ~TImageManager() override;

protected:
    // Gives every toolbar and menu of the program, also those made later, the images of its
    // actions, and the toolbars their icon-only buttons.
    bool eventFilter(QObject *watched, QEvent *event) override;

public:

    // Re-applies the settings: the shared toolbar styler gets no border colour.
    void NotifySettingsChanged();
    QString ToolbarStyleSheet() const;

    TImageList ilMain{QSize(16, 16)};
    TImageList iltGutter{QSize(16, 16)};
    TImageList ilTabs{QSize(50, 30)};
    TImageList ilMainDisabled{QSize(16, 16)};
    TToolBarStyler DefaultToolBarOfficeStyler;
    TImageList pilMain16x16_white{QSize(16, 16)};
    TImageList pilMain16x16_black{QSize(16, 16)};
    TImageList pilMain32x32_black{QSize(32, 32)};
    TImageList pilMain32x32_white{QSize(32, 32)};
    TImageList pilToolbar16x16{QSize(16, 16)};
};

// Drawn module icon at the given size and colour (used to fill the lists above).
QPixmap DrawModuleImage(int index, int size, const QColor &ink);

// An icon drawn by Paint on a 32 x 32 grid scaled to Size, in the program's stroke style and the
// ink colour.
QPixmap DrawIconPixmap(int Size, const QColor &Ink, const std::function<void(QPainter &)> &Paint);
// The page with a folded corner that the file-like icons start from.
void DrawPageShape(QPainter &p);

// Makes the program's icon theme Qt's fallback, and its theme where the desktop names none.
void UseIconTheme();
// The icon of an image of a shared list: the theme's icon where the icon-name table names one,
// else the drawn image (through the image manager when it exists); null for neither.
QIcon ImageIcon(int Index, TImageListKind List = ilkMain);
// Gives a control (an action or a button) the image Index of List now and for later restyling.
void SetControlImage(QObject *Control, int Index, TImageListKind List = ilkMain);
// Gives an action without an icon its image: its "ImageIndex" property (in the list its
// "ImageList" property names, else the main one), or else the image its object name stands for.
void ApplyActionImage(QAction *Action);

// The program-wide image manager, made by the main window; null before and after it.
extern TImageManager *ImageManager;
