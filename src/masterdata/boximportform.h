#pragma once

#include "masterdata/boximport.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

namespace Ui {
class BoxImportForm;
}

// The import form that all seven file kinds share: a path, a memo of what was read and found, a
// progress bar, 确 定 and 取消.
class BoxImportForm : public QDialog
{
    Q_OBJECT
public:
    explicit BoxImportForm(BoxImport::Kind kind, QWidget *parent = nullptr);
    ~BoxImportForm() override;

    BoxImport::Kind kind() const { return m_kind; }

    // 查找文件: the chosen file, or empty when the dialog is cancelled.
    void chooseFile();
    // 确 定: runs the import.
    void runImport();
    // 取消
    void cancelImport();

    QLineEdit *pathEdit() const;
    QPlainTextEdit *memo() const;
    QProgressBar *progressBar() const;
    QStringList memoLines() const;
    // The outcome of the last import pass (none before one ran).
    const BoxImport::Outcome &lastOutcome() const { return m_outcome; }

    // Not while an import runs: it finishes (or rolls back) first.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void addMemo(const QStringList &lines);
    void setRunning(bool running);

    std::unique_ptr<Ui::BoxImportForm> ui;
    BoxImport::Kind m_kind;
    BoxImport::Outcome m_outcome;
    bool m_running = false;
};

// The seven forms by the names their callers use.
class ShippingImportForm : public BoxImportForm
{
public:
    explicit ShippingImportForm(QWidget *parent = nullptr) : BoxImportForm(BoxImport::Kind::Shipping, parent)
    {}
};
class SpecialProductImportForm : public BoxImportForm
{
public:
    explicit SpecialProductImportForm(QWidget *parent = nullptr)
        : BoxImportForm(BoxImport::Kind::SpecialProduct, parent)
    {}
};
class PickerImportForm : public BoxImportForm
{
public:
    explicit PickerImportForm(QWidget *parent = nullptr) : BoxImportForm(BoxImport::Kind::Picker, parent) {}
};
class ProductImportForm : public BoxImportForm
{
public:
    explicit ProductImportForm(QWidget *parent = nullptr) : BoxImportForm(BoxImport::Kind::Product, parent) {}
};
class BlacklistImportForm : public BoxImportForm
{
public:
    explicit BlacklistImportForm(QWidget *parent = nullptr)
        : BoxImportForm(BoxImport::Kind::Blacklist, parent)
    {}
};
class TurnoverBoxImportForm : public BoxImportForm
{
public:
    explicit TurnoverBoxImportForm(QWidget *parent = nullptr)
        : BoxImportForm(BoxImport::Kind::TurnoverBox, parent)
    {}
};
class PickerPerNoteImportForm : public BoxImportForm
{
public:
    explicit PickerPerNoteImportForm(QWidget *parent = nullptr)
        : BoxImportForm(BoxImport::Kind::PickerPerNote, parent)
    {}
};

// Opens the import form of `kind` modally and discards it (the 导入 buttons of the box-check forms).
int ShowBoxImport(BoxImport::Kind kind, QWidget *parent);
