#include "productsmodel.h"
#include "app/settingsstore.h"

#include "app/ravelhelper.h"
#include "productsql.h"

#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kBareStatement = QStringLiteral("SELECT product_id FROM products");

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
    return QLocale(localeName).toCurrencyString(amount);
}

} // namespace

ProductsModel::ProductsModel(QObject *parent, bool preload)
    : SqlQueryModel(parent)
{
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
                m_select << QStringLiteral("%1.amount AS %2").arg(alias, name);
                m_joins << QStringLiteral("LEFT JOIN productprices AS %1 ON p.product_id=%1.product_id AND %1.productpricegroup_id=%2 ").arg(alias, n);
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
                m_select << QStringLiteral("%1.value AS %2").arg(value, name);
                m_joins << QStringLiteral("LEFT JOIN productfieldproducts AS %1 ON %1.product_id=p.product_id AND %1.status=0 AND %1.productfieldvalue_id IN (SELECT productfieldvalue_id FROM productfieldvalues WHERE productfield_id=%2) LEFT JOIN productfieldvalues AS %3 ON %3.productfieldvalue_id = %1.productfieldvalue_id ")
                               .arg(link, n, value);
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
        m_select << QStringLiteral("IFNULL(qp.total,0) AS instock");
        m_joins << QStringLiteral("LEFT JOIN (SELECT total, product_id FROM quantityproducts WHERE quantity_id IN (SELECT quantity_id FROM locations WHERE location_id=%1 LIMIT 1) GROUP BY product_id) AS qp ON p.product_id = qp.product_id ")
                       .arg(m_location_id);
    }
    endResetModel();
    qDebug() << "ProductsModel roles: " << m_roleTable;
    if (preload)
        reset();
}

QString ProductsModel::searchConditions(const QString &text, QVariantList &binds) const
{
    QString out;
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        QStringList ors;
        for (const QString &entry : m_select) {
            if (entry == QLatin1String("p.image AS image"))
                continue;
            ors << entry.left(entry.indexOf(QLatin1Char(' '))) + QStringLiteral(" LIKE ?");
            binds << QString(QLatin1Char('%') + word + QLatin1Char('%'));
        }
        out += QStringLiteral(" AND (") + ors.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
    }
    return out;
}

void ProductsModel::buildOrderClause()
{
    static const QSet<QByteArray> direct{"product_id", "gtin", "sku", "title", "description", "category_id",
                                         "brand_id", "manufacturer_id", "manufacturer_partno", "colour1",
                                         "colour2", "price", "image", "created", "modified"};
    QString expression;
    if (direct.contains(m_sortRole))
        expression = QStringLiteral("p.") + QString::fromLatin1(m_sortRole);
    else if (m_sortRole == "category")
        expression = QStringLiteral("c.title");
    else if (m_sortRole == "brand")
        expression = QStringLiteral("b.title");
    else if (m_sortRole == "manufacturer")
        expression = QStringLiteral("m.title");
    else if (m_sortRole == "createdby" || m_sortRole == "modifiedby")
        expression = QStringLiteral("p.") + QString::fromLatin1(m_sortRole);
    else if ((m_sortRole.startsWith("pricegroup") || m_sortRole.startsWith("productfield"))
             && m_roleTable.values().contains(m_sortRole))
        expression = QString::fromLatin1(m_sortRole); // a column alias of this list
    else
        expression = QStringLiteral("p.created");
    m_orderClause = QStringLiteral(" ORDER BY ") + expression
        + (m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

void ProductsModel::run(const QString &statement, const QVariantList &binds)
{
    qDebug() << "ProductsModel QString method: " << statement;
    m_lastQuery = statement;
    QSqlQuery q;
    q.prepare(statement);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        ProductSql::logFailure(q);
    QSqlQueryModel::setQuery(q);
    m_columns.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i)
        m_columns.insert(rec.fieldName(i).toLatin1(), i);
}

void ProductsModel::runCurrent()
{
    const QString head = QStringLiteral("SELECT %1 FROM products AS p %2").arg(selectList(), joinList());
    QVariantList binds;
    QString statement;
    switch (m_mode) {
    case Mode::Full:
        statement = head + QStringLiteral("WHERE p.status=0 ") + m_filterClause + m_orderClause;
        break;
    case Mode::Search:
        statement = head + QStringLiteral("WHERE p.status=0 ") + searchConditions(m_modeText, binds) + m_filterClause + m_orderClause;
        break;
    case Mode::Barcode:
        statement = head + QStringLiteral("WHERE p.status=0 AND (p.gtin=? OR p.gtin=?) ") + m_orderClause;
        binds << m_modeText << m_modeText.left(12);
        break;
    case Mode::Epcs: {
        QStringList marks;
        for (const QString &epc : qAsConst(m_modeList)) {
            marks << QStringLiteral("?");
            binds << epc;
        }
        statement = head + QStringLiteral("LEFT JOIN productinstances AS pi ON p.product_id=pi.product_id LEFT JOIN transponders AS t ON pi.transponder_id = t.transponder_id ")
            + QStringLiteral("WHERE p.status=0 AND t.epc IN (%1) GROUP BY t.epc, p.product_id ").arg(marks.join(QLatin1Char(',')))
            + m_orderClause;
        break;
    }
    case Mode::Ids: {
        QStringList marks;
        for (const QString &id : qAsConst(m_modeList)) {
            marks << QStringLiteral("?");
            binds << id;
        }
        statement = head + QStringLiteral("WHERE p.status=0 AND p.product_id IN (%1) GROUP BY p.product_id ").arg(marks.join(QLatin1Char(',')))
            + m_orderClause;
        break;
    }
    }
    run(statement, binds);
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
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT COUNT(*) AS rows FROM products AS p %1 WHERE p.status=0").arg(joinList())) && q.next()) {
        setTotalrows(q.value(0).toInt());
        m_totalsFresh = true;
    } else {
        ProductSql::logFailure(q);
    }
    updateTotals();
    m_totalsFresh = false;
}

