// The stock-check table: derived row values, totals and the visible rows
// (comparison flags, product filter, search, sort and grouping).

#include "models/stock/stockchecktable.h"

#include "app/core/database.h"
#include "models/stock/quantitytable.h"
#include "models/stock/rowsearch.h"

#include <QDebug>

#include <algorithm>

namespace {

// refresh() compares these texts with each row's "comparison" value to show and group rows, so a
// row that holds none of the three stays hidden.
const QString kLess = QStringLiteral("Less Than Expected");
const QString kSame = QStringLiteral("Same As Expected");
const QString kMore = QStringLiteral("More Than Expected");

// Numbers by value, anything else by its text.
bool lessThan(const QVariant &a, const QVariant &b)
{
    // Both sides must be numeric: 9 then sorts before 10, while as text "10" would come first.
    if (Database::isNumeric(a) && Database::isNumeric(b))
        return a.toDouble() < b.toDouble();
    return a.toString() < b.toString();
}

} // namespace

// Works field by field, so adding a tally with sign 1 and again with sign -1 leaves the sums as
// they were.
void StockCheckTable::Tally::add(const Tally &t, int sign)
{
    expected += sign * t.expected;
    scan1 += sign * t.scan1;
    scan2 += sign * t.scan2;
    confirmed += sign * t.confirmed;
    missing += sign * t.missing;
    foundExpected += sign * t.foundExpected;
    foundNew += sign * t.foundNew;
}

// Picks the row column that is held against the expected quantity at the current status. Other
// statuses, such as 3 or 5, give an empty name, and shareOf() then leaves missing and both found
// counts at 0.
QString StockCheckTable::totalsColumn() const
{
    return m_status_id == 2   ? QStringLiteral("scan1")
           : m_status_id == 4 ? QStringLiteral("scan2")
           : m_status_id >= 6 ? QStringLiteral("confirmed")
                              : QString();
}

StockCheckTable::Tally StockCheckTable::shareOf(const Row &row, const QString &counted)
{
    Tally t;
    t.expected = row.value(QStringLiteral("expected")).toInt();
    t.scan1 = row.value(QStringLiteral("scan1")).toInt();
    t.scan2 = row.value(QStringLiteral("scan2")).toInt();
    t.confirmed = row.value(QStringLiteral("confirmed")).toInt();
    if (!counted.isEmpty()) {
        const int c = row.value(counted).toInt();
        // With 5 expected, a count of 3 gives missing 2, foundExpected 3 and foundNew 0, and a
        // count of 7 gives 0, 5 and 2. Missing and foundNew are thus never both above 0, and
        // missing plus foundExpected equals expected.
        t.missing = qMax(0, t.expected - c);
        t.foundExpected = qMin(t.expected, c);
        t.foundNew = qMax(0, c - t.expected);
    }
    return t;
}

StockCheckTable::Tally StockCheckTable::deriveRow(Row &row, const QString &counted, bool *recoloured) const
{
    const Tally t = shareOf(row, counted);
    row.insert(QStringLiteral("foundexpected"), t.foundExpected);
    row.insert(QStringLiteral("foundnew"), t.foundNew);
    // The test on expected avoids a division by zero; 3 found of 5 expected gives 60.0.
    if (m_flavour.rowColours)
        row.insert(QStringLiteral("accuracy"), t.expected >= 1 ? double(t.foundExpected) / t.expected * 100.0 : 0.0);
    QString comparison, colour;
    if (t.missing > 0) {
        comparison = kLess;
        colour = QStringLiteral("#FFAEAE");
    } else if (t.foundNew == 0) {
        // With no counted column both differences are 0, so the row lands here.
        comparison = kSame;
        colour = QStringLiteral("#B0E57C");
    } else {
        comparison = kMore;
        colour = QStringLiteral("#B4D8E7");
    }
    row.insert(QStringLiteral("missing"), t.missing);
    row.insert(QStringLiteral("comparison"), comparison);
    *recoloured = false;
    // Only a colour that differs is reported, so updateTotals() notifies just the rows whose
    // colour changed.
    if (m_flavour.rowColours && row.value(QStringLiteral("rowcolour")).toString() != colour) {
        row.insert(QStringLiteral("rowcolour"), colour);
        *recoloured = true;
    }
    return t;
}

