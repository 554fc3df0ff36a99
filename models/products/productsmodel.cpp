#include "productsmodel.h"
#include "app/core/settingsstore.h"

#include "app/core/database.h"
#include "app/core/writenotice.h"
#include "app/core/ravelclock.h"
#include "app/ravelhelper.h"
#include "productsql.h"

#include <QtConcurrent>

#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QTimer>

#include <algorithm>

#include <utility>

namespace {

const QString kBareStatement = QStringLiteral("SELECT product_id FROM products");

// Products whose rows are read at a time, as the view asks for them.
constexpr int kPage = 256;

struct FixedColumn
{
    const char *name;
    const char *expression;
};

const FixedColumn kFixed[] = {
    {"product_id", "p.product_id AS product_id"},
    {"gtin", "p.gtin AS gtin"},
    {"sku", "p.sku AS sku"},
    {"title", "p.title AS title"},
    {"description", "p.description AS description"},
    {"category_id", "p.category_id AS category_id"},
    {"category", "c.title AS category"},
    {"brand_id", "p.brand_id AS brand_id"},
    {"brand", "b.title AS brand"},
    {"manufacturer_id", "p.manufacturer_id AS manufacturer_id"},
    {"manufacturer", "m.title AS manufacturer"},
    {"manufacturer_partno", "p.manufacturer_partno AS manufacturer_partno"},
    {"colour1", "p.colour1 AS colour1"},
    {"colour2", "p.colour2 AS colour2"},
    {"price", "p.price AS price"},
    {"image", "p.image AS image"},
    {"created", "p.created AS created"},
    {"createdby", "uc.name AS createdby"},
    {"modified", "p.modified AS modified"},
    {"modifiedby", "um.name AS modifiedby"},
};

QString s_priceLocale;

QString currencyText(const QVariant &value, const QString &localeName)
{
    const double amount = value.isNull() ? 0.0 : value.toDouble();
    return RavelHelper::currencyText(amount, QLocale(localeName));
}

} // namespace

ProductsModel::ProductsModel(QObject *parent, bool preload)
    : SqlQueryModel(parent)
{
    connect(&m_keysWatcher, &QFutureWatcher<Keys>::finished, this, &ProductsModel::takeKeys);
    connect(Database::writeNotice(), &Database::WriteNotice::tablesWritten, this, &ProductsModel::tablesWritten);
    initialise(preload);
}

ProductsModel::~ProductsModel() = default;

QHash<int, QByteArray> ProductsModel::roleNames() const
{
    return m_roleTable;
}

QStringList ProductsModel::customRoleNames() const
{
    QStringList out;
    for (const QByteArray &name : m_roleTable)
        out << QString::fromLatin1(name);
    return out;
}

int ProductsModel::count()
{
    // Every row is asked for (an export, a list of all): the list being
    // chosen off the thread is waited for.
    if (m_pending) {
        m_keysWatcher.waitForFinished();
        takeKeys();
    }
    while (canFetchMore())
        fetchMore();
    return rowCount();
}

QString ProductsModel::selectList() const { return m_select.join(QStringLiteral(", ")); }
QString ProductsModel::joinList() const { return m_joins.join(QString()); }