void ProductsModel::updateTotals()
{
    QVariantList binds;
    const QString conditions = searchConditions(m_search, binds);
    if (m_totalsFresh && m_filterClause.isEmpty() && conditions.isEmpty()) {
        // The same count as the total just taken.
        setFilteredrows(m_totalrows);
        return;
    }
    const QString statement = QStringLiteral("SELECT COUNT(*) AS rows FROM products AS p %1 WHERE p.status=0 %2 %3")
                                  .arg(joinList(), m_filterClause, conditions);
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
    updateTotals();
    qDebug() << "Query updating" << m_lastQuery;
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
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT COUNT(*) AS rows FROM products AS p %1 WHERE p.status=0").arg(joinList())) && q.next()) {
        setTotalrows(q.value(0).toInt());
        m_totalsFresh = true;
    }
    qDebug() << m_lastQuery << "ProductsModel::refresh end";
    updateTotals();
    m_totalsFresh = false;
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
    if (role < Qt::UserRole)
        return QSqlQueryModel::data(index, role);
    const QByteArray name = m_roleTable.value(role);
    if (name.isEmpty() || !index.isValid())
        return QVariant();
    auto cell = [&](const QByteArray &column) {
        const int c = columnOf(column);
        return c < 0 ? QVariant() : QSqlQueryModel::data(this->index(index.row(), c), Qt::DisplayRole);
    };
    if (name == "imagesmall")
        return RavelHelper::getImageSmall(cell("image"));
    if (name == "formattedprice")
        return currencyText(cell("price"), priceLocale());
    const QVariant value = cell(name);
    if (name == "image")
        return value.toString().isEmpty() ? QVariant(QString()) : RavelHelper::getImage(value);
    if (name == "created" || name == "modified") {
        QDateTime t = QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!t.isValid())
            return QString();
        t.setTimeSpec(Qt::UTC);
        return t.toLocalTime().toString(Qt::TextDate);
    }
    if (name == "price")
        return currencyText(value, priceLocale());
    if (name.startsWith("pricegroup")) {
        const int n = name.mid(10).toInt();
        return currencyText(value, RavelHelper::currencyLocale(m_groupCurrency.value(n)).toString());
    }
    if (name == "gtin")
        return QStringLiteral("%1").arg(value.toString());
    return value;
}
