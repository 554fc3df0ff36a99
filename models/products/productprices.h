#pragma once
// Price groups and one product's amount in each of them.

#include <QAbstractTableModel>
#include <QObject>
#include "app/core/sqlquerymodel.h"
#include <QVariantMap>

// One product's amount in every live price group, one row per group.
class ProductPricesModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
public:
    explicit ProductPricesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int product_id() const { return m_product_id; }
    int count() const { return m_count; }

    Q_INVOKABLE QVariantMap get(int index) const;
    Q_INVOKABLE QVariantMap getPricegroup(int productpricegroup_id) const;
    Q_INVOKABLE void dump() const;
    Q_INVOKABLE void setAmount(int productpricegroup_id, const QVariant &amount);

signals:
    void product_idChanged(int product_id);
    void countChanged(int count);

public slots:
    void reset();
    void load(int product_id);
    // Writes one row per price group; false when a statement failed.
    bool save();
    void update();
    void setProduct_id(int product_id);
    void setCount(int count);

private:
    QVariantMap newRow(int id, const QString &title, const QString &currency) const;
    int rowOf(int productpricegroup_id) const;

    QList<QVariantMap> m_data;
    QList<int> m_indexes;
    int m_product_id = 0;
    int m_count = 0;
    QHash<int, QByteArray> m_roles;
};

// The live price groups.
class ProductPriceGroupsModel : public SqlListModel
{
    Q_OBJECT
public:
    explicit ProductPriceGroupsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int count() const { return rowCount(); }
    Q_INVOKABLE QVariantMap get(int index) const;
    QString queryText() const { return m_queryText; }

public slots:
    void search(const QString &searchstring);
    void reset();
    void refresh();

private:
    void run();

    QString m_queryText;
    QString m_bound;
};

// One price group being created or edited.
class ProductPriceGroupModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int productpricegroup_id READ productpricegroup_id WRITE setProductpricegroup_id NOTIFY productpricegroup_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString currency_code READ currency_code WRITE setCurrency_code NOTIFY currency_codeChanged)
    Q_PROPERTY(bool autoload READ autoload WRITE setAutoload NOTIFY autoloadChanged)
public:
    explicit ProductPriceGroupModel(QObject *parent = nullptr);

    int productpricegroup_id() const { return m_productpricegroup_id; }
    QString title() const { return m_title; }
    QString currency_code() const { return m_currency_code; }
    bool autoload() const { return m_autoload; }

signals:
    void saveSuccessful();
    void saveFailed(QString message);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void productpricegroup_idChanged(int productpricegroup_id);
    void titleChanged(QString title);
    void currency_codeChanged(QString currency_code);
    void autoloadChanged(bool autoload);

public slots:
    void load(int productpricegroup_id);
    void save();
    void setProductpricegroup_id(int productpricegroup_id);
    void setTitle(const QString &title);
    void setCurrency_code(const QString &currency_code);
    void setAutoload(bool autoload);

private:
    int m_productpricegroup_id = 0;
    QString m_title;
    QString m_currency_code;
    bool m_autoload = false;
};