void ProductsModel::initialise(bool preload)
{
    qDebug() << "ProductsModel::initialise(" << preload << ")";
    beginResetModel();
    m_roleList.clear();
    m_select.clear();
    m_joins.clear();
    m_roleTable.clear();
    m_groupCurrency.clear();
    m_shownGroups.clear();
    m_shownFields.clear();
    m_keys.clear();
    m_rows.clear();
    m_staleRows.clear();
    m_filled = 0;

    static const QList<QPair<QString, QString>> leading{
        {"imagesmall", "Image"}, {"gtin", "GTIN"}, {"sku", "SKU"}, {"title", "Title"},
        {"description", "Description"}, {"category", "Category"}, {"brand", "Brand"},
        {"manufacturer", "Manufacturer"}, {"manufacturer_partno", "Manufacturer Part No."},
        {"colour1", "Colour 1"}, {"colour2", "Colour 2"}, {"price", "Cost Price"}};
    for (const auto &e : leading)
        m_roleList << QVariantMap{{QStringLiteral("field"), e.first}, {QStringLiteral("title"), e.second}};

    int role = Qt::UserRole + 1;
    for (const FixedColumn &c : kFixed) {
        m_select << QString::fromLatin1(c.expression);
        m_roleTable.insert(role++, QByteArray(c.name));
    }
    m_joins << QStringLiteral("LEFT JOIN categories AS c ON p.category_id = c.category_id ")
            << QStringLiteral("LEFT JOIN brands AS b ON p.brand_id = b.brand_id ")
            << QStringLiteral("LEFT JOIN manufacturers AS m ON p.manufacturer_id = m.manufacturer_id ")
            << QStringLiteral("LEFT JOIN users AS uc ON p.createdby=uc.user_id ")
            << QStringLiteral("LEFT JOIN users AS um ON p.modifiedby=um.user_id ");

    SettingsStore settings;
    QSqlQuery groups;
    if (groups.exec(QStringLiteral("SELECT * FROM productpricegroups WHERE status=0"))) {
        while (groups.next()) {
            const QString n = QString::number(groups.value(QStringLiteral("productpricegroup_id")).toLongLong());
            const QString name = QStringLiteral("pricegroup") + n;
            const QString alias = QStringLiteral("ppg") + n;
            m_roleTable.insert(role++, name.toLatin1());
            if (settings.value(QStringLiteral("productlist/%1").arg(name)).toBool()) {
                // Read per product: one row per product, and no join the
                // planner could turn into a scan of the whole table.
                m_select << QStringLiteral("(SELECT %1.amount FROM productprices AS %1 WHERE %1.product_id=p.product_id AND %1.productpricegroup_id=%2) AS %3")
                                .arg(alias, n, name);
                m_shownGroups << n.toInt();
            } else {
                m_select << QStringLiteral("'' AS %1").arg(name);
            }
            m_roleList << QVariantMap{{QStringLiteral("field"), name}, {QStringLiteral("title"), groups.value(QStringLiteral("title"))}};
            m_groupCurrency.insert(n.toInt(), groups.value(QStringLiteral("currency_code")));
        }
    }
    QSqlQuery fields;
    if (fields.exec(QStringLiteral("SELECT * FROM productfields WHERE status=0"))) {
        while (fields.next()) {
            const QString n = QString::number(fields.value(QStringLiteral("productfield_id")).toLongLong());
            const QString name = QStringLiteral("productfield") + n;
            const QString link = QStringLiteral("pfp") + n, value = QStringLiteral("pfv") + n;
            m_roleTable.insert(role++, name.toLatin1());
            if (settings.value(QStringLiteral("productlist/%1").arg(name)).toBool()) {
                // The product's live values of the field; several in one cell.
                m_select << QStringLiteral("(SELECT group_concat(%3.value, ', ') FROM productfieldproducts AS %1 JOIN productfieldvalues AS %3 ON %3.productfieldvalue_id=%1.productfieldvalue_id "
                                           "WHERE %1.product_id=p.product_id AND %1.status=0 AND %3.productfield_id=%2) AS %4")
                                .arg(link, n, value, name);
                m_shownFields << n.toInt();
            } else {
                m_select << QStringLiteral("'' AS %1").arg(name);
            }
            m_roleList << QVariantMap{{QStringLiteral("field"), name}, {QStringLiteral("title"), fields.value(QStringLiteral("title"))}};
        }
    }
    static const QList<QPair<QString, QString>> audit{
        {"created", "Created"}, {"createdby", "Created By"}, {"modified", "Modified"}, {"modifiedby", "Modified By"}};
    for (const auto &e : audit)
        m_roleList << QVariantMap{{QStringLiteral("field"), e.first}, {QStringLiteral("title"), e.second}};
    m_roleTable.insert(role++, "imagesmall");
    m_roleTable.insert(role++, "formattedprice");
    if (m_location_id != 0) {
        m_roleList << QVariantMap{{QStringLiteral("field"), QStringLiteral("instock")}, {QStringLiteral("title"), QStringLiteral("In Stock")}};
        m_roleTable.insert(role++, "instock");
        // One value per product, read for the rows shown only.
        m_select << QStringLiteral("IFNULL((SELECT total FROM quantityproducts WHERE quantity_id IN (SELECT quantity_id FROM locations WHERE location_id=%1 LIMIT 1) AND product_id=p.product_id LIMIT 1),0) AS instock")
                        .arg(m_location_id);
    }
    m_columnNames.clear();
    m_columns.clear();
    for (const QString &entry : qAsConst(m_select)) {
        const QString name = entry.mid(entry.lastIndexOf(QLatin1Char(' ')) + 1);
        m_columns.insert(name.toLatin1(), m_columnNames.size());
        m_columnNames << name;
    }
    endResetModel();
    qDebug() << "ProductsModel roles: " << m_roleTable;
    if (preload)
        reset();
}

