/*
 * Runs one SQL query at a time and exposes its result as a list whose role names come from the
 * column names. reset() lists products, search() narrows that list by text and searchEpcs()
 * switches to tagged instances; they end in run(), which remembers the statement and its bind
 * values so that refresh() can repeat them. data() turns a role back into a column and converts
 * images and times on the way out. Both kinds of query return the same column names in the same
 * order, so the roles match between them.
 */
#include "productinstancesmodel.h"

#include "app/core/ravelclock.h"
#include "app/ravelhelper.h"
#include "productsql.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Ends with a comma because both statements go on with their created and modified columns.
const QString kProductColumns = QStringLiteral(
    "p.gtin, p.sku, p.title, p.description, p.category_id, c.title AS category, p.brand_id, b.title AS brand, "
    "p.manufacturer_id, m.title AS manufacturer, p.manufacturer_partno, p.colour1, p.colour2, p.price, p.image, ");
const QString kClassJoins = QStringLiteral(
    "LEFT JOIN categories AS c ON p.category_id = c.category_id LEFT JOIN brands AS b ON p.brand_id = b.brand_id "
    "LEFT JOIN manufacturers AS m ON p.manufacturer_id = m.manufacturer_id ");
// The literal 0 keeps productinstance_id in column 0 for plain products. The text ends in a WHERE
// clause so that search() can append its AND.
const QString kProducts = QStringLiteral("SELECT 0 as productinstance_id, p.product_id, ") + kProductColumns
    + QStringLiteral("p.created, uc.name AS createdby, p.modified, um.name AS modifiedby FROM products AS p ") + kClassJoins
    + QStringLiteral("LEFT JOIN users AS uc ON p.createdby=uc.user_id LEFT JOIN users AS um ON p.modifiedby=um.user_id WHERE p.status=0");
}

ProductInstancesModel::ProductInstancesModel(QObject *parent)
    : SqlListModel(parent)
{
    reset();
}

ProductInstancesModel::~ProductInstancesModel() = default;

void ProductInstancesModel::run(const QString &statement, const QVariantList &binds)
{
    qDebug() << "ProductInstancesModel QString method";
    m_statement = statement;
    m_binds = binds;
    QSqlQuery q;
    q.prepare(statement);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        ProductSql::logFailure(q);
    setQuery(q);
    m_roles.clear();
    const QSqlRecord rec = record();
    // Column 0 gets Qt::UserRole + 1, column 1 the next number, and so on. data() reverses this
    // sum, so change both together.
    int role = Qt::UserRole + 1;
    for (int i = 0; i < rec.count(); ++i)
        m_roles.insert(role++, rec.fieldName(i).toLatin1());
    m_roles.insert(role, "imagesmall");
}

void ProductInstancesModel::reset()
{
    qDebug() << "ProductInstancesModel::reset start";
    run(kProducts, {});
    qDebug() << "ProductInstancesModel::reset end";
}

void ProductInstancesModel::search(QString searchstring)
{
    if (searchstring.isEmpty()) {
        reset();
        return;
    }
    // The parentheses keep p.status=0 in force for all six alternatives, since AND binds tighter
    // than OR.
    const QString statement = kProducts
        + QStringLiteral(" AND (p.gtin LIKE :s OR p.sku LIKE :s OR p.title LIKE :s OR c.title LIKE :s OR b.title LIKE :s OR m.title LIKE :s)");
    // One pattern for the whole text; bound once per use.
    const QString pattern = QLatin1Char('%') + searchstring + QLatin1Char('%');
    QVariantList binds;
    for (int i = 0; i < 6; ++i)
        binds << pattern;
    // Each :s becomes a positional mark, because run() binds by position; six marks need the six
    // values above.
    run(QString(statement).replace(QLatin1String(":s"), QLatin1String("?")), binds);
    qDebug() << "Query updating" << m_statement;
}

// Builds one mark per EPC, so three EPCs give IN (?,?,?). The condition on t.epc drops instances
// without a matching transponder, and GROUP BY leaves one row per EPC even if it was passed twice.
void ProductInstancesModel::searchEpcs(QStringList epcs)
{
    QStringList marks;
    QVariantList binds;
    for (const QString &epc : epcs) {
        marks << QStringLiteral("?");
        binds << epc;
    }
    const QString statement = QStringLiteral("SELECT pi.productinstance_id, p.product_id, ") + kProductColumns
        + QStringLiteral("pi.created, uc.name AS createdby, pi.modified, um.name AS modifiedby FROM productinstances AS pi "
                         "LEFT JOIN products AS p ON p.product_id=pi.product_id ")
        + kClassJoins
        + QStringLiteral("LEFT JOIN users AS uc ON pi.createdby=uc.user_id LEFT JOIN users AS um ON pi.modifiedby=um.user_id "
                         "LEFT JOIN transponders AS t ON pi.transponder_id = t.transponder_id WHERE t.epc IN (%1) GROUP BY t.epc ORDER BY p.title, t.epc")
              .arg(marks.join(QLatin1Char(',')));
    run(statement, binds);
    qDebug() << "Query updating" << m_statement;
}

void ProductInstancesModel::refresh()
{
    qDebug() << "ProductInstancesModel::refresh start";
    run(m_statement, m_binds);
    qDebug() << "ProductInstancesModel::refresh end";
}

int ProductInstancesModel::count()
{
    fetchAll();
    return rowCount();
}

// Returns 0 for a row out of range, and also for rows from a product list, whose column 0 is the
// literal 0.
int ProductInstancesModel::getProductInstanceID(int row)
{
    if (row < 0 || row >= rowCount())
        return 0;
    return SqlListModel::data(index(row, 0), Qt::DisplayRole).toInt();
}

QHash<int, QByteArray> ProductInstancesModel::roleNames() const
{
    return m_roles;
}

QVariant ProductInstancesModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    const QByteArray name = m_roles.value(role);
    const int imageColumn = record().indexOf(QStringLiteral("image"));
    // Has to come before the column sum below: imagesmall is numbered after the last column and is
    // derived from image.
    if (name == "imagesmall")
        return RavelHelper::getImageSmall(SqlListModel::data(this->index(index.row(), imageColumn), Qt::DisplayRole));
    // Title is column 4 and has role Qt::UserRole + 5, so the subtraction gives 4 again.
    const QVariant value = SqlListModel::data(this->index(index.row(), role - Qt::UserRole - 1), Qt::DisplayRole);
    if (name == "image")
        return RavelHelper::getImage(value);
    // Stored UTC times in the store's time.
    if (name == "created" || name == "modified")
        return RavelClock::localText(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value;
}

ProductInstanceModel::ProductInstanceModel(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void ProductInstanceModel::load(int)
{
    emit productChanged();
}
