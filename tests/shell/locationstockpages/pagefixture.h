/*
 * Supplies SQL rows for a stocked location and the helpers that drive a QML page or element and
 * read the outcome back. element() puts one component into a window, child() looks items up below
 * that window's content item, and eval() and clickItem() act on them. quantities() then reads what
 * a model shows and setTotals() what the database holds, both in the same "product:number" form,
 * so one expected string serves for either. The SQL constant is plain text and has to be executed
 * before rows() or setTotals() can find its data.
 */
#pragma once
// Data and helpers of the location stock page tests.

#include "common/testenv.h"
#include "shell/shellfixture.h"


#include <QQmlComponent>
#include <QQmlExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace PageFixture {

// A 24-character EPC.
inline QString epc(int n)
{
    // Pads the number with zeros to 20 digits behind "3000": epc(3) gives
    // "300000000000000000000003", the tag of product 2 in kStock.
    return QStringLiteral("3000%1").arg(n, 20, 10, QLatin1Char('0'));
}

// Location 1 holds products 1 (3, one tag), 2 (150) and 3 (5); product 4 is
// in the catalogue only. Tag 3 belongs to product 2 and to no stock set.
const char *const kStock = R"SQL(
INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP');
INSERT INTO categories (category_id, title, status) VALUES (1, 'Frames', 0), (2, 'Cases', 0);
INSERT INTO brands (brand_id, title, status) VALUES (1, 'Acme', 0), (2, 'Zed', 0);
INSERT INTO products (product_id, title, sku, gtin, colour1, price, category_id, brand_id, status, created) VALUES
  (1, 'Red frame', 'A-1', '5012345678900', 'red', 1.5, 1, 1, 0, '2020-01-01 00:00:01'),
  (2, 'Blue frame', 'B-42', '5012345678917', 'blue', 2, 1, 2, 0, '2020-01-01 00:00:02'),
  (3, 'Green case', 'C-3', '5012345678924', 'green', 3, 2, 1, 0, '2020-01-01 00:00:03'),
  (4, 'Grey frame', 'D-4', '5012345678931', 'grey', 4, 1, 2, 0, '2020-01-01 00:00:04');
INSERT INTO transponders (transponder_id, epc, status) VALUES
  (1, '300000000000000000000001', 0), (2, '300000000000000000000002', 0), (3, '300000000000000000000003', 0);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, created) VALUES
  (11, 1, 1, 0, '2020-01-01 00:00:00'), (12, 1, 2, 0, '2020-01-01 00:00:00'), (13, 2, 3, 0, '2020-01-01 00:00:00');
INSERT INTO quantities (quantity_id) VALUES (10), (20);
INSERT INTO locations (location_id, title, type, quantity_id, status) VALUES
  (1, 'Kensington Shop', 'STORE', 10, 0), (2, 'Central Warehouse', 'OTHER', 20, 0);
INSERT INTO quantityproducts (quantity_id, product_id, untagged, total) VALUES (10, 1, 2, 3), (10, 2, 150, 150), (10, 3, 5, 5);
INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (10, 11, 0);
INSERT INTO calendar_table (dt, dw)
  WITH RECURSIVE days(d) AS (SELECT '2019-01-01' UNION ALL SELECT date(d, '+1 day') FROM days WHERE d < '2035-12-31')
  SELECT d, 1 FROM days;
)SQL";

// Sum of the totals in set 10: 3 + 150 + 5. Change it together with kStock and kLoaded.
const int kLocationTotal = 158;
const QString kLoaded = QStringLiteral("1:3 2:150 3:5");

// Runs the expression in the QML context the scope object belongs to, so ids of that document
// resolve as they would inside it. A null scope gives an invalid QVariant without a warning.
inline QVariant eval(QObject *scope, const QString &expression)
{
    if (!scope)
        return QVariant();
    QQmlExpression expr(qmlContext(scope), scope, expression);
    const QVariant value = expr.evaluate();
    if (expr.hasError())
        qWarning() << "expression failed:" << expression << expr.error().toString();
    // Lets queued signals and posted events run before the caller checks their effects; the value
    // was taken before that.
    QCoreApplication::processEvents();
    return value;
}

inline void push(ShellFixture &f, const QString &url, const QVariantMap &properties)
{
    f.push(QUrl(url), properties);
}

// A missing object and an empty text both come back as an empty string, so expecting "" does not
// prove that the object exists.
inline QString text(QQuickItem *root, const char *objectName)
{
    QObject *o = ShellFixture::find(root, QString::fromLatin1(objectName));
    return o ? o->property("text").toString() : QString();
}

