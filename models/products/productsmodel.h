#pragma once
// The list of live products with their classification titles, price-group
// amounts, custom-field values, audit names and (for a location) stock;
// searched by text, barcode, scanned EPCs and ids, filtered and sorted.

#include "app/core/sqlquerymodel.h"

#include <QBitArray>
#include <QFutureWatcher>
#include <QStringList>
#include <QSet>
#include <QVector>
#include <QVariantList>
#include <QVariantMap>

class ProductsModel : public SqlQueryModel
{
    Q_OBJECT
    Q_PROPERTY(QByteArray sortRole READ sortRole WRITE setSortRole)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder)
    Q_PROPERTY(QString filterjson READ filterjson WRITE setFilterjson NOTIFY filterjsonChanged)
    Q_PROPERTY(QVariantMap filtermap READ filtermap WRITE setFiltermap NOTIFY filtermapChanged)
    Q_PROPERTY(QStringList customRoleNames READ customRoleNames CONSTANT)
    Q_PROPERTY(QVariantList roleList READ roleList CONSTANT)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool autoload READ autoload WRITE setAutoload NOTIFY autoloadChanged)
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(int totalrows READ totalrows WRITE setTotalrows NOTIFY totalrowsChanged)
    Q_PROPERTY(int filteredrows READ filteredrows WRITE setFilteredrows NOTIFY filteredrowsChanged)
