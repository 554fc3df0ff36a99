// Editing the product quantity table: quantities by hand, totals and value
// totals, the plain-list exchange, tag batches, barcodes, and taking the
// table's tags out of the planogram areas' stock.

#include "productquantitytablemodel.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"

#include "app/ravelhelper.h"
#include "models/stock/stocksql.h"
#include "sync/countmovements.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// ---- quantities by hand ----

void ProductQuantityTableModel::addProductRows(const QString &sql)
{
    // A product added here was not part of a loaded set, so its origquantity is 0 and its whole
    // count is a change. The count itself comes from the statement. The totals are left alone, so
    // the caller must run calcTotals() afterwards.
    qDebug() << "QUERY: " << sql;
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    if (q.exec(sql)) {
        // The column positions are looked up once for the result and reused for each row.
        const QuantityTable::ResultColumns at = resultColumns(q);
        while (q.next()) {
            Record record = fillRecord(q, at);
            record.insert(QStringLiteral("origquantity"), 0);
            appendRow(q.value(at.product_id).toInt(), record);
        }
    } else {
        qDebug() << "ProductQuantityTableModel: Query failed" << q.lastError().text();
    }
}

void ProductQuantityTableModel::increaseQuantity(int product_id)
{
    // Three cases follow: a product with no record is fetched with a count of 1, one with a record
    // and a row has that row announced, and one with a record but no row gets a row at the end.
    // All three recount.
    if (product_id == 0) {
        qDebug() << "ProductQuantityTableModel::increaseQuantity invalid product_id";
        return;
    }
    auto it = m_data.find(product_id);
    if (it == m_data.end()) {
        addProductRows(productRowStatement(product_id, 1));
        calcTotals();
        return;
    }
    it.value().insert(QStringLiteral("quantity"), it.value().value(QStringLiteral("quantity")).toInt() + 1);
    // A record can exist without a row, because m_data holds the counts while m_indexlist holds
    // what is shown. Raising such a product's count makes it visible.
    if (m_indexlist.contains(product_id)) {
        announceRowChanged(product_id);
    } else {
        // The new row's position is the old row count, so this must come before the append. With 4
        // rows, first and last are both 4, which announces one row.
        beginInsertRows(QModelIndex(), rowCount(), rowCount());
        m_indexlist.append(product_id);
        endInsertRows();
    }
    calcTotals();
}

void ProductQuantityTableModel::decreaseQuantity(int product_id)
{
    qDebug() << "ProductQuantityTableModel::decreaseQuantity: " << product_id;
    // When decreaseRow() answers false the totals stay as they are and nothing is recounted.
    if (!decreaseRow(product_id))
        return;
    qDebug() << "Recounting";
    calcTotals();
}

void ProductQuantityTableModel::setQuantity(int product_id, int quantity)
{
    // Stores the count outright instead of adding to it: going from 7 to 3 lowers the total by 4
    // and leaves origquantity alone. A count of 0 is stored like any other; clearQuantity() is
    // what drops the record.
    if (product_id == 0) {
        qDebug() << "ProductQuantityTableModel::setQuantity invalid product_id";
        return;
    }
    auto it = m_data.find(product_id);
    if (it != m_data.end()) {
        it.value().insert(QStringLiteral("quantity"), quantity);
        announceRowChanged(product_id);
    } else {
        addProductRows(productRowStatement(product_id, quantity));
    }
    calcTotals();
}

void ProductQuantityTableModel::setRowQuantity(int row, int quantity)
{
    // Keeps the index within the list, as QList::at() must not be given a position outside it.
    if (row < 0 || row >= rowCount())
        return;
    setQuantity(m_indexlist.at(row), quantity);
}

void ProductQuantityTableModel::clearQuantity(int product_id)
{
    // Takes a product out completely: its record, every row that shows it, and its tags. A product
    // without a record returns early, before the tag query.
    qDebug() << "ProductQuantityTableModel::clearQuantity: " << product_id;
    if (!m_data.contains(product_id))
        return;
    qDebug() << "Removing row";
    // The index is -1 when the product has a record but no row. No view change is announced then,
    // but the record and tags still go.
    const int row = m_indexlist.indexOf(product_id);
    // A product shown on more than one row (a quick scan's list) resets the view.
    const bool several = m_indexlist.count(product_id) > 1;
    // A single beginRemoveRows() covers one unbroken range, while repeated rows may lie apart, so
    // they need a reset. The begin call has to precede the changes to both containers, and the end
    // call has to follow them.
    if (several)
        beginResetModel();
    else if (row >= 0)
        beginRemoveRows(QModelIndex(), row, row);
    m_data.remove(product_id);
    m_indexlist.removeAll(product_id);
    if (several)
        endResetModel();
    else if (row >= 0)
        endRemoveRows();

    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    // There is no status test, so tags of items that are no longer live are taken out too. An item
    // without a transponder gives NULL here, which reaches takeEpc() as an empty string.
    q.prepare(QStringLiteral("SELECT t.epc FROM productinstances AS pi LEFT JOIN transponders AS t ON "
                             "pi.transponder_id=t.transponder_id WHERE pi.product_id=:product_id"));
    q.bindValue(QStringLiteral(":product_id"), product_id);
    if (q.exec()) {
        while (q.next())
            takeEpc(q.value(0).toString());
    } else {
        qDebug() << "No tags to delete or query failed";
    }
    qDebug() << "Recounting";
    calcTotals();
}

