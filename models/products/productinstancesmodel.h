/*
 * Declares a list model that shows the result of its latest query, with methods callable from QML
 * to search, reset and repeat it. The private run() replaces the statement, the bind values and
 * the roles together, so they describe the same result.
 */
#pragma once
// Track and trace: products matching a text, or the tagged items behind
// scanned EPCs.

#include <QQuickItem>
#include "app/core/sqlquerymodel.h"
#include <QStringList>

class ProductModel;

class ProductInstancesModel : public SqlListModel
{
    Q_OBJECT
public:
    explicit ProductInstancesModel(QObject *parent = nullptr);
    ~ProductInstancesModel() override;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int count();
    Q_INVOKABLE int getProductInstanceID(int row);

    QString statement() const { return m_statement; }

public slots:
    void search(QString searchstring);
    void searchEpcs(QStringList epcs);
    void reset();
    void refresh();

private:
    void run(const QString &statement, const QVariantList &binds);
    // Role number to column name, rebuilt by each run(), plus the extra imagesmall role.
    QHash<int, QByteArray> m_roles;
    QString m_statement;
    // Values for the marks in m_statement, in order; refresh() needs both.
    QVariantList m_binds;
};

// One tagged item; nothing creates it yet.
class ProductInstanceModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(ProductModel *product READ product NOTIFY productChanged)
public:
    explicit ProductInstanceModel(QQuickItem *parent = nullptr);
    ProductModel *product() const { return m_product; }
signals:
    void productChanged();
public slots:
    void load(int productinstance_id);
private:
    ProductModel *m_product = nullptr;
};
