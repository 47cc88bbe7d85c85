#pragma once

#include "masterdata/boxlistmembers.h"
#include "masterdata/boxliststatements.h"
#include "masterdata/recordlistform.h"

#include <QHash>
#include <QVariantList>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace Ui {
class BoxListForm;
}

// One box-check list form (parameters, the scans, the row editors): the list of its table on the
// left, the form's own list with its own selection, order and columns, the edits of one row on the
// right. The hidden suiEdit3 holds the key of the row last clicked: empty means 保存 inserts.
class BoxListForm : public RecordListForm
{
    Q_OBJECT
public:
    explicit BoxListForm(const BoxList::Member &member, QWidget *parent = nullptr);
    ~BoxListForm() override;

    const BoxList::Member &member() const { return m_member; }

    void setUpList();
    void prepareOnShow() override;
    void loadClickedRow(int row) override;
    void importFile();             // 导入
    void refreshList() override;   // 刷新
    void findRecords() override;   // 查找
    void chooseColumns() override; // 刷选
    void addRecord();              // 添加
    void deleteRecord();           // 删除
    void save();                   // 保存
    void storeSwitch();
    // Enter in the control of that object name (an edit or a date picker).
    void enterIn(const QString &name);

    QLineEdit *edit(const QString &name) const;
    QComboBox *combo(const QString &name) const;
    QDateEdit *dateFrom() const;
    QDateEdit *dateTo() const;
    QCheckBox *switchBox() const;
    QLabel *statusLine() const;
    QLabel *countPanel() const;
    // The text of an edit, combo or the tolerance type ("W"/"P").
    QString valueOf(const QString &name) const;

protected:
    bool enterPressed(QObject *watched) override;
    void rowDeleted() override;
    // The scan forms say a warning on the form itself.
    void warn(const QString &text, QWidget *focus = nullptr) override;

private:
    void buildEdits();
    void relist();
    void relistWindow();
    void saveScan(const QString &key);
    void listStoredScan(bool inserted);
    void showNewest();
    void showCount();
    void showSwitch();
    std::optional<QString> listed(int row, const QString &column);
    void loadRow(const QSqlQuery &row);
    // Reads the clicked row (the shipping lines also by 产品编号) into the edits and remembers it.
    void showStoredRow(const QString &key, const QVariant &second);
    void clearEdits(const QStringList &keep);
    void setValue(const QString &name, const QString &text);
    void fillName();
    void scanned(QLineEdit *edit, const QString &problem);
    bool convertLabel(QLineEdit *line, const QString &what, const QString &wrongPrefix);

    // Saving (boxlistentry.cpp).
    bool passesChecks();
    // The edits as 保存 stores them; a change never writes the stored key.
    QList<LoadedRow::Edit> storedEdits(bool changing) const;
    BoxList::Values storedValues(bool changing) const;
    // The clicked row as stored, remembered when it is loaded, so that 保存 writes only what changed.
    void rememberLoaded(const QVariant &key, const QVariant &secondKey);
    LoadedRow::Key storedKey(const QString &key) const;
    // A change of the clicked row: the changed edits and `derived` values that follow from them.
    void saveLoadedRow(const QString &key, QList<LoadedRow::Edit> edits);
    void saveStandard();
    void saveShipment();
    void saved(int changed, bool inserted);

    // The scanner's Enter (boxlistentry.cpp).
    void saveStandardBoxScan();
    void takeBoxLabel();
    void saveProductScan();

    const BoxList::Member &m_member;
    std::unique_ptr<Ui::BoxListForm> ui;
    QHash<QString, QWidget *> m_controls;
    QRadioButton *m_absolute = nullptr;
    QRadioButton *m_percent = nullptr;
    bool m_saved = false; // the last 保存 wrote a row
    // A label was refused and no good scan has followed: the warning stays, and what the scanner types
    // next is placed by what it is, since the operator may not have seen the warning and scanned on.
    bool m_refused = false;
    std::optional<qint64> m_tableCount; // of t_boxsweep_t, as the count panel shows it
    QString m_wholeList;                // the list's statement while it shows the whole table
};

// Creates the box-check list form of a form class ("Tfmunitsweep"), shows it modally and frees it.
int ShowBoxListForm(QWidget *parent, const QString &formClass);
