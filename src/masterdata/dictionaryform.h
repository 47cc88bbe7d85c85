#pragma once

#include "masterdata/dictionarymembers.h"
#include "masterdata/recordlistform.h"

#include <QList>

#include <memory>
#include <optional>

class GoodsSpecPanel;
class QLabel;
class QSqlRecord;
class QLineEdit;

namespace Ui {
class DictionaryForm;
}

// One dictionary form (suppliers, carriers, goods names, the reason lists ...): the list of its table
// on the left, the form's own list in its key's order, and an entry panel of the member's fields on the
// right. The hidden loaded-key field holds the key of the row last loaded: empty means 保存 inserts.
class DictionaryForm : public RecordListForm
{
    Q_OBJECT
public:
    DictionaryForm(const Dictionary::Member &member, QWidget *parent = nullptr);
    ~DictionaryForm() override;

    const Dictionary::Member &member() const { return m_member; }

    void setUpList();
    void applyRights();
    void loadClickedRow(int row) override;
    void exportList();   // 导出
    void addRecord();    // 添加
    void deleteRecord(); // 删除
    void editRecord();   // 修改
    void save();         // 保存
    // Enter in the field at `index` of the member's Enter order.
    void advanceFromField(int index);

    QLineEdit *field(const QString &column) const;
    QLabel *label(const QString &column) const;
    QLineEdit *loadedKeyField() const;
    GoodsSpecPanel *specPanel() const { return m_specs; }

protected:
    void prepareOnShow() override { applyRights(); }
    bool enterPressed(QObject *watched) override;
    void rowDeleted() override;

private:
    void buildEntryPanel();
    void relabel();
    void clearFields(const QStringList &columns);
    QStringList fieldTexts() const;
    QStringList fieldNames() const;
    // The fields that 保存 would write: all of them for a new row or another row's key typed over the
    // loaded one, else those changed since the row was loaded.
    QList<int> fieldsToWrite() const;
    bool keyTypedOver() const;
    bool fieldsFit(const QList<int> &fields);
    std::optional<QString> listedKey(int row);
    bool loadRow(const QString &key);
    void showRow(const QSqlRecord &row);
    bool passesChecks();
    bool overwriteAllowed();
    void saveStandard();
    void saveReason();
    void saveLoadedRow();
    void saved(int changed, bool inserted);

    const Dictionary::Member &m_member;
    std::unique_ptr<Ui::DictionaryForm> ui;
    QList<QLineEdit *> m_fields;
    QList<QLabel *> m_labels;
    GoodsSpecPanel *m_specs = nullptr;
    // What the delete confirmation names: the loaded row's own value, not what has been typed since.
    QString m_loadedAsk;
};

// Creates the dictionary form of a form class ("Tfmghdw"), shows it modally and frees it.
int ShowDictionaryForm(QWidget *parent, const QString &formClass);
