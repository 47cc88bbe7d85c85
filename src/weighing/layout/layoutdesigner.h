#pragma once

#include "weighing/layout/layoutcontrols.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QTableWidget;
class QGroupBox;
class QMenu;
class QPushButton;

class QProgressBar;
class QTableView;

// The layout designer: its own copy of the weighing screen's controls under the same names, which the
// supervisor drags, hides, brings back and gives fonts, fill colours and any stored property. Every change
// goes at once into dict_sx and the station's kjsz.ini; the screen shows it when it is next opened.
class LayoutDesigner : public QDialog
{
    Q_OBJECT
public:
    // `design` builds the copy of the screen's controls.
    explicit LayoutDesigner(const DesignedScreen &design, QWidget *parent = nullptr);
    ~LayoutDesigner() override;

    void setUpDesigner();
    // The mouse on a designer control: down selects it (and stores its missing rows), move drags it,
    // up stores its position. `pos` is in the control's own coordinates.
    void SelectDesignControl(QWidget *control, const QPoint &pos);
    void DragDesignControl(QWidget *control, const QPoint &pos);
    void DropDesignControl(QWidget *control);
    // Applies the selected control's dict_sx rows to it and writes them into kjsz.ini.
    void SyncControlLayout();
    // The twins of the screen's layout routines, on the designer's copy.
    void ApplyIniLayout();
    void ApplyTableLayout();

    void toggleHiddenControls();  // 新增控件: the list of hidden controls
    void hideSelectedControl();   // 删除控件
    void togglePropertyPanel();   // 属性设置: the property panel
    void setSelectedFont();       // 设置字体
    void setSelectedFillColour(); // 设置底色
    void editPropertyValue();
    // Enter in the property grid stores the current row.
    void storePropertyOnEnter(int key);
    void restoreChosenControls();
    void bringListToFront(); // 最前面
    void sendListToBack();   // 最后面

    QString selectedName() const;
    QList<LayoutTarget> targets() const { return m_targets; }

    // The dialogs, replaceable for tests; nullopt when the operator cancels.
    std::function<std::optional<QFont>(const QFont &)> chooseFont;
    std::function<std::optional<QColor>(const QColor &)> chooseColour;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const LayoutTarget *target(const QString &name) const;
    const LayoutTarget *selected() const;
    void hookControls();
    void listRows();
    void storeRows(const QList<QPair<QString, QString>> &values);
    void hide(const QString &name);
    void showIniError(const QString &error);

    QGroupBox *m_propertyPanel = nullptr; // the screen's hint panel suiPanel4
    QTableView *m_listGrid = nullptr;     // suiDBGrid21
    QWidget *m_secondIndicator = nullptr; // suiPanel13
    QProgressBar *m_progress = nullptr;   // ProgressBar1
    QList<LayoutTarget> m_targets;
    QHash<QObject *, QWidget *> m_hooked; // what receives the mouse -> the control it stands for
    QLabel *m_lb_bc = nullptr;
    QTableWidget *m_grid = nullptr;
    QGroupBox *m_hiddenPanel = nullptr;
    QListWidget *m_hiddenList = nullptr;
    QMenu *m_gridMenu = nullptr;
    bool m_dragging = false;
    QPoint m_pressed;
    QFont m_lastFont;
};

// Creates the designer, shows it modally and frees it.
int ShowLayoutDesigner(QWidget *parent, const DesignedScreen &design);