namespace {

QString idList(const QVector<int> &ids)
{
    QStringList out;
    for (int id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

QString words(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

} // namespace

QString ProductsModel::searchConditions(const QString &text, QVariantList &binds) const
{
    // Each word must occur in some listed column (the image path excepted).
    // The product's own columns are tested first; a joined column is tested
    // as "the product is one of those whose value matches", which reads the
    // joined table once instead of once per product.
    const QStringList list = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QString location = QStringLiteral("SELECT product_id FROM quantityproducts WHERE quantity_id IN "
                                            "(SELECT quantity_id FROM locations WHERE location_id=%1 LIMIT 1)")
                                 .arg(m_location_id);
    QString out;
    for (const QString &word : list) {
        const QString pattern = QLatin1Char('%') + word + QLatin1Char('%');
        QStringList own, joined;
        int ownCount = 0, joinedCount = 0;
        bool hidden = false, groups = false, fields = false;
        auto addOwn = [&](const QString &term) { own << term; ++ownCount; };
        auto addJoined = [&](const QString &term, int marks = 1) { joined << term; joinedCount += marks; };
        for (const QString &entry : m_select) {
            const QString column = entry.left(entry.indexOf(QLatin1Char(' ')));
            const QString alias = entry.mid(entry.lastIndexOf(QLatin1Char(' ')) + 1);
            if (entry == QLatin1String("p.image AS image"))
                continue;
            if (column == QLatin1String("''")) {
                if (!hidden)
                    addOwn(QStringLiteral("'' LIKE ?"));
                hidden = true;
            } else if (column == QLatin1String("c.title")) {
                addJoined(QStringLiteral("p.category_id IN (SELECT category_id FROM categories WHERE title LIKE ?)"));
            } else if (column == QLatin1String("b.title")) {
                addJoined(QStringLiteral("p.brand_id IN (SELECT brand_id FROM brands WHERE title LIKE ?)"));
            } else if (column == QLatin1String("m.title")) {
                addJoined(QStringLiteral("p.manufacturer_id IN (SELECT manufacturer_id FROM manufacturers WHERE title LIKE ?)"));
            } else if (column == QLatin1String("uc.name")) {
                addJoined(QStringLiteral("p.createdby IN (SELECT user_id FROM users WHERE name LIKE ?)"));
            } else if (column == QLatin1String("um.name")) {
                addJoined(QStringLiteral("p.modifiedby IN (SELECT user_id FROM users WHERE name LIKE ?)"));
            } else if (alias.startsWith(QLatin1String("pricegroup"))) {
                if (!groups)
                    addJoined(QStringLiteral("p.product_id IN (SELECT product_id FROM productprices WHERE productpricegroup_id IN (%1) AND amount LIKE ?)")
                                  .arg(idList(m_shownGroups)));
                groups = true;
            } else if (alias.startsWith(QLatin1String("productfield"))) {
                if (!fields)
                    addJoined(QStringLiteral("p.product_id IN (SELECT product_id FROM productfieldproducts WHERE status=0 AND productfieldvalue_id IN "
                                             "(SELECT productfieldvalue_id FROM productfieldvalues WHERE productfield_id IN (%1) AND value LIKE ?))")
                                  .arg(idList(m_shownFields)));
                fields = true;
            } else if (alias == QLatin1String("instock")) {
                // A product without a row in the location's stock set has 0.
                addJoined(QStringLiteral("p.product_id IN (%1 AND IFNULL(total,0) LIKE ?) OR ('0' LIKE ? AND p.product_id NOT IN (%1 AND product_id IS NOT NULL))")
                              .arg(location),
                          2);
            } else {
                addOwn(column + QStringLiteral(" LIKE ?"));
            }
        }
        out += QStringLiteral(" AND (") + (own + joined).join(QStringLiteral(" OR ")) + QStringLiteral(") ");
        for (int i = 0; i < ownCount + joinedCount; ++i)
            binds << pattern;
    }
    return out;
}

QString ProductsModel::sortExpression() const
{
    static const QSet<QByteArray> direct{"product_id", "gtin", "sku", "title", "description", "category_id",
                                         "brand_id", "manufacturer_id", "manufacturer_partno", "colour1",
                                         "colour2", "price", "image", "created", "modified"};
    if (direct.contains(m_sortRole))
        return QStringLiteral("p.") + QString::fromLatin1(m_sortRole);
    if (m_sortRole == "category")
        return QStringLiteral("(SELECT title FROM categories WHERE category_id=p.category_id)");
    if (m_sortRole == "brand")
        return QStringLiteral("(SELECT title FROM brands WHERE brand_id=p.brand_id)");
    if (m_sortRole == "manufacturer")
        return QStringLiteral("(SELECT title FROM manufacturers WHERE manufacturer_id=p.manufacturer_id)");
    if (m_sortRole == "createdby" || m_sortRole == "modifiedby")
        return QStringLiteral("p.") + QString::fromLatin1(m_sortRole);
    if ((m_sortRole.startsWith("pricegroup") || m_sortRole.startsWith("productfield")) && m_roleTable.values().contains(m_sortRole)) {
        // The column's own expression: the list sorts on what it shows.
        const QString suffix = QStringLiteral(" AS ") + QString::fromLatin1(m_sortRole);
        for (const QString &entry : m_select) {
            if (entry.endsWith(suffix))
                return entry.left(entry.size() - suffix.size());
        }
    }
    return QStringLiteral("p.created");
}

void ProductsModel::buildOrderClause()
{
    // The id breaks ties, so that the first page and the whole list agree.
    const QString direction = m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    m_orderClause = QStringLiteral(" ORDER BY ") + sortExpression() + direction + QStringLiteral(", p.product_id ASC");
}

void ProductsModel::runKeys(const QString &statement, const QVariantList &binds)
{
    qDebug() << "ProductsModel QString method: " << statement;
    // A list chosen here replaces one still being chosen off the thread.
    ++m_generation;
    m_pending = false;
    m_following = false;
    m_followAgain = false;
    m_lastQuery = statement;
    m_keyBinds = binds;
    m_keyOrder = SqlListModel::orderOf(statement, {QStringLiteral("product_id")});
    m_keysWalkIndex = -1;
    beginResetModel();
    m_keys.clear();
    m_rows.clear();
    m_staleRows.clear();
    m_filled = 0;
    // The first page alone: the rest is chosen when the view asks for it.
    m_keysComplete = readPage(true, false, kPage, kPage);
    fillRows(kPage);
    endResetModel();
}

void ProductsModel::runKeysAsync(const QString &statement, const QVariantList &binds)
{
    qDebug() << "ProductsModel QString method: " << statement;
    const quint64 generation = ++m_generation;
    m_pending = true;
    m_pendingQuery = statement;
    m_pendingBinds = binds;
    // The filtered count follows from the keys unless the search box holds
    // other words than those searched.
    const QString searched = words(m_search);
    QString countStatement;
    QVariantList countBinds;
    if (!((m_mode == Mode::Full && searched.isEmpty()) || (m_mode == Mode::Search && searched == m_pendingWords))) {
        const QString conditions = searchConditions(m_search, countBinds);
        countStatement = QStringLiteral("SELECT COUNT(*) AS rows FROM products AS p WHERE p.status=0 %1 %2")
                             .arg(m_filterClause, conditions);
    }
    m_keysGeneration = generation;
    m_keysWatcher.setFuture(QtConcurrent::run([statement, binds, countStatement, countBinds]() {
        Keys out;
        QSqlQuery q(Database::connection());
        q.setForwardOnly(true);
        q.prepare(statement);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        if (!q.exec()) {
            ProductSql::logFailure(q);
            out.ok = false;
            return out;
        }
        while (q.next())
            out.keys << q.value(0).toLongLong();
        if (!countStatement.isEmpty()) {
            QSqlQuery c(Database::connection());
            c.prepare(countStatement);
            for (const QVariant &v : countBinds)
                c.addBindValue(v);
            if (c.exec() && c.next())
                out.count = c.value(0).toInt();
            else
                ProductSql::logFailure(c);
        }
        return out;
    }));
}

void ProductsModel::takeKeys()
{
    if (!m_pending || m_keysGeneration != m_generation || m_keysWatcher.future().resultCount() == 0)
        return;
    const Keys answer = m_keysWatcher.result();
    m_pending = false;
    m_lastQuery = m_pendingQuery;
    m_keyBinds = m_pendingBinds;
    m_searchWords = m_pendingWords;
    m_keyOrder = SqlListModel::Order();
    if (std::exchange(m_following, false)) {
        m_keysComplete = true;
        showKeys(answer.keys);
        if (answer.ok && answer.count >= 0)
            setFilteredrows(answer.count);
        if (std::exchange(m_followAgain, false) && !m_followDue) {
            m_followDue = true;
            QTimer::singleShot(0, this, [this]() {
                m_followDue = false;
                followWrites();
            });
        }
        return;
    }
    m_followAgain = false;
    beginResetModel();
    m_keys = answer.keys;
    m_rows.clear();
    m_staleRows.clear();
    m_filled = 0;
    m_keysComplete = true;
    fillRows(kPage);
    endResetModel();
    if (answer.ok) {
        if (answer.count >= 0)
            setFilteredrows(answer.count);
        else
            countFiltered(true);
    }
    qDebug() << "Query updating" << m_lastQuery;
    emit searchFinished();
}

QString ProductsModel::keyPage(bool fromFirst, bool upTo, int limit, QVariantList *extra) const
{
    if (m_keyOrder.terms.isEmpty()) {
        if (upTo)
            return m_lastQuery + QStringLiteral(" LIMIT %1").arg(m_keys.size());
        if (limit < 0)
            return m_lastQuery;
        return m_lastQuery + QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit + 1).arg(fromFirst ? 0 : m_keys.size());
    }
    QVariantMap unused;
    SqlListModel::Order::Range range = SqlListModel::Order::Range::After;
    if (upTo) {
        if (m_keysWalkIndex < 0)
            m_keysWalkIndex = m_keyOrder.walksIndex(QSqlDatabase::database()) ? 1 : 0;
        range = m_keysWalkIndex ? SqlListModel::Order::Range::Within : SqlListModel::Order::Range::UpTo;
    }
    return m_keyOrder.window(fromFirst ? nullptr : &m_lastKeys, range,
                             upTo ? m_keys.size() + kPage : limit < 0 ? -1 : limit + 1, extra, &unused);
}

bool ProductsModel::readPage(bool fromFirst, bool upTo, int page, int limit)
{
    QVariantList extra;
    bool failed = false;
    const int before = m_keys.size();
    const bool done = readKeys(keyPage(fromFirst, upTo, page, &extra), limit, extra, &failed);
    if (!failed || m_keyOrder.terms.isEmpty())
        return done;
    qDebug() << "ProductsModel: pages counted by rows";
    m_keyOrder = SqlListModel::Order();
    m_keys.resize(before);
    extra.clear();
    return readKeys(keyPage(fromFirst, upTo, page, &extra), limit, extra);
}

bool ProductsModel::readKeys(const QString &statement, int limit, const QVariantList &extra, bool *failed)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(statement);
    for (const QVariant &v : qAsConst(m_keyBinds))
        q.addBindValue(v);
    for (const QVariant &v : extra)
        q.addBindValue(v);
    if (!q.exec()) {
        ProductSql::logFailure(q);
        if (failed)
            *failed = true;
        return true;
    }
    // A read up to the last key shown says where it ends.
    const bool within = q.record().fieldName(q.record().count() - 1) == QLatin1String("ravel_within");
    const int columns = q.record().count() - (within ? 1 : 0);
    while (q.next()) {
        if (limit >= 0 && m_keys.size() == limit)
            return false;
        if (within && q.value(columns).toInt() == 0)
            return false;
        m_keys << q.value(0).toLongLong();
        if (!m_keyOrder.terms.isEmpty()) {
            m_lastKeys.resize(columns - 1);
            for (int c = 1; c < columns; ++c)
                m_lastKeys[c - 1] = q.value(c);
        }
    }
    return true;
}

void ProductsModel::fillRows(int count)
{
    const int end = qMin(m_keys.size(), m_filled + count);
    if (end <= m_filled)
        return;
    const QHash<qint64, QVector<QVariant>> rows = readRows(m_keys.mid(m_filled, end - m_filled));
    for (int i = m_filled; i < end; ++i) {
        const auto found = rows.constFind(m_keys.at(i));
        if (found == rows.constEnd())
            continue;
        m_rows << *found;
    }
    m_filled = end;
}

QHash<qint64, QVector<QVariant>> ProductsModel::readRows(const QVector<qint64> &keys)
{
    QHash<qint64, QVector<QVariant>> rows;
    if (keys.isEmpty())
        return rows;
    QStringList ids;
    QSet<qint64> seen;
    for (const qint64 key : keys) {
        if (!seen.contains(key)) {
            seen.insert(key);
            ids << QString::number(key);
        }
    }
    // The ids come from the database, never from outside input.
    QString statement = QStringLiteral("SELECT %1 FROM products AS p %2WHERE p.product_id IN (%3)")
                            .arg(selectList(), joinList(), ids.join(QLatin1Char(',')));
    QVariantList binds;
    m_lastPageQuery = statement;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(statement);
    for (const QVariant &v : qAsConst(binds))
        q.addBindValue(v);
    if (q.exec()) {
        const int columns = m_columnNames.size();
        while (q.next()) {
            QVector<QVariant> row(columns);
            for (int c = 0; c < columns; ++c)
                row[c] = q.value(c);
            rows.insert(row.at(0).toLongLong(), row);
        }
    } else {
        ProductSql::logFailure(q);
    }
    return rows;
}

void ProductsModel::tablesWritten(const QStringList &tables)
{
    if (m_followDue || m_lastQuery.isEmpty())
        return;
    static const QRegularExpression name(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QSet<QString> read;
    const QString text = m_lastQuery + QLatin1Char(' ') + selectList() + QLatin1Char(' ') + joinList();
    for (auto it = name.globalMatch(text); it.hasNext();)
        read.insert(it.next().captured(0).toLower());
    bool reads = false;
    for (const QString &table : tables)
        reads = reads || read.contains(table.toLower());
    if (!reads)
        return;
    m_followDue = true;
    QTimer::singleShot(0, this, [this]() {
        m_followDue = false;
        followWrites();
    });
}

void ProductsModel::followWrites()
{
    // A follow still choosing its keys may have read before this write:
    // it follows again once its keys are shown. A new list being chosen
    // reads what the write left anyway.
    if (m_pending && m_following) {
        m_followAgain = true;
        return;
    }
    if (m_pending || m_lastQuery.isEmpty())
        return;
    if (m_mode == Mode::Search || (m_mode == Mode::Full && !m_filterClause.isEmpty())
        || (m_mode == Mode::Full && m_keysComplete && m_keys.size() > kFollowWhole)) {
        // Chosen off the interface thread, as it was.
        m_following = true;
        m_pendingWords = m_searchWords;
        runKeysAsync(m_lastQuery, m_keyBinds);
        return;
    }
    QVector<qint64> shown;
    shown.swap(m_keys);
    const int wasFilled = m_filled;
    if (m_keysComplete || shown.isEmpty()) {
        m_keysComplete = true;
        readPage(true, false, -1, -1);
    } else {
        // Up to and with the last key read: a row above it that went or
        // came moves the edge with it.
        QVector<qint64> counted = shown; // what a count of rows reads up to
        m_keys.swap(counted);
        QVariantList extra;
        const QString upTo = keyPage(false, true, -1, &extra);
        m_keys.clear();
        readKeys(upTo, -1, extra);
    }
    QVector<qint64> keys;
    keys.swap(m_keys);
    m_keys = shown;
    m_filled = wasFilled;
    showKeys(keys);
}

void ProductsModel::showKeys(const QVector<qint64> &keys)
{
    // The rows for as many keys as were filled (a page at least).
    const int fill = qMin(int(keys.size()), qMax(m_filled + int(keys.size()) - int(m_keys.size()), kPage));
    if (fill > kFollowWhole) {
        // A long list: the rows around the one a view read last, and those
        // new to it, are read now; the others keep what they show until
        // refreshStale reads them, a page at a time.
        int first = 0, last = 0;
        followWindow(m_viewAt, fill, &first, &last);
        if (m_rows.size() == m_filled && fill == m_filled && m_keys.size() >= fill
            && std::equal(keys.constBegin(), keys.constBegin() + fill, m_keys.constBegin())) {
            // The same rows in the same order: the window's are compared.
            const QHash<qint64, QVector<QVariant>> read = readRows(keys.mid(first, last - first));
            m_keys = keys;
            for (int i = first; i < last; ++i) {
                const auto found = read.constFind(keys.at(i));
                if (found == read.constEnd() || *found == m_rows.at(i))
                    continue;
                m_rows[i] = *found;
                emit dataChanged(index(i, 0), index(i, qMax(0, columnCount() - 1)));
            }
            m_staleRows = QBitArray(m_rows.size(), true);
            m_staleRows.fill(false, first, last);
        } else if (m_rows.size() == m_filled) {
            // The keys alike at both ends keep their rows; those between
            // are matched, and the rows new to the list read.
            const int before = m_filled;
            int head = 0;
            while (head < before && head < fill && m_keys.at(head) == keys.at(head))
                ++head;
            int tail = 0;
            while (tail < before - head && tail < fill - head
                   && m_keys.at(before - 1 - tail) == keys.at(fill - 1 - tail))
                ++tail;
            QHash<qint64, int> shown;
            shown.reserve(before - head - tail);
            for (int i = head; i < before - tail; ++i)
                shown.insert(m_keys.at(i), i);
            QVector<qint64> now = keys.mid(first, last - first);
            for (int j = head; j < fill - tail; ++j) {
                if ((j < first || j >= last) && !shown.contains(keys.at(j)))
                    now << keys.at(j);
            }
            const QHash<qint64, QVector<QVariant>> read = readRows(now);
            QVector<QVector<QVariant>> middle;
            middle.reserve(fill - tail - head);
            for (int j = head; j < fill - tail; ++j) {
                const auto found = read.constFind(keys.at(j));
                if (found != read.constEnd())
                    middle << *found;
                else if (shown.contains(keys.at(j)))
                    middle << m_rows.at(shown.value(keys.at(j)));
            }
            QVector<QVariant> was, came;
            was.reserve(before - head - tail);
            for (int i = head; i < before - tail; ++i)
                was << m_rows.at(i).value(0);
            for (const QVector<QVariant> &row : qAsConst(middle))
                came << row.value(0);
            m_keys = keys;
            replaceRows(&m_rows, nullptr, middle, {}, was, came, head);
            m_filled = fill;
            // The window's rows outside the middle, read again.
            const int middleEnd = head + int(middle.size());
            for (int i = first; i < last && i < m_rows.size(); ++i) {
                if (i >= head && i < middleEnd)
                    continue;
                const auto found = read.constFind(m_rows.at(i).at(0).toLongLong());
                if (found == read.constEnd() || *found == m_rows.at(i))
                    continue;
                m_rows[i] = *found;
                emit dataChanged(index(i, 0), index(i, qMax(0, columnCount() - 1)));
            }
            m_staleRows = QBitArray(m_rows.size(), true);
            m_staleRows.fill(false, qMin(first, int(m_rows.size())), qMin(last, int(m_rows.size())));
            for (int i = head; i < middleEnd; ++i) {
                if (read.contains(m_rows.at(i).at(0).toLongLong()))
                    m_staleRows.clearBit(i);
            }
        } else {
            QHash<qint64, int> shown;
            shown.reserve(m_rows.size());
            for (int i = 0; i < m_rows.size(); ++i)
                shown.insert(m_rows.at(i).at(0).toLongLong(), i);
            QVector<qint64> now;
            for (int i = 0; i < fill; ++i) {
                if ((i >= first && i < last) || !shown.contains(keys.at(i)))
                    now << keys.at(i);
            }
            const QHash<qint64, QVector<QVariant>> read = readRows(now);
            QVector<QVector<QVariant>> rows;
            rows.reserve(fill);
            for (int i = 0; i < fill; ++i) {
                const auto found = read.constFind(keys.at(i));
                if (found != read.constEnd())
                    rows << *found;
                else if (shown.contains(keys.at(i)))
                    rows << m_rows.at(shown.value(keys.at(i)));
            }
            m_keys = keys;
            m_filled = fill;
            replaceShown(rows);
            m_staleRows = QBitArray(m_rows.size());
            for (int i = 0; i < m_rows.size(); ++i)
                m_staleRows.setBit(i, !read.contains(m_rows.at(i).at(0).toLongLong()));
        }
        m_staleAt = 0;
        if (m_keysComplete && m_mode == Mode::Full && m_filterClause.isEmpty() && words(m_search).isEmpty())
            setFilteredrows(m_keys.size()); // every live product is a key
        else
            countFiltered(false);
        if (!m_staleDue) {
            m_staleDue = true;
            QTimer::singleShot(0, this, [this]() { refreshStale(); });
        }
        return;
    }
    QVector<QVector<QVariant>> shown;
    shown.swap(m_rows);
    m_keys = keys;
    m_filled = 0;
    fillRows(fill);
    QVector<QVector<QVariant>> rows;
    rows.swap(m_rows);
    m_rows.swap(shown);
    replaceShown(rows);
    m_staleRows.clear();
    countFiltered(false);
}

void ProductsModel::replaceShown(const QVector<QVector<QVariant>> &rows)
{
    // A row is its product (an EPC search repeats one).
    auto ids = [](const QVector<QVector<QVariant>> &of) {
        QVector<QVariant> out;
        out.reserve(of.size());
        for (const QVector<QVariant> &row : of)
            out.append(row.value(0));
        return out;
    };
    replaceRows(&m_rows, nullptr, rows, {}, ids(m_rows), ids(rows));
}

void ProductsModel::refreshStale()
{
    m_staleDue = false;
    const int end = qMin(int(m_rows.size()), m_staleRows.size());
    QVector<int> at;
    QVector<qint64> ids;
    for (; m_staleAt < end && ids.size() < kPage; ++m_staleAt) {
        if (!m_staleRows.testBit(m_staleAt))
            continue;
        m_staleRows.clearBit(m_staleAt);
        at << m_staleAt;
        ids << m_rows.at(m_staleAt).at(0).toLongLong();
    }
    const QHash<qint64, QVector<QVariant>> read = readRows(ids);
    for (int i = 0; i < at.size(); ++i) {
        const auto found = read.constFind(ids.at(i));
        // A row gone meanwhile goes with the next follow of the write.
        if (found == read.constEnd() || *found == m_rows.at(at.at(i)))
            continue;
        m_rows[at.at(i)] = *found;
        emit dataChanged(index(at.at(i), 0), index(at.at(i), qMax(0, columnCount() - 1)));
    }
    if (m_staleAt < end && !m_staleDue) {
        m_staleDue = true;
        QTimer::singleShot(0, this, [this]() { refreshStale(); });
    } else if (m_staleAt >= end) {
        m_staleRows.clear();
    }
}

int ProductsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ProductsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnNames.size();
}

QVariant ProductsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columnNames.size())
        return m_columnNames.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ProductsModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && (m_filled < m_keys.size() || !m_keysComplete);
}

void ProductsModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    if (m_filled >= m_keys.size()) {
        // The next page of the list after the rows shown: what a view asks
        // for costs the same whatever the size of the catalogue.
        const int shown = m_keys.size();
        m_keysComplete = readPage(false, false, kPage, shown + kPage);
        if (m_mode != Mode::Epcs && m_keyOrder.terms.isEmpty()) {
            // Pages counted by rows: a product added above since the last
            // page pushes one shown already into this one: it is listed once.
            QSet<qint64> listed;
            listed.reserve(shown);
            for (int i = 0; i < shown; ++i)
                listed.insert(m_keys.at(i));
            for (int i = m_keys.size() - 1; i >= shown; --i) {
                if (listed.contains(m_keys.at(i))) {
                    qDebug() << "ProductsModel: the list changed while it was shown";
                    m_keys.remove(i);
                }
            }
        }
    }
    // The rows are read before their insertion is announced: how many rows
    // the products give is known only then.
    const int before = m_rows.size();
    QVector<QVector<QVariant>> shown;
    shown.swap(m_rows);
    fillRows(kPage);
    QVector<QVector<QVariant>> added;
    added.swap(m_rows);
    m_rows.swap(shown);
    if (added.isEmpty())
        return;
    beginInsertRows(QModelIndex(), before, before + added.size() - 1);
    m_rows << added;
    endInsertRows();
}

