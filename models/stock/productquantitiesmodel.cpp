#include "productquantitiesmodel.h"

#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "models/stock/quantitytable.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

const char *kRowsOfSet = "SELECT * FROM quantityproducts WHERE quantity_id=:quantity_id AND total != 0";

} // namespace

ProductQuantitiesModel::ProductQuantitiesModel(QQuickItem *parent)
    : QQuickItem(parent)
{
    qDebug() << "ProductQuantitiesModel created";
    m_products = new ProductsModel(this, false);
}

qint64 ProductQuantitiesModel::sum(const QHash<QString, int> &map)
{
    qint64 total = 0;
    for (int v : map)
        total += v;
    return total;
}

// The products the model holds, by id, in the product list's own order.
void ProductQuantitiesModel::listProducts(const QStringList &ids)
{
    m_products->searchProductIds(ids);
}

void ProductQuantitiesModel::refresh()
{
    qDebug() << "update m_tagged based on m_tagepcs" << m_tagepcs.size();
    m_tagged.clear();
    const QString sql = QStringLiteral("SELECT pi.product_id FROM products AS p JOIN productinstances AS pi ON "
                                       "pi.product_id=p.product_id JOIN transponders AS t ON t.transponder_id="
                                       "pi.transponder_id WHERE t.epc IN (%1) AND t.status=0 AND pi.status=0 AND "
                                       "p.status=0 GROUP BY t.epc")
                            .arg(StockSql::epcInList(m_tagepcs, "ProductQuantitiesModel::refresh"));
    qDebug() << sql.left(300);
    QSqlQuery q(QSqlDatabase::database());
    if (q.exec(sql))
        while (q.next())
            m_tagged[q.value(0).toString()] += 1;
    qDebug() << "update m_total";
    m_total.clear();
    for (auto it = m_tagged.constBegin(); it != m_tagged.constEnd(); ++it)
        m_total[it.key()] += it.value();
    for (auto it = m_untagged.constBegin(); it != m_untagged.constEnd(); ++it)
        m_total[it.key()] += it.value();
    QStringList ids = m_total.keys();
    std::sort(ids.begin(), ids.end());
    listProducts(ids);
    emit productsChanged();
    m_count = sum(m_total);
    emit countChanged();
}

void ProductQuantitiesModel::load(int quantity_id)
{
    qDebug() << "ProductQuantitiesModel loading";
    m_quantity_id = quantity_id;
    m_tagged.clear();
    m_untagged.clear();
    m_total.clear();
    m_tagepcs.clear();
    QSqlDatabase db = QSqlDatabase::database();
    QHash<QString, int> totals;
    QSqlQuery rows(db);
    rows.prepare(QString::fromLatin1(kRowsOfSet));
    rows.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (rows.exec())
        while (rows.next())
            totals[rows.value(QStringLiteral("product_id")).toString()] = rows.value(QStringLiteral("total")).toInt();
    QHash<QString, int> tagRows;
    QSqlQuery tags(db);
    tags.prepare(QStringLiteral("SELECT t.epc, pi.product_id FROM quantitytags AS qt LEFT JOIN productinstances AS pi "
                                "ON qt.productinstance_id = pi.productinstance_id LEFT JOIN transponders AS t ON "
                                "pi.transponder_id=t.transponder_id WHERE qt.quantity_id=:quantity_id AND qt.status=0"));
    tags.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (tags.exec()) {
        while (tags.next()) {
            m_tagepcs.append(tags.value(0).toString());
            tagRows[tags.value(1).toString()] += 1;
        }
    }
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it) {
        const int n = tagRows.value(it.key(), 0);
        m_untagged[it.key()] = it.value() - n;
        m_tagged[it.key()] = n;
        m_total[it.key()] = it.value();
    }
    emit quantity_idChanged();
    emit tagepcsChanged();
    refresh();
}

void ProductQuantitiesModel::mergeRows(int quantity_id)
{
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QString::fromLatin1(kRowsOfSet));
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (!q.exec())
        return;
    while (q.next()) {
        const QString id = q.value(QStringLiteral("product_id")).toString();
        m_tagged[id] += q.value(QStringLiteral("tagged")).toInt();
        m_untagged[id] += q.value(QStringLiteral("untagged")).toInt();
        m_total[id] += q.value(QStringLiteral("total")).toInt();
    }
}

