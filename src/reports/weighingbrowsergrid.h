#pragma once

#include <QTableView>

// The record browsers' grid. A column sized by its contents measures the texts of its first rows with
// the grid's font directly, once for each distinct text, where QTableView styles and lays out every
// cell; the widths come out as Qt's own. Cells that are not plain one-line text are measured by the
// delegate as before.
class WeighingBrowserGrid : public QTableView
{
    Q_OBJECT
public:
    explicit WeighingBrowserGrid(QWidget *parent = nullptr);

    int sizeHintForColumn(int column) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    mutable int m_textMargin = -1; // the delegate's margins around a plain text, in this font and style
};
