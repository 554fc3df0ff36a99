/*
 * Compares what each area holds with what is expected of it, and offers the result as a table that
 * can be filtered, sorted and grouped. read() runs one query, rates each row with comparison() and
 * keeps everything in m_rows. refresh() then builds m_visible, a list of indexes into m_rows, from
 * the show flags, the sort key and the grouping. Changing a flag therefore needs no new query, and
 * the row numbers taken by data(), get() and getColour() are positions in m_visible.
 */
#include "areastablemodel.h"
#include "models/stock/stocksetter.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// These names are at once the roles for QML, the keys of each row and the columns read from the
// query. A new name needs a matching column, except for comparison, which is worked out after the
// query.
const char *kRoles[] = {"area_id",     "location_id",      "title",    "description",      "sublocation",
                        "actualquantity_id", "expectedquantity_id", "same", "created",      "createdby",
                        "modified",    "modifiedby",       "status",   "actualquantity",   "expectedquantity",
                        "accuracy",    "comparison",       "actualexpected", "newitems"};

// The texts are shown to users and also compared in refresh() and getColour(), so use these
// constants and not copies of the text.
const char *kUnderstocked = "Understocked";
const char *kCorrect = "Correctly Stocked";
const char *kOverstocked = "Overstocked";
const char *kMismatched = "Mismatched";
const char *kUntracked = "Untracked";

} // namespace

AreasTableModel::AreasTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Roles are numbered in the order of the list, starting after the range Qt keeps for itself.
    int role = Qt::UserRole + 1;
    for (const char *name : kRoles)
        m_roles.insert(role++, name);
    // The flags act on rows already held, so a change goes to refresh() and not to the database.
    connect(this, &AreasTableModel::showunderstockChanged, this, &AreasTableModel::refresh);
    connect(this, &AreasTableModel::showcorrectChanged, this, &AreasTableModel::refresh);
    connect(this, &AreasTableModel::showmismatchChanged, this, &AreasTableModel::refresh);
    connect(this, &AreasTableModel::showoverstockChanged, this, &AreasTableModel::refresh);
    connect(this, &AreasTableModel::groupresultsChanged, this, &AreasTableModel::refresh);
    connect(this, &AreasTableModel::showplanogramsChanged, this, &AreasTableModel::refresh);
    connect(this, &AreasTableModel::showsublocationsChanged, this, &AreasTableModel::refresh);
    // The table starts with the areas of all locations.
    load(0);
}

// The order of the tests matters. A sublocation is not rated at all, and a shortage outweighs
// extra items: 12 of 15 expected units with 5 extra ones is Understocked, while 15 of 15 with 5
// extra ones is Overstocked.
QString AreasTableModel::comparison(bool sublocation, int actualexpected, int expectedquantity, int newitems)
{
    if (sublocation)
        return QLatin1String(kUntracked);
    if (actualexpected < expectedquantity)
        return QLatin1String(kUnderstocked);
    if (actualexpected == expectedquantity)
        return QLatin1String(newitems > 0 ? kOverstocked : kCorrect);
    return QLatin1String(kMismatched);
}

void AreasTableModel::load(int location_id)
{
    qDebug() << "AreasTableModel::load: " << location_id;
    read(location_id, QString());
}

void AreasTableModel::search(const QString &searchstring)
{
    // An empty text ends the search and reads the list without a title filter.
    if (searchstring.isEmpty()) {
        reload();
        return;
    }
    read(m_location_id, searchstring);
}