QStringList ProductQuantitiesModel::tagsOf(int quantity_id) const
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QuantityTable::tagsOfSetStatement());
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (q.exec())
        while (q.next())
            out.append(q.value(0).toString());
    return out;
}

void ProductQuantitiesModel::mergeTags(int quantity_id)
{
    for (const QString &epc : tagsOf(quantity_id))
        if (!m_tagepcs.contains(epc))
            m_tagepcs.append(epc);
}

void ProductQuantitiesModel::takeOutRows(int quantity_id)
{
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QString::fromLatin1(kRowsOfSet));
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (q.exec()) {
        while (q.next()) {
            const QString id = q.value(QStringLiteral("product_id")).toString();
            qDebug() << "product_id: " << id;
            const QList<QPair<QHash<QString, int> *, const char *>> pairs = {
                {&m_tagged, "tagged"}, {&m_untagged, "untagged"}, {&m_total, "total"}};
            for (const auto &pair : pairs) {
                auto it = pair.first->find(id);
                if (it == pair.first->end())
                    continue;
                it.value() -= q.value(QString::fromLatin1(pair.second)).toInt();
                if (it.value() < 1)
                    pair.first->erase(it);
            }
        }
    }
    for (const QString &epc : tagsOf(quantity_id)) {
        qDebug() << "epc: " << epc;
        m_tagepcs.removeAll(epc);
    }
}

void ProductQuantitiesModel::finishChange(const char *message)
{
    m_count = sum(m_total);
    emit quantity_idChanged();
    emit tagepcsChanged();
    qDebug() << message;
    refresh();
}

void ProductQuantitiesModel::appendContents(int quantity_id, bool)
{
    qDebug() << "ProductQuantitiesModel::appendContents current: " << m_quantity_id << " and appending: " << quantity_id;
    mergeRows(quantity_id);
    qDebug() << "preappend tags: " << m_tagepcs;
    mergeTags(quantity_id);
    qDebug() << "postappend tags: " << m_tagepcs;
    m_count = sum(m_total);
    emit quantity_idChanged();
    emit tagepcsChanged();
    qDebug() << "append complete: " << m_count << " total quantity, " << m_total.size() << " product models";
    refresh();
    qDebug() << "post refresh append complete: " << m_count << " total quantity, " << m_total.size() << " product models";
}

void ProductQuantitiesModel::removeContents(int quantity_id)
{
    qDebug() << "ProductQuantitiesModel::removeContents current: " << m_quantity_id << " and removing: " << quantity_id;
    qDebug() << "m_tagged: " << m_tagged.size();
    qDebug() << "m_untagged: " << m_untagged.size();
    qDebug() << "m_total: " << m_total.size();
    takeOutRows(quantity_id);
    finishChange("removal complete");
}

int ProductQuantitiesModel::causeCode(const QString &cause, bool append)
{
    if (cause == QLatin1String("shipment"))
        return 1;
    if (cause == QLatin1String("stockcheck"))
        return 2;
    if (cause == QLatin1String("order"))
        return 3;
    if (cause == QLatin1String("return"))
        return 4;
    if (cause == QLatin1String("printjob"))
        return append ? 5 : 0;
    return 0;
}

bool ProductQuantitiesModel::writeHistory(int location_id, qint64 oldTotal, qint64 newTotal, int cause, int cause_id,
                                          const QList<Line> &lines, bool logValues)
{
    const int user = SessionState::userId();
    if (user == 0) {
        qDebug() << "ProductQuantitiesModel: history not written, no user is logged in";
        return false;
    }
    const QString now = StockSql::now();
    QSqlDatabase db = Database::connection();
    if (!Database::beginWrite(db))
        return false;
    QString err;
    const int entry = StockSql::insertHistory(db, location_id, oldTotal, newTotal, cause, cause_id, user, now, &err);
    bool ok = entry != 0;
    if (ok && logValues)
        QuantityTable::logEntry(location_id, oldTotal, newTotal, cause, cause_id, now, user, entry);
    StockSql::SetWriter writer(db, user, now);
    for (const Line &line : lines) {
        if (!ok)
            break;
        ok = writer.historyLine(entry, line.product_id, line.old_quantity, line.new_quantity, &err);
    }
    if (ok && db.commit())
        return true;
    qDebug() << "ProductQuantitiesModel: history rolled back: " << err << db.lastError().text();
    db.rollback();
    return false;
}