QVariant ProductsModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columnNames.size())
        return QVariant();
    m_viewAt = row;
    return m_rows.at(row).at(column);
}

void ProductsModel::runCurrent()
{
    const QString head = QStringLiteral("SELECT p.product_id FROM products AS p ");
    QVariantList binds;
    switch (m_mode) {
    case Mode::Full:
        if (m_filterClause.isEmpty()) {
            m_searchWords.clear();
            runKeys(head + QStringLiteral("WHERE p.status=0 ") + m_filterClause + m_orderClause, binds);
        } else {
            // A filter can test every product: chosen off the interface thread.
            m_pendingWords.clear();
            m_following = false; // a new list, not a follow
            m_followAgain = false;
            runKeysAsync(head + QStringLiteral("WHERE p.status=0 ") + m_filterClause + m_orderClause, binds);
        }
        break;
    case Mode::Search: {
        m_pendingWords = words(m_modeText);
        const QString conditions = searchConditions(m_modeText, binds);
        // The words are tested on every product: read the table in its own
        // order and sort the matches, rather than follow the order's index
        // to every row; off the interface thread.
        m_following = false; // a new list, not a follow
        m_followAgain = false;
        runKeysAsync(QStringLiteral("SELECT p.product_id FROM products AS p NOT INDEXED WHERE p.status=0 ") + conditions + m_filterClause + m_orderClause, binds);
        break;
    }
    case Mode::Barcode:
        binds << m_modeText << m_modeText.left(12);
        runKeys(head + QStringLiteral("WHERE p.status=0 AND (p.gtin=? OR p.gtin=?) ") + m_orderClause, binds);
        break;
    case Mode::Epcs: {
        QStringList marks;
        for (const QString &epc : qAsConst(m_modeList)) {
            marks << QStringLiteral("?");
            binds << epc;
        }
        // One row per EPC read and product; item and tag rows count whatever their status.
        runKeys(QStringLiteral("SELECT p.product_id FROM transponders AS t JOIN productinstances AS pi ON pi.transponder_id = t.transponder_id "
                               "JOIN products AS p ON p.product_id=pi.product_id WHERE p.status=0 AND t.epc IN (%1) GROUP BY t.epc, p.product_id")
                        .arg(marks.join(QLatin1Char(',')))
                    + m_orderClause + QStringLiteral(", t.epc"),
                binds);
        break;
    }
    case Mode::Ids: {
        QStringList marks;
        for (const QString &id : qAsConst(m_modeList)) {
            marks << QStringLiteral("?");
            binds << id;
        }
        runKeys(head + QStringLiteral("WHERE p.status=0 AND p.product_id IN (%1)").arg(marks.join(QLatin1Char(','))) + m_orderClause,
                binds);
        break;
    }
    }
}

