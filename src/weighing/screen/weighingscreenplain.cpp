// The second build's plainer weighing screen: the builder leaves out the plate keyboard, the drop-down
// lists and their list grid, and gives the descriptive fields plain edits.
#include "weighing/screen/weighingscreen.h"

#include "weighing/screen/weighingentryeditor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The descriptive fields that the full build gives a drop-down list (班次 keeps its shift list).
const char *const kPlainFields[] = {"db_yiewulaibi", "db_pinming",    "db_guige",    "db_ghdw",
                                    "db_thdw",       "db_pihao",      "db_ganghao",  "db_howei",
                                    "db_zxbz",       "db_jiashiyuan", "db_fahoyuan", "db_sohuyuan"};

} // namespace

void WeighingScreen::buildPlainLayout()
{
    for (const char *name : kPlainFields) {
        const QString field = QLatin1String(name);
        QComboBox *box = m_controls.combo(field);
        if (!box)
            continue;
        auto *plain = new QLineEdit(box->parentWidget());
        plain->setObjectName(field);
        plain->setGeometry(box->geometry());
        plain->setFont(box->font());
        plain->setPalette(box->palette());
        plain->setToolTip(box->toolTip());
        plain->setVisible(box->isVisibleTo(this));
        plain->setEnabled(box->isEnabled());
        plain->installEventFilter(m_entry);
        QWidget::setTabOrder(box, plain);
        // The companion edit's Enter and keys belong to the field itself now.
        delete findChild<QLineEdit *>(field + QLatin1Char('1'));
        delete box;
    }
    delete findChild<QTableView *>(QStringLiteral("suiDBGrid21"));
    // No on-screen plate keyboard: its panel with the keys and "OK", and the "---" beside the plate.
    delete findChild<QWidget *>(QStringLiteral("p_sscx"));
    delete findChild<QWidget *>(QStringLiteral("bt_biahao"));

    findChild<QAbstractButton *>(QStringLiteral("ToolButton5"))->setText(QStringLiteral("新增"));
    findChild<QLabel *>(QStringLiteral("lb_pihao"))->setText(QStringLiteral("批号"));
}
