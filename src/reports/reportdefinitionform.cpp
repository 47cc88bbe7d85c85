/*
 * A dialog that fills the edit buffer of the shared ReportDefinitionSet and then stores it. The
 * constructor first labels the column check boxes from the captions that dict_sz holds for
 * DICT_CZJL, then copies the buffer into the edits. After that, user edits flow back into the
 * buffer through storeEdits. "确  定" checks the name and composes jdm and bbsql from the ticked
 * boxes against the real columns of DICT_CZJL. It proves the statement runs and then posts the
 * row. Every way of closing goes through reject, which cancels the set.
 */
#include "reports/reportdefinitionform.h"

#include "ui_reportdefinitionform.h"

#include "frame/datamodule.h"
#include "frame/forms/handlertable.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/sqldialect.h"
#include "platform/widgets/messagelayer.h"
#include "reports/reportdefinition.h"
#include "reports/reportdefinitionset.h"
#include "reports/reportrunstate.h"

#include <QCheckBox>
#include <QHash>
#include <QSqlQuery>

namespace {

const QString KCaption = QStringLiteral("提示");

struct ColumnCaption
{
    QString caption;
    bool shown = false;
};

// The captions and shown flags of the finished records' columns; a column without a row is missing.
QHash<QString, ColumnCaption> readCaptions()
{
    // Any failure, whether OpenQueryOrTell reports it or a DbError is thrown, yields an empty
    // hash. Each box then shows its raw column name and stays hidden.
    QHash<QString, ColumnCaption> captions;
    QSqlQuery q(DM().mainConnect());
    try {
        if (!OpenQueryOrTell(q, QStringLiteral("select jdywmc, jdzwmc, bz from dict_sz where bm=?"),
                             {QStringLiteral("DICT_CZJL")}))
            return captions;
    } catch (const DbError &) {
        return captions;
    }
    // Keys and captions are trimmed so that padded values still match the names in ReportColumns.
    // A column is shown only when bz holds exactly "√". With duplicate keys, the last row read
    // wins.
    while (q.next())
        captions.insert(q.value(0).toString().trimmed(),
                        {q.value(1).toString().trimmed(), q.value(2).toString() == QStringLiteral("√")});
    // Releases the result as soon as the rows are read, before the hash is handed back.
    q.finish();
    return captions;
}

} // namespace

ReportDefinitionForm::ReportDefinitionForm(ReportDefinitionSet &definitions, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReportDefinitionForm>()), m_definitions(definitions)
{
    ui->setupUi(this);
    setFixedSize(size());
    bindHandlers<ReportDefinitionForm>(this, {{"SpeedButton1", &ReportDefinitionForm::storeDefinition},
                                              {"SpeedButton2", &ReportDefinitionForm::cancelDefinition}});
    // textEdited fires only on user typing, not on setText. DBEdit4 (jdm) is not connected because
    // it is composed from the boxes.
    for (QLineEdit *edit : {ui->DBEdit2, ui->DBEdit1, ui->DBEdit3})
        connect(edit, &QLineEdit::textEdited, this, &ReportDefinitionForm::storeEdits);
    // textChanged also fires on setPlainText, which is why loadRow raises m_loading around its
    // writes.
    connect(ui->DBMemo1, &QPlainTextEdit::textChanged, this, &ReportDefinitionForm::storeEdits);
    // The boxes are labelled before the row is loaded, and loadRow never ticks them.
    labelColumnBoxes();
    loadRow();
}

ReportDefinitionForm::~ReportDefinitionForm() = default;

QCheckBox *ReportDefinitionForm::columnBox(const QString &column) const
{
    for (const ReportColumns::Column &c : ReportColumns::all())
        if (c.column == column)
            return findChild<QCheckBox *>(QLatin1String(c.checkBox));
    return nullptr;
}

void ReportDefinitionForm::labelColumnBoxes()
{
    const QHash<QString, ColumnCaption> captions = readCaptions();
    for (const ReportColumns::Column &c : ReportColumns::all()) {
        QCheckBox *box = findChild<QCheckBox *>(QLatin1String(c.checkBox));
        // Every box starts unticked, including the count box. The stored jdm is not read back into
        // the boxes, so a definition is always recomposed from what is ticked now.
        box->setChecked(false);
        // The count box keeps its designed caption and visibility, since 车数 has no row in dict_sz.
        if (c.kind == ReportColumns::Kind::Count)
            continue;
        const auto it = captions.constFind(c.column);
        box->setText(it == captions.constEnd() ? c.column : it->caption);
        box->setVisible(it != captions.constEnd() && it->shown);
    }
}