public:
    explicit ProductsModel(QObject *parent = nullptr) : ProductsModel(parent, true) {}
    ProductsModel(QObject *parent, bool preload);
    ~ProductsModel() override;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;

    QByteArray sortRole() const { return m_sortRole; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    QString filterjson() const { return m_filterjson; }
    QVariantMap filtermap() const { return m_filtermap; }
    QStringList customRoleNames() const;
    QVariantList roleList() const { return m_roleList; }
    QString search() const { return m_search; }
    bool autoload() const { return m_autoload; }
    int product_id() const { return m_product_id; }
    int location_id() const { return m_location_id; }
    int totalrows() const { return m_totalrows; }
    int filteredrows() const { return m_filteredrows; }

    Q_INVOKABLE int count();

    // The statement that chose the rows and their order last.
    QString lastQuery() const { return m_lastQuery; }
    // The statement that read the rows of the last page.
    QString lastPageQuery() const { return m_lastPageQuery; }
    // A text search or a filtered list is chosen off the interface thread:
    // true until its rows are shown.
    bool searching() const { return m_pending; }

signals:
    void filterjsonChanged(QString filterjson);
    void filtermapChanged(QVariantMap filtermap);
    void product_idChanged(int product_id);
    void autoloadChanged(bool autoload);
    void searchChanged(QString search);
    void location_idChanged(int location_id);
    void totalrowsChanged(int totalrows);
    void filteredrowsChanged(int filteredrows);
    // The rows of a search or filtered list chosen off the interface thread
    // are shown (or it failed and the list is empty).
    void searchFinished();

public slots:
    void initialise(bool preload);
    void initialise() { initialise(true); }
    void performSearch(QString searchstring);
    void searchEpcs(QStringList epcs);
    void searchProductIds(QStringList product_ids);
    void searchBarcode(QString barcode);
    void reset();
    void refresh();
    void updateTotals();
    void changeFilter(QString filter);
    void setSortRole(QByteArray sortRole);
    void setSortOrder(Qt::SortOrder sortOrder);
    void setFilterjson(QString filterjson);
    void setFiltermap(QVariantMap filtermap);
    void setProduct_id(int product_id);
    void setAutoload(bool autoload);
    void setSearch(QString search);
    void setLocation_id(int location_id);
    void setTotalrows(int totalrows);
    void setFilteredrows(int filteredrows);

private:
    enum class Mode { Full, Search, Barcode, Epcs, Ids };

    QString selectList() const;
    QString joinList() const;
    // " AND (... LIKE ? OR ...) " per word over every listed column, the
    // joined ones through sub-selects of the products they match; the bound
    // values go to `binds`.
    QString searchConditions(const QString &text, QVariantList &binds) const;
    // The expression of a column as a value of the product row `p`.
    QString sortExpression() const;
    void buildOrderClause();
    // Chooses the products of the current mode, in order, and shows the first page.
    void runCurrent();
    void runKeys(const QString &statement, const QVariantList &binds);
    // The same off the interface thread: every key of the statement, and the
    // filtered count when the keys do not give it.
    void runKeysAsync(const QString &statement, const QVariantList &binds);
    void takeKeys();
    // Reads the rows of the next `count` chosen products.
    void fillRows(int count);
    // Appends the keys `statement` gives with the stored values bound (and
    // `extra` after them); false when it stopped at `limit` (-1: none) with
    // more to come. The sort keys of the last key read go to m_lastKeys.
    bool readKeys(const QString &statement, int limit, const QVariantList &extra = {}, bool *failed = nullptr);
    // Reads the keys of keyPage(); a page the database refuses is read by
    // counting rows instead.
    bool readPage(bool fromFirst, bool upTo, int page, int limit);
    // The key statement's page after the last key read (or from the first),
    // at most `limit` keys past `limit` - 1 (-1: all), or the keys up to and
    // with the last one read (`upTo`); the values to bind after the stored
    // ones go to `extra`.
    QString keyPage(bool fromFirst, bool upTo, int limit, QVariantList *extra) const;
    // A commit wrote a table the list reads: the keys and rows shown are
    // read again, the changes told to views.
    void tablesWritten(const QStringList &tables);
    void followWrites();
    void showKeys(const QVector<qint64> &keys);
    // The rows of these products by id (read as fillRows reads them).
    QHash<qint64, QVector<QVariant>> readRows(const QVector<qint64> &ids);
    // Makes the rows shown `rows`, telling views what went, came and changed.
    void replaceShown(const QVector<QVector<QVariant>> &rows);
    // A page of the rows kept as shown by the last follow, read again.
    void refreshStale();
    // Counts filteredrows; `fromKeys` when the products just chosen are the ones to count.
    void countFiltered(bool fromKeys);
    void countTotal();
    int columnOf(const QByteArray &name) const;
    QVariant cell(int row, int column) const;
    static QString priceLocale();

    QStringList m_select;
    QStringList m_joins;
    QHash<int, QByteArray> m_roleTable;
    QVariantList m_roleList;
    QHash<int, QVariant> m_groupCurrency;
    QHash<QByteArray, int> m_columns;
    QStringList m_columnNames;
    QVector<int> m_shownGroups;  // price groups whose amount is selected
    QVector<int> m_shownFields;  // custom fields whose value is selected

    // The chosen products in list order (a product repeats in an EPC search,
    // once per tag), and the rows read for the first m_filled of them: one
    // row per product, a custom field's several values in one cell.
    QVector<qint64> m_keys;
    SqlListModel::Order m_keyOrder;     // the key statement's order, to continue after a key
    QVector<QVariant> m_lastKeys;       // the sort keys of the last key read
    bool m_followDue = false;
    mutable int m_keysWalkIndex = -1;           // whether the keys come by an index (-1: not known yet)
    bool m_following = false;           // the keys chosen off the thread follow a write
    bool m_followAgain = false;         // a write came while they were chosen
    int m_filled = 0;
    bool m_keysComplete = true;   // m_keys holds every chosen product
    QVariantList m_keyBinds;
    QVector<QVector<QVariant>> m_rows;
    // The row a view read last: a follow of a long list reads again the
    // rows around it at once, and the others (set in m_staleRows, from
    // m_staleAt on) a page at a time after it.
    mutable int m_viewAt = -1;
    QBitArray m_staleRows;
    int m_staleAt = 0;
    bool m_staleDue = false;
    QString m_searchWords;        // the words of the text search the keys were chosen by

    struct Keys
    {
        QVector<qint64> keys;
        int count = -1;           // the filtered count, when the keys do not give it
        bool ok = true;
    };
    QFutureWatcher<Keys> m_keysWatcher;
    quint64 m_generation = 0;     // a newer statement drops an older one's answer
    quint64 m_keysGeneration = 0; // the statement the watcher waits for
    bool m_pending = false;
    QString m_pendingQuery;
    QVariantList m_pendingBinds;
    QString m_pendingWords;

    Mode m_mode = Mode::Full;
    QString m_modeText;        // search text or barcode
    QStringList m_modeList;    // EPCs or ids

    QString m_filterClause;
    QString m_orderClause = QStringLiteral(" ORDER BY p.created DESC");
    QString m_lastQuery;
    QString m_lastPageQuery;

    QByteArray m_sortRole = "created";
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QString m_filterjson;
    QVariantMap m_filtermap;
    QString m_search;
    bool m_autoload = false;
    int m_product_id = 0;
    int m_location_id = 0;
    int m_totalrows = 0;
    int m_filteredrows = 0;
};