// A line per product whose total differs between the two.
QList<ProductQuantitiesModel::Line> ProductQuantitiesModel::changedLines(const QHash<QString, int> &before,
                                                                        const QHash<QString, int> &after)
{
    QList<Line> lines;
    QSet<QString> ids(before.keyBegin(), before.keyEnd());
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        ids.insert(it.key());
    for (const QString &id : ids)
        if (before.value(id, 0) != after.value(id, 0))
            lines.append({id.toInt(), before.value(id, 0), after.value(id, 0)});
    return lines;
}

void ProductQuantitiesModel::appendContentsSaveHistory(int quantity_id, int location_id, QString cause, int primary_id)
{
    qDebug() << "ProductQuantitiesModel::appendContents current: " << m_quantity_id << " and appending: " << quantity_id;
    const QHash<QString, int> before = m_total;
    qint64 oldTotal = 0;
    for (int v : before) {
        oldTotal += v;
        qDebug() << "oldglobaltotal+=" << v;
    }
    qDebug() << "oldglobaltotal=" << oldTotal;
    mergeRows(quantity_id);
    mergeTags(quantity_id);
    finishChange("append complete");
    const QList<Line> lines = changedLines(before, m_total);
    writeHistory(location_id, oldTotal, sum(m_total), causeCode(cause, true), primary_id, lines, true);
}

void ProductQuantitiesModel::removeContentsSaveHistory(int quantity_id, int location_id, QString cause, int primary_id)
{
    qDebug() << "ProductQuantitiesModel::removeContents current: " << m_quantity_id << " and removing: " << quantity_id;
    const QHash<QString, int> before = m_total;
    const qint64 oldTotal = sum(before);
    qDebug() << "m_tagged: " << m_tagged.size();
    qDebug() << "m_untagged: " << m_untagged.size();
    qDebug() << "m_total: " << m_total.size();
    takeOutRows(quantity_id);
    finishChange("removal complete");
    const QList<Line> lines = changedLines(before, m_total);
    writeHistory(location_id, oldTotal, sum(m_total), causeCode(cause, false), primary_id, lines, false);
}

void ProductQuantitiesModel::diffContentsSaveHistory(int quantity_id, int location_id, QString cause, int primary_id)
{
    qDebug() << "ProductQuantitiesModel::diffContents current: " << m_quantity_id << " and diffing: " << quantity_id;
    const qint64 oldTotal = sum(m_total);
    QHash<QString, int> other;
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QString::fromLatin1(kRowsOfSet));
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (q.exec())
        while (q.next())
            other[q.value(QStringLiteral("product_id")).toString()] += q.value(QStringLiteral("total")).toInt();
    QList<Line> lines;
    for (auto it = m_total.constBegin(); it != m_total.constEnd(); ++it)
        lines.append({it.key().toInt(), it.value(), other.value(it.key(), 0)});
    for (auto it = other.constBegin(); it != other.constEnd(); ++it)
        if (!m_total.contains(it.key()))
            lines.append({it.key().toInt(), 0, it.value()});
    writeHistory(location_id, oldTotal, sum(other), causeCode(cause, false), primary_id, lines, false);
    qDebug() << "removal complete";
    refresh();
}

int ProductQuantitiesModel::isSame(int quantity_id)
{
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral(
        "SELECT COUNT(*) AS mismatches FROM quantityproducts WHERE product_id NOT IN ( SELECT qp1.product_id FROM "
        "quantityproducts AS qp1, quantityproducts AS qp2 WHERE qp1.product_id = qp2.product_id AND qp1.`total` = "
        "qp2.`total` AND qp1.quantity_id=:qid1 AND qp2.quantity_id=:qid2 ) AND (quantity_id=:qid3 OR "
        "quantity_id=:qid4) AND `total`!=0"));
    q.bindValue(QStringLiteral(":qid1"), m_quantity_id);
    q.bindValue(QStringLiteral(":qid2"), quantity_id);
    q.bindValue(QStringLiteral(":qid3"), m_quantity_id);
    q.bindValue(QStringLiteral(":qid4"), quantity_id);
    if (q.exec() && q.next())
        return q.value(QStringLiteral("mismatches")).toInt() == 0 ? 1 : 0;
    return 0;
}