// ---- totals ----

void ProductQuantityTableModel::calcTotals()
{
    // The product count is the number of rows shown, whereas the sums below walk m_data and so
    // include products without a row. A product listed on two rows counts twice here but only once
    // in the sums.
    setProducts(m_indexlist.size());

    QVector<double> values(m_pricefields.size(), 0.0);
    qint64 total = 0;
    qint64 origTotal = 0;
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
        const Record &r = it.value();
        const int quantity = r.value(QStringLiteral("quantity")).toInt();
        total += quantity;
        origTotal += r.value(QStringLiteral("origquantity")).toInt();
        // Prices may not be in the records while they are still being read, so no value is summed
        // then. Otherwise a price of 2.50 with a count of 4 adds 10.00 to that price column's sum.
        if (!m_pricesPending && quantity != 0)
            for (int i = 0; i < m_pricefields.size(); ++i)
                values[i] += r.value(m_pricefields.at(i)).toDouble() * quantity;
    }
    // These counts are set before the early return below, so they are current even while the value
    // totals keep their previous state.
    setTotalquantity(total);
    setTotalorigquantity(origTotal);
    setTotalfilteredquantity(filteredQuantity());
    countProducts();
    // The value totals wait for the loaded rows' prices.
    if (m_pricesPending)
        return;

    // One entry per price field, in the order of m_pricefields, so values.at(i) belongs to the
    // same field as the title found here.
    QVariantList quantityvalue;
    for (int i = 0; i < m_pricefields.size(); ++i) {
        const QString &name = m_pricefields.at(i);
        QString title;
        for (const QVariant &entry : qAsConst(m_roleList)) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("field")).toString() == name)
                title += map.value(QStringLiteral("title")).toString();
        }
        QString value;
        if (name == QLatin1String("price")) {
            value = RavelHelper::currencyText(values.at(i), m_currencylocale);
        } else {
            // Any field other than "price" carries its price group number after its first ten
            // characters: ten characters followed by 3 give n = 3. That number selects the group's
            // currency, so each group is formatted in its own currency, not the cost price's.
            const int n = name.mid(10).toInt();
            const QLocale locale(RavelHelper::currencyLocale(m_pricegroupcurrencies.value(n)).toString());
            value = RavelHelper::currencyText(values.at(i), locale);
        }
        quantityvalue.append(QVariantMap{{QStringLiteral("title"), QStringLiteral("Total Value (%1)").arg(title)},
                                         {QStringLiteral("value"), value}});
    }
    // Assigned and announced directly, so listeners are told on each completed recount, even when
    // the texts are the same as before.
    m_quantityvalue = quantityvalue;
    emit quantityvalueChanged(m_quantityvalue);
}

// ---- plain lists ----

QVariantList ProductQuantityTableModel::quantitylist()
{
    // Lists records with a count above 0, whether or not they have a row. The entries have the
    // keys setQuantitylist() reads, so one table's list can be given to another.
    QVariantList out;
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
        if (it.value().value(QStringLiteral("quantity")).toInt() > 0)
            out.append(QVariantMap{{QStringLiteral("product_id"), it.key()},
                                   {QStringLiteral("quantity"), it.value().value(QStringLiteral("quantity"))}});
    return out;
}

void ProductQuantityTableModel::setQuantitylist(QVariantList qlist)
{
    // The list replaces the contents, it does not add to them. An entry without a product_id reads
    // as 0 and is skipped by setQuantity(). If an id appears twice, the later count wins. Each
    // entry recounts the totals, so the work grows with the length of the list.
    clearQuantities();
    for (const QVariant &entry : qAsConst(qlist)) {
        const QVariantMap map = entry.toMap();
        setQuantity(map.value(QStringLiteral("product_id")).toInt(), map.value(QStringLiteral("quantity")).toInt());
    }
}