void ProductsModel::countTotal()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT COUNT(*) AS rows FROM products AS p WHERE p.status=0")) && q.next())
        setTotalrows(q.value(0).toInt());
    else
        ProductSql::logFailure(q);
}

void ProductsModel::reset()
{
    qDebug() << "ProductsModel::reset start";
    m_sortOrder = Qt::DescendingOrder;
    m_sortRole = "created";
    buildOrderClause();
    m_mode = Mode::Full;
    runCurrent();
    qDebug() << "lastfullquery: " << m_lastQuery;
    qDebug() << "roles: " << m_roleTable;
    qDebug() << "ProductsModel::reset end";
    countTotal();
    countFiltered(true);
}

void ProductsModel::updateTotals()
{
    countFiltered(false);
}

void ProductsModel::countFiltered(bool fromKeys)
{
    if (fromKeys && m_pending)
        return; // counted with the keys being chosen
    // Both counts count products, whatever number of rows the joined
    // custom-field values give a product.
    const QString searched = words(m_search);
    if (fromKeys && m_mode == Mode::Full && searched.isEmpty() && m_filterClause.isEmpty()) {
        setFilteredrows(m_totalrows); // the same count, taken just before
        return;
    }
    if (fromKeys && m_keysComplete
        && ((m_mode == Mode::Full && searched.isEmpty()) || (m_mode == Mode::Search && searched == m_searchWords))) {
        setFilteredrows(m_keys.size());
        return;
    }
    QVariantList binds;
    const QString conditions = searchConditions(m_search, binds);
    const QString statement = QStringLiteral("SELECT COUNT(*) AS rows FROM products AS p WHERE p.status=0 %1 %2")
                                  .arg(m_filterClause, conditions);
    QSqlQuery q;
    q.prepare(statement);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (q.exec() && q.next())
        setFilteredrows(q.value(0).toInt());
    else
        ProductSql::logFailure(q);
}