// One aggregate statement for every area. The products of an area are those
// with a total above 0 in either of its two sets, each once.
void AreasTableModel::read(int location_id, const QString &searchstring)
{
    QString areaWhere = QStringLiteral("a.status=0");
    QString setWhere = QStringLiteral("ta.status=0"); // only the sets of the areas listed are read
    // Location 0 adds no condition and so means all locations. The same limit goes into the inner
    // query under its own alias and placeholder, so that it does not collect products of areas
    // that are not listed.
    if (location_id != 0) {
        areaWhere += QStringLiteral(" AND a.location_id=:location_id");
        setWhere += QStringLiteral(" AND ta.location_id=:set_location_id");
    }
    if (!searchstring.isEmpty())
        areaWhere += QStringLiteral(" AND a.title LIKE :search");
    // The matched units of a product are the smaller of its two totals. If one set lacks the
    // product, the chosen total is NULL and SUM skips it.
    const QString matched = QStringLiteral(
        "IFNULL(SUM(CASE WHEN IFNULL(aq.total,0) <= IFNULL(eq.total,0) THEN aq.total ELSE eq.total END),0)");
    // Expected 10 of A and 5 of B, found 7 of A, 8 of B and 2 of C: actualquantity is 17,
    // actualexpected 7 + 5 = 12, expectedquantity 15, newitems 5 and accuracy 80. With nothing
    // expected the division gives NULL, which becomes 0. UNION, unlike UNION ALL, lists a product
    // found in both sets once; otherwise its totals would be added twice.
    const QString sql = QStringLiteral(
        "SELECT a.*, IFNULL(SUM(aq.total),0) AS actualquantity, %1 AS actualexpected, "
        "IFNULL(SUM(eq.total),0) AS expectedquantity, (IFNULL(SUM(aq.total),0) - %1) AS newitems, "
        "round(IFNULL((%1*1.0/ IFNULL(SUM(eq.total),0)*1.0),0)*100,2) AS accuracy "
        "FROM areas AS a "
        "LEFT JOIN (SELECT ta.area_id AS area_id, tqp.product_id AS product_id FROM areas AS ta "
        "  JOIN quantityproducts AS tqp ON tqp.quantity_id = ta.expectedquantity_id WHERE tqp.total>0 AND %3 "
        "  UNION SELECT ta.area_id, tqp.product_id FROM areas AS ta "
        "  JOIN quantityproducts AS tqp ON tqp.quantity_id = ta.actualquantity_id WHERE tqp.total>0 AND %3) AS qp "
        "ON qp.area_id=a.area_id "
        "LEFT JOIN quantityproducts AS eq ON eq.product_id=qp.product_id AND eq.quantity_id=a.expectedquantity_id "
        "LEFT JOIN quantityproducts AS aq ON aq.product_id=qp.product_id AND aq.quantity_id=a.actualquantity_id "
        "WHERE %2 GROUP BY a.area_id ORDER BY a.title, a.area_id").arg(matched, areaWhere, setWhere);

    // Cleared before the query, so a failure ends in an empty table and not in the rows of an
    // earlier location.
    m_rows.clear();
    QSqlQuery query(QSqlDatabase::database());
    bool ok = query.prepare(sql);
    if (location_id != 0) {
        query.bindValue(QStringLiteral(":location_id"), location_id);
        query.bindValue(QStringLiteral(":set_location_id"), location_id);
    }
    if (!searchstring.isEmpty())
        query.bindValue(QStringLiteral(":search"), QLatin1Char('%') + searchstring + QLatin1Char('%'));
    if (ok && query.exec()) {
        while (query.next()) {
            qDebug() << "AreasTableModel::load found values";
            QVariantMap row;
            for (const char *name : kRoles) {
                if (qstrcmp(name, "comparison") != 0)
                    row.insert(QLatin1String(name), query.value(QLatin1String(name)));
            }
            // Added last, because it is worked out from values already in the row.
            row.insert(QStringLiteral("comparison"),
                       comparison(row.value(QStringLiteral("sublocation")).toBool(),
                                  row.value(QStringLiteral("actualexpected")).toInt(),
                                  row.value(QStringLiteral("expectedquantity")).toInt(),
                                  row.value(QStringLiteral("newitems")).toInt()));
            m_rows << row;
        }
    } else {
        qDebug() << "AreasTableModel::load" << query.lastError().text();
    }
    qDebug() << "AreasTableModel::load complete";
    // Needed on success and failure alike, since m_visible still refers to the rows that were just
    // cleared.
    refresh();
}