QVariantList ProductQuantityTableModel::fulfillable()
{
    QVariantList out;
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
        const int quantity = it.value().value(QStringLiteral("quantity")).toInt();
        const int desired = it.value().value(QStringLiteral("desiredquantity")).toInt();
        // The smaller of counted and wanted: 5 counted and 3 wanted give 3, 2 counted and 3 wanted
        // give 2. A product with no desiredquantity reads as 0 and is left out.
        const int supply = quantity < desired ? quantity : desired;
        if (supply > 0)
            out.append(QVariantMap{{QStringLiteral("product_id"), it.key()}, {QStringLiteral("quantity"), supply}});
    }
    return out;
}

bool ProductQuantityTableModel::moreThanInStock()
{
    // Only products with a count have their stock figure read, since a count of 0 cannot exceed a
    // stock of 0 or more.
    QList<int> counted;
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
        if (it.value().value(QStringLiteral("quantity")).toInt() > 0)
            counted.append(it.key());
    // Must run before the comparison, which takes instock from the records. A product still
    // without a figure reads as 0, so a count of 1 is already more than in stock.
    readColumn(counted, QStringLiteral("instock"));
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
        if (it.value().value(QStringLiteral("quantity")).toInt() > it.value().value(QStringLiteral("instock")).toInt())
            return true;
    return false;
}

// ---- tags and barcodes ----

void ProductQuantityTableModel::addTags(QStringList epcs)
{
    qDebug() << "ProductQuantityTableModel::addTags called, epc.count: " << epcs.size();
    // From here on only the EPCs that newEpcs() returns are worked on. If none remain, neither the
    // query nor the recount runs.
    const QStringList batch = newEpcs(epcs);
    qDebug() << "After clean, epc.count: " << batch.size();
    if (batch.isEmpty())
        return;
    // Each tag counts once, however often the product's joins repeat it.
    // The live tests make the joins inner ones; CROSS JOIN keeps the EPC
    // index as the driver instead of a scan of every product.
    const QString sql = QStringLiteral("SELECT %1, COUNT(DISTINCT t.transponder_id) AS quantity FROM transponders AS t "
                                       "CROSS JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                                       "CROSS JOIN products AS p ON p.product_id=pi.product_id %2 WHERE t.epc IN (%3) "
                                       "AND t.status=0 AND pi.status=0 AND p.status=0 GROUP BY p.product_id")
                            .arg(selectList(), joinList(),
                                 StockSql::epcInList(batch, "ProductQuantityTableModel::addTags"));
    qDebug() << "QUERY: " << sql.left(2000);
    // The whole batch is remembered, including EPCs that the query matches to no live product. The
    // number of remembered EPCs can therefore be higher than the units they added.
    appendEpcs(batch);
    qDebug() << "After added, m_addedepcs.count: " << m_addedepcs.size();
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        qDebug() << "ProductQuantityTableModel: addTags Query failed" << sql.left(2000) << q.lastError().text();
    } else {
        const QuantityTable::ResultColumns at = resultColumns(q);
        // Each result row is one product with the number of its tags in this batch: three tags of
        // one product and two of another give two rows, with 3 and 2.
        while (q.next())
            countResultRow(q, at);
    }
    q.finish();
    calcTotals();
    qDebug() << "END addTags m_data: " << m_data.size() << "records";
    qDebug() << "END addTags m_totalquantity: " << m_totalquantity;
    qDebug() << "END addTags m_addedepcs: " << m_addedepcs.size() << "EPCs";
}

void ProductQuantityTableModel::removeTags(QStringList epcs)
{
    qDebug() << "ProductQuantityTableModel::removeTags called, epc.count: " << epcs.size();
    qDebug() << "current m_addedepcs: " << m_addedepcs.size() << "EPCs";
    // Only EPCs the table was holding come back, so a tag it never took in cannot lower a count.
    const QStringList found = takeEpcs(epcs);
    if (found.isEmpty()) {
        qDebug() << "the temp list is currently empty so no need to continue";
        return;
    }
    // Uses the same live tests and distinct count as addTags(), so a tag is measured the same way
    // going out as coming in. Two tags of one product give one row with quantity 2 for
    // takeCounts().
    const QString sql = QStringLiteral("SELECT p.product_id, COUNT(DISTINCT t.transponder_id) AS quantity FROM "
                                       "transponders AS t CROSS JOIN productinstances AS pi ON "
                                       "pi.transponder_id=t.transponder_id CROSS JOIN products AS p ON "
                                       "p.product_id=pi.product_id WHERE t.epc IN (%1) AND t.status=0 AND pi.status=0 "
                                       "AND p.status=0 GROUP BY p.product_id")
                            .arg(StockSql::epcInList(found, "ProductQuantityTableModel::removeTags"));
    qDebug() << "QUERY: " << sql.left(2000);
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    if (q.exec(sql))
        takeCounts(q);
    q.finish();
    calcTotals();
}

