/*
 * Two list models over the campaigns table. CampaignsModel turns its two flags into a WHERE rule;
 * reset() and search() build the full statement around it and hand it to run(), which executes it,
 * rebuilds the role table and empties the text caches. The statement and its values are remembered
 * so that refresh() can repeat them. Views read rows through data(), which serves columns by role
 * plus two texts worked out from the filter column. CampaignSelectModel instead reads the id and
 * title of the live campaigns once, in its constructor, behind a fixed first entry.
 */
#include "campaignlists.h"

#include "app/core/ravelclock.h"
#include "app/core/database.h"
#include "app/core/logsafe.h"
#include "app/ravelhelper.h"
#include "models/products/productsql.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Must be followed by a condition. The LEFT JOIN keeps a campaign whose template row is missing,
// with templateqml and templatejson NULL.
const char *selectCampaigns =
    "SELECT c.*, t.qml AS templateqml, t.json AS templatejson FROM campaigns AS c "
    "LEFT JOIN templates AS t ON c.template_id=t.template_id WHERE ";
// The id settles the order of equal titles, so such rows keep their places from one run to the
// next.
const char *orderCampaigns = " ORDER BY c.title COLLATE NOCASE ASC, c.campaign_id ASC";

} // namespace

// ---- CampaignsModel ----

CampaignsModel::CampaignsModel(QObject *parent)
    : SqlListModel(parent)
{
    reset();
}

// With both flags off the last rule applies, just as for showCurrent alone. Disabled rows (status
// 1) are listed under showPast alone.
QString CampaignsModel::listRule(bool showPast, bool showCurrent)
{
    // An open end is stored as "0000-00-00 00:00:00" or, in older rows
    // written here, as NULL.
    if (showPast && showCurrent)
        return QStringLiteral("c.status=0");
    // The open end has to be excluded explicitly: as text it sorts below any real date and would
    // count as past. A NULL end fails the comparison by itself.
    if (showPast)
        return QStringLiteral("((c.status=0 AND c.campaign_end < :now AND c.campaign_end != '0000-00-00 00:00:00') "
                              "OR c.status=1)");
    return QStringLiteral("c.status=0 AND (c.campaign_end >= :now OR c.campaign_end = '0000-00-00 00:00:00' "
                          "OR c.campaign_end IS NULL)");
}

void CampaignsModel::reset()
{
    const QString sql = QLatin1String(selectCampaigns) + listRule(m_showPast, m_showCurrent) + QLatin1String(orderCampaigns);
    QVariantMap values;
    if (sql.contains(QLatin1String(":now")))
        values.insert(QStringLiteral(":now"), ProductSql::now());
    run(sql, values);
}

void CampaignsModel::search(QString searchstring)
{
    if (searchstring.isEmpty()) {
        reset();
        return;
    }
    const QString rule = listRule(m_showPast, m_showCurrent);
    // The brackets make the title test apply to the whole rule, whatever mix of AND and OR it
    // holds.
    const QString sql = QLatin1String(selectCampaigns) + QLatin1Char('(') + rule
        + QLatin1String(") AND c.title LIKE :search ESCAPE '\\'") + QLatin1String(orderCampaigns);
    QVariantMap values;
    if (rule.contains(QLatin1String(":now")))
        values.insert(QStringLiteral(":now"), ProductSql::now());
    // The text is matched literally: its own wildcards are escaped.
    QString literal = searchstring;
    // The backslash goes first; done later, it would double the ones added for the wildcards. The
    // text 50%_a becomes 50\%\_a and is bound as %50\%\_a%.
    literal.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    values.insert(QStringLiteral(":search"), QStringLiteral("%") + literal + QStringLiteral("%"));
    run(sql, values);
}

void CampaignsModel::refresh()
{
    qDebug() << "CampaignsModel::refresh start";
    // A search stays in force this way. The :now value is the one from the run being repeated;
    // reset() and search() take a new one.
    run(m_query, m_values);
    qDebug() << "CampaignsModel::refresh end";
}

void CampaignsModel::run(const QString &query, const QVariantMap &values)
{
    // refresh() passes these very members in by reference, in which case the assignments change
    // nothing.
    m_query = query;
    m_values = values;
    QSqlQuery q(Database::connection());
    q.prepare(query);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        q.bindValue(it.key(), it.value());
    // A failure is only logged: the model still takes the query, and the roles are rebuilt from
    // whatever record results.
    if (!q.exec())
        qWarning() << "CampaignsModel:" << q.lastError().text();
    setQuery(q);
    fetchAll();
    m_filterTexts.clear();
    m_locationTexts.clear();

    // Column i gets role Qt::UserRole + 1 + i, and data() reverses that sum. The two computed
    // roles follow the last column: with 20 columns, these take +1 to +20, filterstring +21 and
    // locations +22.
    m_roles.clear();
    const QSqlRecord r = record();
    for (int i = 0; i < r.count(); ++i)
        m_roles.insert(Qt::UserRole + 1 + i, r.fieldName(i).toUtf8());
    m_filterRole = Qt::UserRole + 1 + r.count();
    m_locationsRole = m_filterRole + 1;
    m_roles.insert(m_filterRole, "filterstring");
    m_roles.insert(m_locationsRole, "locations");
}

void CampaignsModel::setShowPast(bool showPast)
{
    if (m_showPast == showPast)
        return;
    m_showPast = showPast;
    emit showPastChanged(m_showPast);
    reset();
}

void CampaignsModel::setShowCurrent(bool showCurrent)
{
    if (m_showCurrent == showCurrent)
        return;
    m_showCurrent = showCurrent;
    emit showCurrentChanged(m_showCurrent);
    reset();
}

