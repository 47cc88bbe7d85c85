#pragma once

#include "frame/loadedrow.h"
#include "frame/recordtoolbar.h"
#include "masterdata/dictionarymembers.h"
#include "platform/windowedlistmodel.h"

#include <QDialog>
#include <QList>

#include <memory>

class GoodsSpecPanel;
class QLabel;
class QSqlRecord;
class QLineEdit;
class QTableView;
class QToolButton;

namespace Ui {
class DictionaryForm;
}

// One dictionary form (suppliers, carriers, goods names, the reason lists ...): the list of its table
// on the left, the form's own list in its key's order, and an entry panel of the member's fields on the
// right. The hidden loaded-key field holds the key of the row last loaded: empty means 保存 inserts.
class DictionaryForm : public QDialog, public RecordToolBar
{
    Q_OBJECT
public:
    DictionaryForm(const Dictionary::Member &member, QWidget *parent = nullptr);
    ~DictionaryForm() override;

    const Dictionary::Member &member() const { return m_member; }

    void setUpList();
    void applyRights();
    void loadClickedRow(int row);
    void exportList();    // 导出
    void refreshList();   // 刷新
    void findRecords();   // 查找
    void chooseColumns(); // 筛选 (刷选)
    void addRecord();     // 添加
    void deleteRecord();  // 删除
    void editRecord();    // 修改
    void save();          // 保存
    // Enter in the field at `index` of the member's Enter order.
    void advanceFromField(int index);

    QLineEdit *field(const QString &column) const;
    QLabel *label(const QString &column) const;
    QLineEdit *loadedKeyField() const;
    QTableView *grid() const;
    QToolButton *button(const char *name) const;
    GoodsSpecPanel *specPanel() const { return m_specs; }
    WindowedListModel *list() const { return m_list; }
    const ListSource &listSource() const { return m_source; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildEntryPanel();
    void relabel();
    void centre();
    void clearFields(const QStringList &columns);
    QStringList fieldTexts() const;
    QStringList fieldNames() const;
    // The fields that 保存 would write: all of them for a new row or another row's key typed over the
    // loaded one, else those changed since the row was loaded.
    QList<int> fieldsToWrite() const;
    bool keyTypedOver() const;
    bool fitsColumns(const QList<int> &fields);
    QString listedKey(int row, bool *found);
    bool loadRow(const QString &key);
    void showRow(const QSqlRecord &row);
    bool passesChecks();
    bool overwriteAllowed();
    void saveStandard();
    void saveReason();
    void saveLoadedRow();
    void saved(int changed, bool inserted);
    void warn(const QString &text, QLineEdit *focus);
    void inform(const QString &text);

    const Dictionary::Member &m_member;
    std::unique_ptr<Ui::DictionaryForm> ui;
    ListSource m_source;
    WindowedListModel *m_list = nullptr;
    QList<QLineEdit *> m_fields;
    QList<QLabel *> m_labels;
    GoodsSpecPanel *m_specs = nullptr;
    // What the delete confirmation names: the loaded row's own value, not what has been typed since.
    QString m_loadedAsk;
    // The row as loaded, so that 保存 writes only what the operator changed.
    LoadedRow::Snapshot m_loaded;
};

// Creates the dictionary form of a form class ("Tfmghdw"), shows it modally and frees it.
int ShowDictionaryForm(QWidget *parent, const QString &formClass);
