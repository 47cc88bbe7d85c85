#include "reports/weighingbrowsergrid.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// A text the delegate lays out on one line from its first character to its last: its width is the font's
// advance of the text plus the cell's fixed margins. A line break, a tab or trailing white space is
// measured by the delegate itself, as the text layout treats those apart.
bool isPlainLine(const QString &text)
{
    if (text.isEmpty() || text.back().isSpace())
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

} // namespace

WeighingBrowserGrid::WeighingBrowserGrid(QWidget *parent) : QTableView(parent) {}

int WeighingBrowserGrid::sizeHintForColumn(int column) const
{
    const QAbstractItemModel *m = model();
    auto *delegate = qobject_cast<QStyledItemDelegate *>(itemDelegate());
    const QHeaderView *rows = verticalHeader();
    const int precision = horizontalHeader()->resizeContentsPrecision();
    // The rows QTableView measures are then simply the first ones: the list is at its top, in its own
    // order, nothing hidden, no editor open, and every cell drawn by the plain delegate.
    if (!m || !delegate || delegate->metaObject() != &QStyledItemDelegate::staticMetaObject ||
        itemDelegateForColumn(column) || precision <= 0 || rows->visualIndexAt(0) > 0 ||
        rows->sectionsMoved() || rows->hiddenSectionCount() > 0 || state() == EditingState)
        return QTableView::sizeHintForColumn(column);
    const int count = qMin(precision, m->rowCount(rootIndex()));
    if (count > 0) {
        const QModelIndex first = m->index(0, column, rootIndex());
        for (int role : {Qt::FontRole, Qt::DecorationRole, Qt::CheckStateRole, Qt::SizeHintRole})
            if (first.data(role).isValid())
                return QTableView::sizeHintForColumn(column);
    }
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QFontMetricsF metrics(option.font);
    QHash<QString, int> widths;
    int hint = 0;
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = m->index(row, column, rootIndex());
        if (itemDelegateForRow(row) || isPersistentEditorOpen(index))
            return QTableView::sizeHintForColumn(column);
        const QVariant value = index.data(Qt::DisplayRole);
        const QString text =
            value.isValid() && !value.isNull() ? delegate->displayText(value, option.locale) : QString();
        if (!isPlainLine(text)) {
            hint = qMax(hint, delegate->sizeHint(option, index).width());
            continue;
        }
        auto known = widths.constFind(text);
        if (known == widths.constEnd()) {
            const int advance = int(std::ceil(metrics.horizontalAdvance(text)));
            // The delegate's margins around the text, taken once from the delegate itself.
            if (m_textMargin < 0)
                m_textMargin = delegate->sizeHint(option, index).width() - advance;
            known = widths.insert(text, advance + m_textMargin);
        }
        hint = qMax(hint, *known);
    }
    return showGrid() ? hint + 1 : hint;
}

void WeighingBrowserGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_textMargin = -1;
    QTableView::changeEvent(event);
}