// Calls the model's getter by name, so no model class is needed here; getProduct_id must be
// invokable with an int and return an int. The id stays 0 when the call fails.
inline int productAt(QAbstractItemModel *m, int row)
{
    int id = 0;
    QMetaObject::invokeMethod(m, "getProduct_id", Q_RETURN_ARG(int, id), Q_ARG(int, row));
    return id;
}

// The row that shows a product; -1 when none does.
inline int rowOf(QAbstractItemModel *m, int product_id)
{
    for (int r = 0; m && r < m->rowCount(); ++r)
        if (productAt(m, r) == product_id)
            return r;
    return -1;
}

// The shown rows as "product:quantity", by product id.
inline QString quantities(QAbstractItemModel *m)
{
    if (!m)
        return QStringLiteral("no model");
    const int quantityRole = m->roleNames().key("quantity");
    QMap<int, int> byProduct;
    // The map sorts by product id, so row order does not show in the result, and for a product
    // shown twice the later row's quantity wins.
    for (int r = 0; r < m->rowCount(); ++r)
        byProduct.insert(productAt(m, r), m->data(m->index(r, 0), quantityRole).toInt());
    QStringList out;
    for (auto it = byProduct.constBegin(); it != byProduct.constEnd(); ++it)
        out << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    return out.join(QLatin1Char(' '));
}

// Result rows: columns joined by ",", rows by ";".
inline QString rows(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql))
        return QStringLiteral("failed: ") + sql;
    QStringList out;
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << q.value(i).toString();
        out << cols.join(QLatin1Char(','));
    }
    return out.join(QLatin1Char(';'));
}

// A stock set's non-zero totals as "product:total".
inline QString setTotals(int quantity_id)
{
    // For set 10 as loaded by kStock this gives "1:3 2:150 3:5", equal to kLoaded.
    return rows(QStringLiteral("SELECT product_id || ':' || total FROM quantityproducts WHERE quantity_id=%1 "
                               "AND total != 0 ORDER BY product_id").arg(quantity_id))
        .replace(QLatin1Char(';'), QLatin1Char(' '));
}

// A window holding one desktop element, named "element", created from its
// own document so that its ids can be evaluated against it.
inline QQuickWindow *element(QQmlEngine *engine, const char *type, const QVariantMap &properties = {})
{
    QQmlComponent host(engine);
    // The URL serves as the base for relative names; the source itself comes from the string.
    host.setData("import QtQuick 2.4\nimport QtQuick.Window 2.2\nWindow { width: 1000; height: 600; visible: true }\n",
                 QUrl(QStringLiteral("qrc:/UI/desktop/TestHost.qml")));
    QQuickWindow *window = qobject_cast<QQuickWindow *>(host.create());
    if (!window) {
        qWarning() << host.errorString();
        return nullptr;
    }
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/UI/desktop/%1.qml").arg(QString::fromLatin1(type))));
    QVariantMap initial = properties;
    // Inserted last, so it replaces an objectName passed by the caller; WindowDeleter finds the
    // element by this name.
    initial.insert(QStringLiteral("objectName"), QStringLiteral("element"));
    QObject *object = component.createWithInitialProperties(initial);
    QQuickItem *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qWarning() << component.errorString();
        delete object;
        delete window;
        return nullptr;
    }
    // The QObject parent makes the element a direct child, which WindowDeleter's search requires;
    // the visual parent on the next step puts it in the scene.
    item->setParent(window);
    item->setParentItem(window->contentItem());
    QCoreApplication::processEvents();
    return window;
}

// Deletes the element before its window, as a page is destroyed before the
// window that shows it.
struct WindowDeleter
{
    static void cleanup(QQuickWindow *window)
    {
        if (!window)
            return;
        delete window->findChild<QQuickItem *>(QStringLiteral("element"), Qt::FindDirectChildrenOnly);
        QCoreApplication::processEvents();
        delete window;
    }
};
using Window = QScopedPointer<QQuickWindow, WindowDeleter>;

inline QQuickItem *child(QQuickWindow *window, const char *objectName)
{
    return window ? qobject_cast<QQuickItem *>(ShellFixture::find(window->contentItem(), QString::fromLatin1(objectName)))
                  : nullptr;
}

inline void clickItem(QQuickWindow *window, QObject *object)
{
    QQuickItem *item = qobject_cast<QQuickItem *>(object);
    // A failed check leaves this function only; the calling test continues.
    QVERIFY(item);
    // Scene coordinates match window coordinates: an unscaled 100 by 40 item at (10, 20) is
    // clicked at (60, 40).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QCoreApplication::processEvents();
}

} // namespace PageFixture