void ProductsModel::performSearch(QString searchstring)
{
    if (searchstring.isEmpty()) {
        reset();
        return;
    }
    m_mode = Mode::Search;
    m_modeText = searchstring;
    runCurrent();
    // The keys chosen off the thread bring the count with them.
    if (!m_pending)
        countFiltered(m_keysComplete);
}

void ProductsModel::searchBarcode(QString barcode)
{
    if (barcode.isEmpty()) {
        reset();
        return;
    }
    m_mode = Mode::Barcode;
    m_modeText = barcode;
    runCurrent();
    qDebug() << "Query updating" << m_lastQuery;
}

void ProductsModel::searchEpcs(QStringList epcs)
{
    if (epcs.isEmpty()) {
        reset();
        return;
    }
    m_mode = Mode::Epcs;
    m_modeList = epcs;
    runCurrent();
    qDebug() << "Query updating" << m_lastQuery;
}

void ProductsModel::searchProductIds(QStringList product_ids)
{
    m_mode = Mode::Ids;
    m_modeList = product_ids;
    runCurrent();
    qDebug() << "Query updating" << m_lastQuery;
}

void ProductsModel::refresh()
{
    const QByteArray role = m_sortRole;
    const Qt::SortOrder order = m_sortOrder;
    const Mode mode = m_mode;
    initialise(false);
    m_sortRole = role;
    m_sortOrder = order;
    qDebug() << "ProductsModel::refresh start";
    buildOrderClause();
    // The list keeps what it was showing: full list, search or restriction.
    m_mode = mode;
    runCurrent();
    countTotal();
    qDebug() << m_lastQuery << "ProductsModel::refresh end";
    countFiltered(true);
}

