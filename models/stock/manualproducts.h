#pragma once
// Tagged items picked by hand, waiting to be processed, listed per product.

#include "app/core/sqlquerymodel.h"

#include <QObject>
#include <QStringList>

class ManualProducts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(SqlQueryModel* products READ products CONSTANT)
    Q_PROPERTY(QStringList pending READ pending NOTIFY pendingChanged)

public:
    explicit ManualProducts(QObject *parent = nullptr);

    SqlQueryModel *products() const { return m_products; }
    QStringList pending() const { return m_pending; }

signals:
    void productsChanged();
    void pendingChanged();

public slots:
    void reset();
    void addPending(QString productinstance_id);
    void removePending(QString productinstance_id);

private:
    void list();

    SqlQueryModel *m_products;
    QStringList m_pending;
};
