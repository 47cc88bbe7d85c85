#pragma once

#include "frame/loadedrow.h"

#include <QGroupBox>

#include <memory>

class QLineEdit;
class QSqlQueryModel;
class QTableView;

namespace Ui {
class GoodsSpecPanel;
}

// The goods-name form's panel 录入规格: the 规格 rows of the goods name in the form's 品名 field.
class GoodsSpecPanel : public QGroupBox
{
    Q_OBJECT
public:
    // `goodsName` is the form's 品名 field, `nextField` the field that Enter in 规格 moves to.
    GoodsSpecPanel(QLineEdit *goodsName, QLineEdit *nextField, QWidget *parent = nullptr);
    ~GoodsSpecPanel() override;

    void toggleSpecPanel(); // 规格---: shows or hides the panel
    void loadClickedSpec(int row);
    void addSpec();    // 添加
    void saveSpec();   // 保存
    void deleteSpec(); // 删除

    // Without the goods form's right the panel only lists: 添加, 删除 and 保存 are hidden and do nothing.
    void setEditable(bool editable);
    bool editable() const { return m_editable; }

    // Lists the 规格 rows of `goodsName` and empties the 规格 and loaded-serial fields.
    void listSpecs(const QString &goodsName);

    QSqlQueryModel *specs() const { return m_specs; }
    QTableView *grid() const;
    QLineEdit *specField() const;
    QLineEdit *serialField() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void warn(const QString &text, QLineEdit *focus);

    std::unique_ptr<Ui::GoodsSpecPanel> ui;
    QLineEdit *m_goodsName;
    QLineEdit *m_nextField;
    QSqlQueryModel *m_specs = nullptr;
    bool m_editable = true;
    LoadedRow::Snapshot m_loaded; // the 规格 row last clicked
    void saveLoadedSpec(qlonglong serial, const QString &goodsName);
};