void ProductsModel::changeFilter(QString filter)
{
    if (filter.isEmpty() || filter == kBareStatement)
        m_filterClause.clear();
    else
        m_filterClause = QStringLiteral(" AND p.product_id IN (") + filter + QStringLiteral(") ");
    refresh();
}

void ProductsModel::setSortRole(QByteArray sortRole)
{
    qDebug() << "ProductsModel::setSortRole" << sortRole;
    if (m_sortRole == sortRole)
        return;
    m_sortRole = sortRole;
    refresh();
}

void ProductsModel::setSortOrder(Qt::SortOrder sortOrder)
{
    if (m_sortOrder == sortOrder)
        return;
    m_sortOrder = sortOrder;
    refresh();
}

void ProductsModel::setFilterjson(QString filterjson)
{
    if (m_filterjson == filterjson)
        return;
    m_filterjson = filterjson;
    emit filterjsonChanged(m_filterjson);
}

void ProductsModel::setFiltermap(QVariantMap filtermap)
{
    if (m_filtermap == filtermap)
        return;
    m_filtermap = filtermap;
    emit filtermapChanged(m_filtermap);
    changeFilter(RavelHelper::productFilterQuery(m_filtermap, 0));
}

void ProductsModel::setProduct_id(int product_id)
{
    if (m_product_id == product_id)
        return;
    m_product_id = product_id;
    emit product_idChanged(m_product_id);
    searchProductIds(QStringList{QString::number(product_id)});
}

void ProductsModel::setAutoload(bool autoload)
{
    if (m_autoload == autoload)
        return;
    m_autoload = autoload;
    emit autoloadChanged(m_autoload);
    if (autoload)
        reset();
}

void ProductsModel::setSearch(QString search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged(m_search);
}

void ProductsModel::setLocation_id(int location_id)
{
    if (m_location_id == location_id)
        return;
    m_location_id = location_id;
    emit location_idChanged(m_location_id);
    initialise(false);
    reset();
}

void ProductsModel::setTotalrows(int totalrows)
{
    if (m_totalrows == totalrows)
        return;
    m_totalrows = totalrows;
    emit totalrowsChanged(m_totalrows);
}

void ProductsModel::setFilteredrows(int filteredrows)
{
    if (m_filteredrows == filteredrows)
        return;
    m_filteredrows = filteredrows;
    emit filteredrowsChanged(m_filteredrows);
}

int ProductsModel::columnOf(const QByteArray &name) const
{
    return m_columns.value(name, -1);
}

QString ProductsModel::priceLocale()
{
    if (s_priceLocale.isEmpty()) {
        QSqlQuery q;
        if (q.exec(QStringLiteral("SELECT recurringcurrency FROM client LIMIT 1")) && q.next())
            s_priceLocale = RavelHelper::currencyLocale(q.value(0)).toString();
        if (s_priceLocale.isEmpty())
            s_priceLocale = QStringLiteral("en_us");
    }
    return s_priceLocale;
}

QVariant ProductsModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole) {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QVariant();
        return cell(index.row(), index.column());
    }
    const QByteArray name = m_roleTable.value(role);
    if (name.isEmpty() || !index.isValid())
        return QVariant();
    auto cell = [&](const QByteArray &column) { return this->cell(index.row(), columnOf(column)); };
    if (name == "imagesmall")
        return RavelHelper::getImageSmall(cell("image"));
    if (name == "formattedprice")
        return currencyText(cell("price"), priceLocale());
    const QVariant value = cell(name);
    if (name == "image")
        return value.toString().isEmpty() ? QVariant(QString()) : RavelHelper::getImage(value);
    if (name == "created" || name == "modified")
        return RavelClock::localText(value);
    if (name == "price")
        return currencyText(value, priceLocale());
    if (name.startsWith("pricegroup")) {
        const int n = name.mid(10).toInt();
        return currencyText(value, RavelHelper::currencyLocale(m_groupCurrency.value(n)).toString());
    }
    if (name == "gtin") {
        // none is stored as 0 (or nothing) and shown as nothing
        const QString text = value.toString().trimmed();
        return text == QLatin1String("0") ? QString() : text;
    }
    return value;
}