void ProductQuantityTableModel::addBarcode(QString barcode)
{
    qDebug() << "ProductQuantityTableModel::addBarcode called, barcode: " << barcode;
    // Counts one unit per scan without an EPC, so m_addedepcs is untouched and the unit takes no
    // part in tag-based steps such as the planogram removal. If several live products share the
    // barcode, the lowest product_id is taken.
    const QString sql = QStringLiteral("SELECT %1, 1 AS quantity FROM products AS p %2 WHERE p.gtin=:gtin AND "
                                       "p.status=0 GROUP BY p.product_id ORDER BY p.product_id LIMIT 1")
                            .arg(selectList(), joinList());
    qDebug() << "QUERY: " << sql;
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    q.prepare(sql);
    q.bindValue(QStringLiteral(":gtin"), barcode);
    if (!q.exec()) {
        qDebug() << "ProductQuantityTableModel: addBarcode Query failed" << sql << q.lastError().text();
    } else if (q.next()) {
        // Reached only when a product matched; an unknown barcode leaves the counts unchanged.
        countResultRow(q, resultColumns(q));
    }
    q.finish();
    calcTotals();
}

void ProductQuantityTableModel::debugAddTags(int limit)
{
    if (!SettingsStore::read(QStringLiteral("debugmode")).toBool()) {
        qDebug() << "ProductQuantityTableModel::debugAddTags ignored: debug mode is off";
        return;
    }
    QStringList epcs;
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT epc FROM transponders WHERE status=0 ORDER BY RANDOM() LIMIT :limit"));
    q.bindValue(QStringLiteral(":limit"), limit);
    if (q.exec()) {
        qDebug() << q.executedQuery();
        qDebug() << "test tags found";
        while (q.next()) {
            qDebug() << "test tag:" << q.value(0).toString();
            epcs.append(q.value(0).toString());
        }
    } else {
        qDebug() << q.lastQuery() << q.lastError().text();
    }
    q.finish();
    // The drawn tags take the same route as scanned ones, including the live tests on item and
    // product.
    addTags(epcs);
}

// ---- planogram areas ----

void ProductQuantityTableModel::removeTagsFromPlanograms()
{
    // Uses the default connection and the current user, and leaves retire off: the areas' totals
    // go down but their tag rows stay live. The result is not passed on.
    takeTagsFromPlanograms(QSqlDatabase::database(), SessionState::userId(), StockSql::now());
}