void ProductQuantitiesModel::save()
{
    qDebug() << "ProductQuantitiesModel save quantity: " << m_quantity_id;
    const int user = SessionState::userId();
    if (user == 0) {
        qDebug() << "ProductQuantitiesModel::save refused: no user is logged in";
        return;
    }
    const QString now = StockSql::now();
    QSqlDatabase db = Database::connection();
    if (QString error; !Database::beginWrite(db, &error)) {
        qDebug() << "ProductQuantitiesModel: Query failed" << "BEGIN" << error;
        return;
    }
    bool ok = true;
    auto run = [&](QSqlQuery &q, const char *failure) {
        if (q.exec()) {
            qDebug() << q.lastQuery();
            qDebug() << "query succeeded!";
            return true;
        }
        qDebug() << failure << q.lastQuery() << q.lastError().text();
        ok = false;
        return false;
    };
    auto bindStamp = [&](QSqlQuery &q, bool created) {
        if (created) {
            q.bindValue(QStringLiteral(":created"), now);
            q.bindValue(QStringLiteral(":createdby"), user);
        }
        q.bindValue(QStringLiteral(":modified"), now);
        q.bindValue(QStringLiteral(":modifiedby"), user);
    };

    int quantity_id = m_quantity_id;
    ok = QuantityTable::stampSet(db, &quantity_id, user, now, "ProductQuantitiesModel") && ok;
    QList<int> written;
    for (auto it = m_total.constBegin(); it != m_total.constEnd(); ++it)
        written << it.key().toInt();
    ok = QuantityTable::zeroSetProducts(db, quantity_id, written, user, now, "ProductQuantitiesModel") && ok;
    StockSql::SetWriter writer(db, user, now);
    QString err;
    for (auto it = m_total.constBegin(); it != m_total.constEnd(); ++it) {
        qDebug() << "SQL: " << "upsert quantityproducts" << quantity_id << it.key();
        if (!writer.product(quantity_id, it.key().toInt(), m_tagged.value(it.key(), 0), m_untagged.value(it.key(), 0),
                            it.value(), &err)) {
            qDebug() << "ProductQuantitiesModel: Query failed" << err;
            ok = false;
        }
    }
    ok = QuantityTable::retireSetTags(db, quantity_id, user, now, "ProductQuantitiesModel") && ok;
    const QString live = QStringLiteral("FROM transponders AS t JOIN productinstances AS pi ON pi.transponder_id="
                                        "t.transponder_id JOIN products AS p ON p.product_id=pi.product_id WHERE "
                                        "t.epc IN (%1) AND t.status=0 AND pi.status=0 AND p.status=0")
                             .arg(StockSql::epcInList(m_tagepcs, "ProductQuantitiesModel::save"));
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, createdby, "
                                 "modified, modifiedby) SELECT :quantity_id, pi.productinstance_id, 0, :created, "
                                 ":createdby, :modified, :modifiedby ")
                  + live
                  + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM quantitytags AS o WHERE o.quantity_id=:quantity_id2 "
                                   "AND o.productinstance_id=pi.productinstance_id) GROUP BY t.epc"));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        q.bindValue(QStringLiteral(":quantity_id2"), quantity_id);
        bindStamp(q, true);
        run(q, "ProductQuantitiesModel::save: Query failed");
    }
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE quantitytags SET status=0, modified=:modified, modifiedby=:modifiedby WHERE "
                                 "quantity_id=:quantity_id AND productinstance_id IN (SELECT pi.productinstance_id ")
                  + live + QLatin1Char(')'));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        bindStamp(q, false);
        run(q, "ProductQuantitiesModel::save: Query failed");
    }
    // A set created here is rolled back too on failure: the model keeps its id.
    if (!QuantityTable::commitOrRollback(db, ok, "ProductQuantitiesModel"))
        return;
    qDebug() << "ProductQuantitiesModel: saveSuccessful";
    m_quantity_id = quantity_id;
    emit quantity_idChanged();
}

