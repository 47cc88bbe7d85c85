#pragma once

#include "platform/report/reportdata.h"
#include "platform/report/reporttemplate.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

namespace Report {

class ReportDesignCanvas;

// The end-user designer: the page with its bands and items, items added (text, field from the data set's
// captions, variable, line, rectangle, picture), moved, resized and styled, the columns of a grid report
// chosen and ordered, and save, save as and preview.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(const ReportTemplate &tpl, const QString &filePath, const ReportData &data,
                   QWidget *parent = nullptr);
    ~ReportDesigner() override;

    const ReportTemplate &reportTemplate() const { return m_tpl; }
    QString filePath() const { return m_filePath; }
    bool isModified() const { return m_modified; }
    void setVariableSource(const QHash<QString, QVariant> &values, VariableResolver resolver);

    // Items go into the selected band, else the detail band of a ticket or the title band of a grid report.
    // Each returns the new item's index in that band, which becomes the selection.
    int addItem(ItemKind kind, const QString &text = {});
    int addTextItem() { return addItem(ItemKind::Text, QStringLiteral("文本")); }
    int addFieldItem();    // the field chosen in the field list
    int addVariableItem(); // the variable named in the variable box
    int addLineItem() { return addItem(ItemKind::Line); }
    int addRectItem() { return addItem(ItemKind::Rect); }
    int addPictureItem(); // asks for the picture file
    void deleteSelected();
    void selectItem(int band, int item);
    int selectedBand() const;
    int selectedItem() const;
    void setSelectedGeometry(const QRectF &mm);

    int addBand(BandKind kind); // the band's index; an existing band of that kind is selected instead

    void addColumn(const QString &field);
    void removeColumn(int index);
    void moveColumn(int from, int to);

    bool save();
    bool saveAs();
    void preview();

signals:
    void saved();

private:
    QWidget *buildItemPage();
    QWidget *buildBandPage();
    QWidget *buildColumnPage();
    QWidget *buildPagePage();
    void loadSelection();
    void storeItem();
    void loadColumns();
    void storeColumn();
    void loadPage();
    void storePage();
    void changed();
    // Shows why a typed format is refused and puts back what the template holds; false when refused.
    bool acceptItemFormat();
    bool acceptItemText();
    bool acceptColumnFormat();
    ReportItem *currentItem();
    int targetBand();

    ReportTemplate m_tpl;
    QString m_filePath;
    ReportData m_data;
    QHash<QString, QVariant> m_variables;
    VariableResolver m_resolver;
    bool m_modified = false;
    bool m_loading = false;

    ReportDesignCanvas *m_canvas = nullptr;
    QTabWidget *m_tabs = nullptr;
    QComboBox *m_fieldBox = nullptr;
    QComboBox *m_variableBox = nullptr;
    // item page
    QLineEdit *m_itemText = nullptr;
    QDoubleSpinBox *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr;
    QLineEdit *m_fontFamily = nullptr;
    QDoubleSpinBox *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr, *m_frame = nullptr,
              *m_wrap = nullptr;
    QComboBox *m_align = nullptr;
    QLineEdit *m_format = nullptr;
    // band page
    QComboBox *m_bandKind = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QLineEdit *m_groupField = nullptr;
    // column page
    QListWidget *m_columns = nullptr;
    QLineEdit *m_colTitle = nullptr;
    QDoubleSpinBox *m_colWidth = nullptr;
    QComboBox *m_colAlign = nullptr;
    QLineEdit *m_colFormat = nullptr;
    QCheckBox *m_colTotal = nullptr;
    // page page
    QDoubleSpinBox *m_paperW = nullptr, *m_paperH = nullptr, *m_mLeft = nullptr, *m_mTop = nullptr,
                   *m_mRight = nullptr, *m_mBottom = nullptr;
    QCheckBox *m_landscape = nullptr;
    QPlainTextEdit *m_variablesEdit = nullptr;
};

} // namespace Report