bool ProductQuantityTableModel::takeTagsFromPlanograms(QSqlDatabase db, int user, const QString &now, bool retire)
{
    // Reads how many of the table's tagged items each area's set holds per product, then lowers
    // those totals, stamps the sets, and for a sale retires the tag rows. A failed statement does
    // not stop the ones after it, so a false answer can come with part of the changes written;
    // undoing them is up to the caller.
    qDebug() << "ProductQuantityTableModel::removeTagsFromPlanograms";
    // Only the areas' live tag rows count, each item once.
    const QString sql = QStringLiteral(
        "SELECT d.product_id AS product_id, d.quantity_id AS quantity_id, COUNT(DISTINCT d.productinstance_id) AS "
        "quantity, qp.total AS oldtotal, IFNULL(qp.total-COUNT(DISTINCT d.productinstance_id),0) AS newtotal FROM "
        "(SELECT l.location_id, a.area_id, a.actualquantity_id AS quantity_id, pi.product_id, pi.productinstance_id "
        "FROM transponders AS t JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
        "JOIN quantitytags AS qt ON qt.productinstance_id=pi.productinstance_id AND qt.status=0 "
        "JOIN areas AS a ON qt.quantity_id=a.actualquantity_id AND a.actualquantity_id != 0 "
        "JOIN locations AS l ON a.location_id=l.location_id "
        "WHERE t.epc IN (%1) AND t.status=0 AND pi.status=0 AND l.status=0 AND a.status=0) AS d "
        "LEFT JOIN quantityproducts AS qp ON qp.product_id=d.product_id AND qp.quantity_id=d.quantity_id "
        "GROUP BY d.area_id, d.product_id ORDER BY d.location_id, d.area_id")
                            .arg(StockSql::epcInList(m_addedepcs, "ProductQuantityTableModel::removeTagsFromPlanograms"));
    struct Line
    {
        // newtotal is the set's total less the items found: 10 with 3 items gives 7. Where the set
        // has no line for the product it is 0, and the update below then matches no row.
        int product_id, quantity_id, newtotal;
    };
    QList<Line> lines;
    {
        // The inner block ends the read query before any update runs on the same connection.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            qDebug() << "ProductQuantityTableModel: Query failed" << q.lastError().text();
            return false;
        }
        // Columns are read by position, 4 being newtotal, so the order of the select list must be
        // kept.
        while (q.next())
            lines.append({q.value(0).toInt(), q.value(1).toInt(), q.value(4).toInt()});
    }
    // What each sale knew of the areas' tags, for the sync to order it by.
    QString noted;
    // Noted before the updates below, while the areas' tag rows are still as the query found them.
    // With no lines there is nothing to note, and that counts as success.
    bool ok = lines.isEmpty() || CountMovements::noteAreaSale(db, m_addedepcs, &noted);
    if (!ok)
        qDebug() << "ProductQuantityTableModel: the note of the areas' tags failed" << noted;
    // Binds the two stamps that all the statements share, so callers bind only what differs. It
    // can turn ok to false but never back to true, so an earlier failure is not lost.
    auto run = [&](QSqlQuery &q) {
        q.bindValue(QStringLiteral(":modified"), now);
        q.bindValue(QStringLiteral(":modifiedby"), user);
        if (!q.exec()) {
            qDebug() << "ProductQuantityTableModel: Query failed" << q.lastQuery() << q.lastError().text();
            ok = false;
        }
    };
    QSqlQuery header(db), setLines(db), line(db);
    header.prepare(QStringLiteral(
        "UPDATE quantities SET modified=:modified, modifiedby=:modifiedby WHERE quantity_id=:quantity_id"));
    setLines.prepare(QStringLiteral(
        "UPDATE quantityproducts SET modified=:modified, modifiedby=:modifiedby WHERE quantity_id=:quantity_id"));
    line.prepare(QStringLiteral("UPDATE quantityproducts SET `total`=:newval, untagged=:newval2, tagged=0, "
                                "modified=:modified, modifiedby=:modifiedby WHERE quantity_id=:quantity_id AND "
                                "product_id=:product_id"));
    // 0 is a safe start because the query excludes sets with id 0, so the first line always
    // differs from it. The query orders by area, which keeps a set's lines together: lines for
    // sets 4, 4 and 9 stamp two sets and update three products.
    int current = 0;
    for (const Line &l : qAsConst(lines)) {
        if (l.quantity_id != current) {
            header.bindValue(QStringLiteral(":quantity_id"), l.quantity_id);
            run(header);
            // Stamps every product line of the set, including products that lose nothing here.
            setLines.bindValue(QStringLiteral(":quantity_id"), l.quantity_id);
            run(setLines);
            current = l.quantity_id;
        }
        // A total lower than the number of items found would go negative: 2 less 3 gives -1,
        // stored as 0. The same figure goes into untagged while tagged becomes 0, so the remainder
        // is booked entirely as untagged.
        line.bindValue(QStringLiteral(":newval"), qMax(0, l.newtotal));
        line.bindValue(QStringLiteral(":newval2"), qMax(0, l.newtotal));
        line.bindValue(QStringLiteral(":quantity_id"), l.quantity_id);
        line.bindValue(QStringLiteral(":product_id"), l.product_id);
        run(line);
    }
    // A sale's items leave the areas with their units: their rows there
    // are retired, stamped as the sale.
    if (retire && !lines.isEmpty()) {
        // Has to come after the counting query, which only sees tag rows with status 0; retired
        // first, they would no longer be counted. Only sets of live areas in live locations are
        // touched, so the same items' rows in other sets stay. Rows already retired keep their
        // earlier stamp.
        QSqlQuery tags(db);
        tags.prepare(QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, modifiedby=:modifiedby WHERE "
                                    "status=0 AND quantity_id IN (SELECT a.actualquantity_id FROM areas AS a JOIN "
                                    "locations AS l ON l.location_id=a.location_id WHERE a.actualquantity_id != 0 AND "
                                    "a.status=0 AND l.status=0) AND productinstance_id IN (SELECT pi.productinstance_id "
                                    "FROM transponders AS t JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                                    "WHERE t.epc IN (%1) AND t.status=0 AND pi.status=0)")
                         .arg(StockSql::epcInList(m_addedepcs, "ProductQuantityTableModel::removeTagsFromPlanograms")));
        run(tags);
    }
    // Also true when no area held any of the tags, as there was nothing to change.
    return ok;
}