void ProductQuantitiesModel::markTagsSold()
{
    const int user = SessionState::userId();
    if (user == 0) {
        qDebug() << "ProductQuantitiesModel::markTagsSold refused: no user is logged in";
        return;
    }
    const QString now = StockSql::now();
    const QString in = StockSql::epcInList(m_tagepcs, "ProductQuantitiesModel::markTagsSold");
    QSqlDatabase db = Database::connection();
    if (!Database::beginWrite(db))
        return;
    QSqlQuery a(db);
    a.prepare(QStringLiteral("UPDATE transponders SET status=1, modified=:modified, modifiedby=:modifiedby WHERE epc IN (%1)").arg(in));
    a.bindValue(QStringLiteral(":modified"), now);
    a.bindValue(QStringLiteral(":modifiedby"), user);
    qDebug() << a.lastQuery().left(300);
    const bool okA = a.exec();
    qDebug() << "markTagsSoldA: " << a.lastError().text();
    QSqlQuery b(db);
    b.prepare(QStringLiteral("UPDATE productinstances SET status=1, modified=:modified, modifiedby=:modifiedby WHERE "
                             "transponder_id IN (SELECT transponder_id FROM transponders WHERE epc IN (%1))").arg(in));
    b.bindValue(QStringLiteral(":modified"), now);
    b.bindValue(QStringLiteral(":modifiedby"), user);
    qDebug() << b.lastQuery().left(300);
    const bool okB = okA && b.exec();
    qDebug() << "markTagsSoldB: " << b.lastError().text();
    if (okA && okB && db.commit())
        return;
    db.rollback();
}

void ProductQuantitiesModel::increaseQuantity(QString product_id)
{
    m_untagged[product_id] += 1;
    refresh();
}

void ProductQuantitiesModel::decreaseQuantity(QString product_id)
{
    auto it = m_untagged.find(product_id);
    if (it == m_untagged.end())
        return;
    if (--it.value() <= 0)
        m_untagged.erase(it);
    refresh();
}

void ProductQuantitiesModel::setQuantity(QString product_id, int quantity)
{
    if (quantity <= 0)
        m_untagged.remove(product_id);
    else
        m_untagged[product_id] = quantity;
    refresh();
}

void ProductQuantitiesModel::clearQuantities()
{
    m_tagged.clear();
    m_untagged.clear();
    m_total.clear();
    m_tagepcs.clear();
    m_count = 0;
    emit countChanged();
    listProducts({});
    emit productsChanged();
    emit tagepcsChanged();
    qDebug() << "ProductQuantitiesModel::clearQuantities";
}

void ProductQuantitiesModel::addTag(QString epc)
{
    qDebug() << "addTag: " << epc;
    if (m_tagepcs.contains(epc))
        return;
    m_tagepcs.append(epc);
    refresh();
    emit tagepcsChanged();
}

void ProductQuantitiesModel::removeTag(QString epc)
{
    qDebug() << "removeTag: " << epc;
    if (!m_tagepcs.contains(epc))
        return;
    m_tagepcs.removeAll(epc);
    refresh();
    emit tagepcsChanged();
}

void ProductQuantitiesModel::setTagepcs(QStringList t)
{
    t.removeDuplicates();
    m_tagepcs = t;
    refresh();
    emit tagepcsChanged();
}

int ProductQuantitiesModel::getQuantity(QString product_id) { return m_untagged.value(product_id, 0); }
int ProductQuantitiesModel::getTagged(QString product_id) { return m_tagged.value(product_id, 0); }
int ProductQuantitiesModel::getUntagged(QString product_id) { return m_untagged.value(product_id, 0); }

int ProductQuantitiesModel::getTotal(QString product_id)
{
    qDebug() << "Getting Total: " << product_id;
    return m_total.value(product_id, 0);
}

void ProductQuantitiesModel::setRemovestock(bool removestock)
{
    if (m_removestock == removestock)
        return;
    m_removestock = removestock;
    emit removestockChanged(removestock);
}

void ProductQuantitiesModel::setPricetotal(double pricetotal)
{
    if (m_pricetotal == pricetotal)
        return;
    m_pricetotal = pricetotal;
    emit pricetotalChanged(pricetotal);
}
