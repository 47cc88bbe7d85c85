#pragma once

#include "platform/report/reporttemplate.h"

#include <QWidget>

namespace Report {

// The designer's page: the bands one under the other, each under a caption strip, with their items;
// a grid report shows its columns as a strip that is edited in the column list, not here.
// A click selects an item, dragging moves it, dragging its bottom-right corner resizes it.
class ReportDesignCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit ReportDesignCanvas(ReportTemplate *tpl, QWidget *parent = nullptr);

    void setScale(double pixelsPerMm);
    double scale() const { return m_scale; }
    void refresh();

    int selectedBand() const { return m_band; } // index into bands, -1 none
    int selectedItem() const { return m_item; } // index into the band's items, -1 none
    void select(int band, int item);

    // Where a band's area starts on the canvas, in pixels; -1 when the band is not shown.
    int bandTop(int band) const;

signals:
    void selectionChanged();
    void itemChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Strip
    {
        int band = -1;     // -1: the grid's column strip
        double top = 0;    // pixels, start of the band's area (below its caption)
        double height = 0; // pixels
    };
    QVector<Strip> strips() const;
    QRectF itemRect(const Strip &strip, const ReportItem &item) const;

    ReportTemplate *m_tpl;
    double m_scale = 3.0;
    int m_band = -1;
    int m_item = -1;
    enum class Drag { None, Move, Resize } m_drag = Drag::None;
    QPointF m_pressPos;
    QRectF m_pressRect;
};

} // namespace Report
