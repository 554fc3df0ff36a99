/*
 * Offers the order list to QML with a location and three status flags as filters; changing a flag
 * or assigning a location runs the query again, and the rows come from the base class.
 */
#pragma once
// The orders of a location, newest first, with the customer's name, the
// number of products sold and the location's title.

#include "models/movements/movementquerymodel.h"

class OrdersModel : public MovementQueryModel
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(bool showall READ showall WRITE setShowall NOTIFY showallChanged)
    Q_PROPERTY(bool showregular READ showregular WRITE setShowregular NOTIFY showregularChanged)
    Q_PROPERTY(bool showcancelled READ showcancelled WRITE setShowcancelled NOTIFY showcancelledChanged)

public:
    explicit OrdersModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    int location_id() const { return m_location_id; }
    bool showall() const { return m_showall; }
    bool showregular() const { return m_showregular; }
    bool showcancelled() const { return m_showcancelled; }
    void setLocation_id(int location_id);

    // A method, not a property: a QML binding that calls it is not re-evaluated when the number of
    // rows changes.
    Q_INVOKABLE int count() { return rowCount(); }
    // Turns a list row into the order's id, for pages that open an order by id.
    Q_INVOKABLE int getOrderID(int row) { return value(row, "order_id").toInt(); }

signals:
    void location_idChanged();
    void showallChanged(bool showall);
    void showregularChanged(bool showregular);
    void showcancelledChanged(bool showcancelled);

public slots:
    void search(QString searchstring);
    void reset();
    void refresh();
    void setShowall(bool showall);
    void setShowregular(bool showregular);
    void setShowcancelled(bool showcancelled);

private:
    void runList(const QString &searchstring);

    int m_location_id = 0;
    // By default only orders with status 0 are listed, since showregular is the one flag that
    // starts as true.
    bool m_showall = false;
    bool m_showregular = true;
    bool m_showcancelled = false;
};