// Derives each row again in place, visible or not, so the sums ignore filter and search, while the
// product count is the number of visible rows. The comparison texts it leaves in the rows are what
// refresh() filters by.
void StockCheckTable::updateTotals()
{
    setProducts(m_indexlist.size());
    const QString counted = totalsColumn();
    Tally sums;
    QList<int> recoloured;
    for (auto it = m_data.begin(); it != m_data.end(); ++it) {
        bool recolour = false;
        sums.add(deriveRow(it.value(), counted, &recolour));
        if (recolour)
            recoloured.append(it.key());
    }
    // Sent after the loop, when every row already holds its new values.
    notifyRows(recoloured);
    m_sums = sums;
    m_sumsStatus = m_status_id;
    publishTotals();
}

void StockCheckTable::publishTotals()
{
    setTotalexpected(m_sums.expected);
    setTotalscan1(m_sums.scan1);
    setTotalscan2(m_sums.scan2);
    setTotalconfirmed(m_sums.confirmed);
    setTotalmissing(m_sums.missing);
    setTotalfoundexpected(m_sums.foundExpected);
    setTotalfoundnew(m_sums.foundNew);
}

void StockCheckTable::refresh()
{
    beginResetModel();
    m_indexlist.clear();
    // An empty id list means no restriction further down, so a filter or search that matched
    // nothing has to stop here, or its rows would all show. The reset must still be closed before
    // returning.
    if ((!m_filtermap.isEmpty() && m_filterindexlist.isEmpty())
        || (!m_search.isEmpty() && m_searchindexlist.isEmpty())) {
        endResetModel();
        return;
    }

    // Candidates from the highest product id down, so that a stable sort
    // leaves equal values in decreasing product id.
    const QString sortKey = QString::fromUtf8(m_sortRole);
    QList<QPair<QVariant, int>> candidates;
    for (auto it = m_data.constEnd(); it != m_data.constBegin();) {
        --it;
        const QString comparison = it->value(QStringLiteral("comparison")).toString();
        const bool shown = (comparison == kLess && m_showless) || (comparison == kSame && m_showsame)
                           || (comparison == kMore && m_showmore);
        if (shown)
            candidates.append(qMakePair(it->value(sortKey), it.key()));
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const QPair<QVariant, int> &a, const QPair<QVariant, int> &b) {
                         return lessThan(a.first, b.first);
                     });

    const QSet<int> filter(m_filterindexlist.cbegin(), m_filterindexlist.cend());
    const QSet<int> search(m_searchindexlist.cbegin(), m_searchindexlist.cend());
    for (const auto &c : qAsConst(candidates)) {
        if ((filter.isEmpty() || filter.contains(c.second)) && (search.isEmpty() || search.contains(c.second)))
            m_indexlist.append(c.second);
    }
    // Reversing also turns ties round: equal values then stand in increasing product id.
    if (m_sortOrder == Qt::DescendingOrder)
        std::reverse(m_indexlist.begin(), m_indexlist.end());

    // Grouping runs after the sort and appends in list order, so each group keeps that order, and
    // shortages come first in either direction.
    if (m_groupresults) {
        QList<int> less, same, more;
        for (int pid : qAsConst(m_indexlist)) {
            const QString comparison = m_data.value(pid).value(QStringLiteral("comparison")).toString();
            if (comparison == kLess)
                less.append(pid);
            else if (comparison == kSame)
                same.append(pid);
            else
                more.append(pid);
        }
        m_indexlist = less + same + more;
    }
    endResetModel();
}

void StockCheckTable::changeFilter(const QString &filter)
{
    m_filterindexlist = QuantityTable::filteredIds(filter, m_data);
    refresh();
}

void StockCheckTable::setSearch(QString search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged(search);
    // Without search text the list stays empty, which refresh() takes as no restriction.
    m_searchindexlist.clear();
    if (!search.isEmpty()) {
        const QStringList words = RowSearch::words(search);
        for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
            if (RowSearch::matches(it.value(), words))
                m_searchindexlist.append(it.key());
        }
    }
    refresh();
}