void ReportDefinitionForm::loadRow()
{
    m_loading = true;
    const ReportDefinition &row = m_definitions.buffer();
    ui->DBEdit2->setText(row.bbmc);
    ui->DBMemo1->setPlainText(row.bbms);
    ui->DBEdit4->setText(row.jdm);
    ui->DBEdit1->setText(row.bblj);
    // A null bblxbh shows as an empty field.
    ui->DBEdit3->setText(row.bblxbh.toString());
    m_loading = false;
}

void ReportDefinitionForm::storeEdits()
{
    // Nothing is written while the edits are being filled, or while the set is browsing and the
    // buffer is not a row being edited.
    if (m_loading || m_definitions.state() == ReportDefinitionSet::State::Browse)
        return;
    ReportDefinition &row = m_definitions.buffer();
    row.bbmc = ui->DBEdit2->text();
    row.bbms = ui->DBMemo1->toPlainText();
    row.bblj = ui->DBEdit1->text();
    const QString type = ui->DBEdit3->text().trimmed();
    // A blank type becomes a null QVariant, which post stores as NULL.
    row.bblxbh = type.isEmpty() ? QVariant() : QVariant(type);
}

void ReportDefinitionForm::storeDefinition()
{
    // edit() returns true without changing anything when the set is already in insert or edit. It
    // is false only when the list has no current row.
    if (!m_definitions.edit()) {
        MessageLayer::warning(this, KCaption, QStringLiteral("当前没有报表记录。"));
        return;
    }
    // Pulls the edits into the buffer now that the set is known to be editing.
    storeEdits();
    const QString name = ui->DBEdit2->text();
    if (const QString why = ReportNameProblem(name); !why.isEmpty()) {
        MessageLayer::warning(this, KCaption, why);
        return;
    }

    // The order of the boxes is irrelevant, because ComposeReportDefinition takes columns in the
    // order of ReportColumns::all().
    QSet<QString> ticked;
    for (const ReportColumns::Column &c : ReportColumns::all())
        if (findChild<QCheckBox *>(QLatin1String(c.checkBox))->isChecked())
            ticked.insert(c.column);
    const QSqlDatabase db = DM().mainConnect();
    ComposedDefinition composed;
    QString missing;
    if (!ComposeReportDefinition(
            ticked, ui->rdb_hz->isChecked(), TableColumns(db, QStringLiteral("DICT_CZJL")),
            [&db](const QString &name) { return SqlDialect::quoteIdentifier(db, name); }, &composed,
            &missing)) {
        MessageLayer::warning(this, KCaption,
                              QStringLiteral("称重记录中没有字段“%1”，无法生成报表！").arg(missing));
        return;
    }

    // A definition is stored only when its statement can run, so that no report fails later for it.
    QString cannotRun;
    if (!StatementRuns(db, composed.bbsql, &cannotRun)) {
        MessageLayer::warning(this, KCaption,
                              QStringLiteral("报表语句无法执行，报表定义没有保存：") + cannotRun);
        return;
    }
    // bblj is derived from the name, so a path typed into DBEdit1 is replaced when the row is
    // stored.
    ReportDefinition &row = m_definitions.buffer();
    row.jdm = composed.jdm;
    row.bbsql = composed.bbsql;
    row.bblj = ReportTemplatePathFor(name);
    QString error;
    // On failure the set stays in insert or edit, and loadRow shows the buffer again so nothing
    // typed is lost.
    if (!m_definitions.post(&error, LoadedRow::askOver(this, KCaption))) {
        MessageLayer::warning(this, KCaption, error);
        loadRow();
        return;
    }
    // After a post the set is browsing with the stored row current. edit() puts it back into edit
    // so the form can store again without closing, and loadRow then shows the stored values.
    m_definitions.edit();
    loadRow();
}

void ReportDefinitionForm::cancelDefinition()
{
    reject();
}

// Also reached by Esc and the title-bar close button, not only by 取  消.
void ReportDefinitionForm::reject()
{
    // Whatever way the form closes, an unstored remainder is dropped, so the list never keeps a half row.
    m_definitions.cancel();
    QDialog::reject();
}