// A name the record lacks gives a null value, which the toInt() callers turn into 0.
QVariant CampaignsModel::column(int row, const char *name) const
{
    // one column of the row, not a copy of the whole record
    const int col = record().indexOf(QLatin1String(name));
    return col < 0 ? QVariant() : SqlListModel::data(index(row, col), Qt::DisplayRole);
}

QVariant CampaignsModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    if (!index.isValid())
        return QVariant();
    // The computed roles must be handled before the general lookup below. They are in m_roles too,
    // but the column number worked out from them would lie past the end of the record.
    if (role == m_locationsRole) {
        const QVariant filter = column(index.row(), "filter");
        if (QLoggingCategory::defaultCategory()->isDebugEnabled())
            qDebug() << "CampaignsModel::data locations value requested: " << LogSafe::redactedText(filter.toString());
        auto it = m_locationTexts.constFind(filter.toString());
        if (it == m_locationTexts.constEnd())
            it = m_locationTexts.insert(filter.toString(), RavelHelper::locationsTitleFromJson(filter));
        return it.value();
    }
    if (role == m_filterRole) {
        const QVariant filter = column(index.row(), "filter");
        if (QLoggingCategory::defaultCategory()->isDebugEnabled())
            qDebug() << "CampaignsModel::data value: " << LogSafe::redactedText(filter.toString());
        auto it = m_filterTexts.constFind(filter.toString());
        if (it == m_filterTexts.constEnd())
            it = m_filterTexts.insert(filter.toString(), RavelHelper::filterTitleFromJson(filter));
        return it.value();
    }
    const QByteArray name = m_roles.value(role);
    if (name.isEmpty())
        return QVariant();
    const QVariant value = SqlListModel::data(this->index(index.row(), role - Qt::UserRole - 1), Qt::DisplayRole);
    if (name == "created" || name == "modified")
        return RavelClock::localText(value);
    // The range's ends as the store's clock reads them; an open end stays.
    if (name == "campaign_start" || name == "campaign_end") {
        const QString local = RavelClock::localText(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return local.isEmpty() ? value : QVariant(local);
    }
    return value;
}

int CampaignsModel::getCampaignID(int row) const
{
    return column(row, "campaign_id").toInt();
}

int CampaignsModel::getTemplateID(int row) const
{
    return column(row, "template_id").toInt();
}

// Walks all rows without stopping, so the last match wins. The result 0 means the first row as
// well as no match or an empty list.
int CampaignsModel::indexOf(int campaign_id) const
{
    int found = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (column(row, "campaign_id").toInt() == campaign_id)
            found = row;
    }
    return found;
}

QString CampaignsModel::getTemplate(int campaign_id, bool preview)
{
    const int row = indexOf(campaign_id);
    qDebug() << "CampaignsModel::getTemplate(int campaign_id): " << campaign_id;
    // indexOf() gives 0 for an empty list too, so the row count decides whether there is a record
    // to read.
    if (rowCount() == 0)
        return QString();
    const QSqlRecord r = record(row);
    const QString json = r.value(QStringLiteral("json")).toString();
    const QString templatejson = r.value(QStringLiteral("templatejson")).toString();
    // The campaign's own json comes before the template's json, and the template's stored qml is
    // used when both are empty.
    if (json.isEmpty() && templatejson.isEmpty()) {
        qDebug() << "campaign and template have no json: " << campaign_id;
        return r.value(QStringLiteral("templateqml")).toString();
    }
    QString document;
    if (!json.isEmpty()) {
        qDebug() << "campaign has json: " << campaign_id;
        document = json;
    } else {
        qDebug() << "template has json: " << campaign_id;
        document = templatejson;
    }
    const int product = RavelHelper::firstProductFromFilter(r.value(QStringLiteral("filter")));
    return RavelHelper::qmlFromJson(document, product, !preview, true, 1).toString();
}

// ---- CampaignSelectModel ----

CampaignSelectModel::CampaignSelectModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_roles.insert(Qt::UserRole + 1, "campaign_id");
    m_roles.insert(Qt::UserRole + 2, "title");
    beginResetModel();
    m_rows.clear();
    // Id 0 marks the entry for no campaign. It is added before the query runs, so the list has
    // this row even when the query fails.
    m_rows.append({{QStringLiteral("campaign_id"), 0}, {QStringLiteral("title"), QStringLiteral(" - None - ")}});
    QSqlQuery q(Database::connection());
    if (q.exec(QStringLiteral("SELECT campaign_id, title FROM campaigns WHERE status=0 ORDER BY title COLLATE NOCASE ASC"))) {
        while (q.next())
            m_rows.append({{QStringLiteral("campaign_id"), q.value(0)}, {QStringLiteral("title"), q.value(1)}});
    } else {
        qWarning() << "CampaignSelectModel:" << q.lastError().text();
    }
    endResetModel();
}

int CampaignSelectModel::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

int CampaignSelectModel::columnCount(const QModelIndex &) const
{
    return m_roles.size();
}

// The column of the index plays no part; the role alone picks the value, and a role without a
// name, such as Qt::DisplayRole, gives nothing.
QVariant CampaignSelectModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const QByteArray name = m_roles.value(role);
    if (name.isEmpty())
        return QVariant();
    return m_rows.at(index.row()).value(QString::fromLatin1(name));
}

int CampaignSelectModel::getCampaignID(int row) const
{
    // A row out of range gives the same 0 as the first entry, so both read as no campaign.
    if (row < 0 || row >= m_rows.size())
        return 0;
    return m_rows.at(row).value(QStringLiteral("campaign_id")).toInt();
}