void AreasTableModel::refresh()
{
    // Views drop their indexes between begin and end of the reset; every change to m_visible
    // belongs in between.
    beginResetModel();
    m_visible.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariantMap &row = m_rows.at(i);
        const QString state = row.value(QStringLiteral("comparison")).toString();
        bool keep;
        // A sublocation depends on its own flag alone. Other areas need m_showplanograms as well
        // as the flag of their state.
        if (row.value(QStringLiteral("sublocation")).toBool())
            keep = m_showsublocations;
        else
            keep = m_showplanograms
                && ((state == QLatin1String(kUnderstocked) && m_showunderstock)
                    || (state == QLatin1String(kOverstocked) && m_showoverstock)
                    || (state == QLatin1String(kCorrect) && m_showcorrect)
                    || (state == QLatin1String(kMismatched) && m_showmismatch));
        if (keep)
            m_visible << i;
    }
    const QString key = QString::fromLatin1(m_sortKey);
    // equal titles: the row held later first
    std::sort(m_visible.begin(), m_visible.end(), [&](int a, int b) {
        const int c = QString::compare(m_rows.at(a).value(key).toString(), m_rows.at(b).value(key).toString(),
                                       Qt::CaseInsensitive);
        // Falling back on the index gives equal keys a fixed order, which std::sort does not
        // provide by itself: of rows 2 and 5 with the same title, 5 comes first.
        return c != 0 ? c < 0 : a > b;
    });
    if (m_groupresults) {
        // Rows are appended in sorted order, so each group stays sorted within itself. The groups
        // follow as understocked, mismatched with untracked, correct, then overstocked.
        QList<int> groups[4];
        for (int i : qAsConst(m_visible)) {
            const QString state = m_rows.at(i).value(QStringLiteral("comparison")).toString();
            if (state == QLatin1String(kUnderstocked))
                groups[0] << i;
            else if (state == QLatin1String(kMismatched) || state == QLatin1String(kUntracked))
                groups[1] << i;
            else if (state == QLatin1String(kCorrect))
                groups[2] << i;
            else if (state == QLatin1String(kOverstocked))
                groups[3] << i;
        }
        m_visible = groups[0] + groups[1] + groups[2] + groups[3];
    }
    endResetModel();
}

int AreasTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_visible.size();
}

int AreasTableModel::columnCount(const QModelIndex &parent) const
{
    // One column for each role, though data() goes by row and role and ignores the column.
    return parent.isValid() ? 0 : m_roles.size();
}

QVariant AreasTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size() || !m_roles.contains(role))
        return QVariant();
    // Two steps: the visible row gives the index into m_rows, and the role gives the name of the
    // value.
    return m_rows.at(m_visible.at(index.row())).value(QString::fromLatin1(m_roles.value(role)));
}

QVariantMap AreasTableModel::get(int index) const
{
    // An index out of range gives an empty map, so QML reads undefined values instead of failing.
    if (index < 0 || index >= m_visible.size())
        return QVariantMap();
    return m_rows.at(m_visible.at(index));
}

// Takes a visible row and falls back to white when it is out of range.
QString AreasTableModel::getColour(int row) const
{
    if (row < 0 || row >= m_visible.size())
        return QStringLiteral("white");
    const QString state = m_rows.at(m_visible.at(row)).value(QStringLiteral("comparison")).toString();
    if (state == QLatin1String(kUntracked))
        return QStringLiteral("lightgrey");
    if (state == QLatin1String(kUnderstocked))
        return QStringLiteral("#FFAEAE");
    if (state == QLatin1String(kOverstocked))
        return QStringLiteral("#B4D8E7");
    if (state == QLatin1String(kCorrect))
        return QStringLiteral("#B0E57C");
    if (state == QLatin1String(kMismatched))
        return QStringLiteral("#FFF0AA");
    return QStringLiteral("white");
}

void AreasTableModel::setLocation_id(int location_id)
{
    if (m_location_id == location_id)
        return;
    // Stored before loading, since search() limits itself to m_location_id.
    m_location_id = location_id;
    emit location_idChanged(location_id);
    load(location_id);
}

// The signals named in these setters are the ones the constructor connects to refresh().
STOCK_SETTER(AreasTableModel, setShowunderstock, bool, m_showunderstock, showunderstockChanged)
STOCK_SETTER(AreasTableModel, setShowcorrect, bool, m_showcorrect, showcorrectChanged)
STOCK_SETTER(AreasTableModel, setShowmismatch, bool, m_showmismatch, showmismatchChanged)
STOCK_SETTER(AreasTableModel, setShowoverstock, bool, m_showoverstock, showoverstockChanged)
STOCK_SETTER(AreasTableModel, setGroupresults, bool, m_groupresults, groupresultsChanged)
STOCK_SETTER(AreasTableModel, setShowplanograms, bool, m_showplanograms, showplanogramsChanged)
STOCK_SETTER(AreasTableModel, setShowsublocations, bool, m_showsublocations, showsublocationsChanged)
