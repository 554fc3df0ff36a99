#pragma once
// What the product-quantity tables (one row per product with its catalogue,
// price-group and custom-field columns) have in common: the column set, the
// formatted values, record filling, row ordering, the product filter, the
// stock-set and history writes of a save, and their base class with the
// row, count and EPC bookkeeping.

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <functional>

class QSqlQuery;

namespace QuantityTable {

using Record = QHash<QString, QVariant>;
using Rows = QMap<int, Record>;

constexpr int kFirstRole = Qt::UserRole + 1; // 257

// A roleList entry: {"field": name, "title": title}.
QVariantMap field(const QString &name, const QString &title);

// The columns of a table: roles, the roleList shown to the pages, and the
// select list and joins of its product statements.
struct Columns
{
    QHash<int, QByteArray> roles;
    QVariantList roleList;
    QStringList selectfields;
    QStringList bulkselectfields; // selectfields with the price-group and custom-field columns null
    QStringList joins;
    QHash<int, QVariant> pricegroupcurrencies; // price group id -> currency code
    QStringList pricegroups;                   // role names of the price groups
    QList<int> pricegroupids;                  // the live price groups
    QList<int> fieldids;                       // the live custom fields
    QSet<QString> catalogue;                   // the names of the product columns (select list, price groups, fields)
    QVariantHash binds;                        // values of named placeholders in a table's extra select columns
    int nextRole = kFirstRole;                 // the role a table's own roles start at
};

// The key a record holds (with a null value, so no role or search sees it)
// once its product columns are read.
extern const QString kReadMark;
// The key (null, as kReadMark) of a record whose last edit set the count it
// showed (a total typed over itself): at the count loaded, a confirmed count,
// a set all the same.
extern const QString kEditMark;

// A product's amount in a price group and its value of a custom field, as
// select-list columns named `as`: one value per product, read through the
// product's own rows (no join that could repeat the product's row); of two
// rows of one price group or field, the older (lower row id).
QString priceGroupColumn(int productpricegroup_id, const QString &as);
QString customFieldColumn(int productfield_id, const QString &as);

// The catalogue columns: roleList = leading fields, the product fields, the
// live price groups and custom fields, then the created/modified fields;
// the select list and joins carry extraSelect and extraJoins after the
// fixed product ones. Roles after nextRole are the table's own.
Columns catalogueColumns(QSqlDatabase db, const QVariantList &leading, const QStringList &extraSelect = {},
                         const QStringList &extraJoins = {});

// Fills the price-group and custom-field values of the records of the given
// products (read with bulkselectfields) with two statements over all of them,
// each value the one the per-product columns give.
void readValues(QSqlDatabase db, const Columns &columns, Rows *rows, const QList<int> &ids);

// Reads the product columns of the records of rowKeys that are not read yet
// (productOf gives a key's product; none means the key is the product) and
// adds every column a record does not hold; each of them is read afterwards.
void fillUnread(QSqlDatabase db, const Columns &columns, const QStringList &keys, Rows *rows,
                const QList<int> &rowKeys, const std::function<int(int)> &productOf = nullptr);
// Reads one product column (key) of the records of rowKeys that hold
// neither it nor every product column: what sorting on it needs.
void fillColumn(QSqlDatabase db, const Columns &columns, const QString &key, Rows *rows, const QList<int> &rowKeys,
                const std::function<int(int)> &productOf = nullptr);

// True for the names of the product columns and of the roles formatted
// from them.
bool isProductColumn(const Columns &columns, const QByteArray &name);

// The rows, [first, end), a view's read around a shown row covers: the
// rows shown and those it scrolls to next, a page at a time.
QPair<int, int> pageAround(int row, int rowCount);

// The price and price-group amounts of these products (the keys "price" and
// the price-group names); products that do not exist are absent. *ok is
// false when the products could not be read.
Rows readPrices(QSqlDatabase db, const Columns &columns, const QList<int> &product_ids, bool *ok = nullptr);

// The locale of the client's recurring currency; QLocale::c() when none.
QLocale clientCurrencyLocale(QSqlDatabase db);

// The displayed value of the formatted roles (price, formattedprice, image,
// imagesmall, pricegroupN); false for any other role.
bool formattedValue(const QByteArray &name, const Record &record, const QLocale &currency,
                    const QHash<int, QVariant> &pricegroupcurrencies, QVariant *value);

// The record keys a roleList fills: each field under its own name, with
// the image column standing for the "imagesmall" entry.
QStringList recordColumns(const QVariantList &roleList);

// Where a statement's result holds the record keys, product_id and
// quantity (-1 where it lacks one): looked up once per statement, not per row.
struct ResultColumns
{
    ResultColumns() = default;
    ResultColumns(const QSqlQuery &q, const QStringList &keys, const QSet<QString> &catalogue = {});
    QVector<int> keys;
    int product_id = -1;
    int quantity = -1;
    bool complete = false; // the result holds every product column
};

// A record of the given keys from a result row; a key the row lacks is null.
// A row holding every product column makes a read record.
Record fillRecord(const QSqlQuery &q, const QStringList &columns, const ResultColumns &at);
Record fillRecord(const QSqlQuery &q, const QStringList &columns);

// Orders product ids (given ascending) by the record value under key:
// invalid values first and equal to each other, numbers numerically,
// anything else as text without regard to case; equal values keep the
// higher id first, before a descending order reverses the whole list.
void sortIds(QList<int> &ids, const Rows &rows, const QString &key, Qt::SortOrder order);

// The ids, among the rows, of the products a product-filter statement
// returns; none for an empty or failing statement.
QList<int> filteredIds(const QString &filter, const Rows &rows);

// The log lines of a new location-history entry.
void logEntry(int location_id, qint64 old_quantity, qint64 new_quantity, int cause, int cause_id, const QString &now,
              int user, int entry);

// The statements a save of a stock set starts and ends with, each logged
// under owner ("<owner>: Query failed" when it fails); false on failure.
// The set's modified stamp, or a new set whose id is put in *quantity_id.
bool stampSet(QSqlDatabase db, int *quantity_id, int user, const QString &now, const char *owner);
// The product rows of the set to zero, but for the products in `written`
// (their writes follow); rows already at zero are left.
bool zeroSetProducts(QSqlDatabase db, int quantity_id, const QList<int> &written, int user, const QString &now,
                     const char *owner);
// All tag rows of the set retired (status 1).
bool retireSetTags(QSqlDatabase db, int quantity_id, int user, const QString &now, const char *owner);
// Commits when ok, else (or when the commit fails) rolls back; logged under
// owner. True when committed.
bool commitOrRollback(QSqlDatabase db, bool ok, const char *owner);

// How a table's save names itself and finds a tag's item.
struct SaveLog
{
    const char *owner;         // "ClassName", the prefix of the failure lines
    const char *itemStatement; // the item of a live transponder, bound to :epc
    bool detailed;             // names the values of the "SQL:" lines and logs each written row
};

// The save of a table inside the caller's open transaction: rows and epcs
// written as the stock set *quantity_id (a new set when 0, whose id is put
// back); when a row's count differs from the one it was loaded with and
// location_id is set, a history entry for the save (cause 0) with a line per
// changed product; then commit, or roll back when any write failed (a set
// it created goes with it). True when committed.
// The writes of saveSet without its commit, for a caller that holds the
// transaction or a savepoint.
bool writeSavedSet(QSqlDatabase db, int *quantity_id, const Rows &rows, const QStringList &epcs, int location_id,
                   int user, const QString &now, const SaveLog &log);
bool saveSet(QSqlDatabase db, int *quantity_id, const Rows &rows, const QStringList &epcs, int location_id,
             int user, const QString &now, const SaveLog &log);
// The save of a table loaded from stock set quantity_id, inside the caller's
// open transaction, writing only what changed since the load: the rows of
// `changed` (products whose count differs from the one loaded, or that a
// total typed over the count shown confirmed: a set all the same, with its
// line), the tags
// `added` since and those `dropped`, and when location_id is set a history
// entry (cause 0) from oldTotal to newTotal with a line per product of
// `changed`; then commit, or roll back when any write failed. The set ends
// as saveSet of every row would leave it. True when committed.
bool saveChanges(QSqlDatabase db, int quantity_id, const Rows &changed, qint64 oldTotal, qint64 newTotal,
                 const QStringList &added, const QStringList &dropped, int location_id, int user, const QString &now,
                 const SaveLog &log);
// The writes of saveChanges without its commit, for a caller that holds the
// transaction or a savepoint.
bool writeChanges(QSqlDatabase db, int quantity_id, const Rows &changed, qint64 oldTotal, qint64 newTotal,
                  const QStringList &added, const QStringList &dropped, int location_id, int user, const QString &now,
                  const SaveLog &log);

// The stock set of a location; 0 when it has none or the lookup failed.
int locationSet(QSqlDatabase db, int location_id, bool *ok = nullptr);

// The EPCs of a stock set's live tag rows, bound to :quantity_id.
QString tagsOfSetStatement();

// A stock set's rows summed per product (non-zero totals only): product_id
// and quantity, by product, bound to :quantity_id.
QString setCountsStatement();

// A stock set's rows summed per product (non-zero totals only) as
// "quantity", with the columns of selectList and joinList, one row per
// product, bound to :quantity_id.
QString setRowsStatement(const QString &selectList, const QString &joinList);

// A stock set's non-zero product counts (added to counts and *total) and
// the EPCs of its live tag rows; false when a read failed.
bool readSet(QSqlDatabase db, int quantity_id, QMap<int, int> *counts, qint64 *total, QStringList *epcs);

// old + added into *sum; false, with the reason in *error, when the
// product's count would be beyond what a count holds.
bool addToCount(int product_id, int old, int added, int *sum, QString *error);

} // namespace QuantityTable

// The common base of the product-quantity tables: one row per product id in
// m_indexlist, its record in m_data, the columns of QuantityTable::Columns.
// It declares no properties or signals of its own.
class QuantityTableBase : public QAbstractTableModel
{
public:
    using Record = QuantityTable::Record;

    explicit QuantityTableBase(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QHash<int, QByteArray> roleNames() const override;
    // A shown row's value: "product_id" is the row's product (productOfKey), the formatted
    // roles are formatted, then the table's own answer (ownValue), else the
    // record's field of the role's name.
    QVariant data(const QModelIndex &index, int role) const override;

protected:
    // Product columns are read on demand: a load fills a record's own keys
    // (counts and the like), and the product columns of a row are read when
    // it is shown, sorted on, searched or listed.

    // The product of an m_data key (the key itself unless a table keys its
    // rows otherwise).
    virtual int productOfKey(int key) const { return key; }
    // Reads the product columns of the keys whose records are not read yet,
    // in one statement, adding every column a record does not hold (a
    // table's own keys are never overwritten). A product that no longer
    // exists leaves its columns null.
    void fillRecords(const QList<int> &keys) const;
    void fillAllRecords() const;
    // The record of a shown row with its product columns read, together with
    // those of the next rows still unread.
    const Record &rowRecord(int row) const;
    // The record of a key (an empty one when the table lacks it), unread.
    const Record &recordOf(int key) const;
    // True for the names of the product columns and of the roles formatted
    // from them.
    bool isProductColumn(const QByteArray &name) const;
    // One product column (key) of the keys' records not read yet; nothing
    // for any other key.
    void readColumn(const QList<int> &keys, const QString &key) const;
    // QuantityTable::sortIds, with the column read first when it is a
    // product column.
    void sortRows(QList<int> &keys, const QByteArray &role, Qt::SortOrder order) const;
    // The keys whose records match the search text (every record read first).
    QList<int> searchRows(const QString &search) const;

    // The table's own answer for a role of a row, asked after the formatted
    // roles; false leaves it to the record's field.
    virtual bool ownValue(int product_id, const QByteArray &name, const Record &record, QVariant *value) const;

    // Takes the roles, roleList, select list, joins and price-group
    // currencies of the columns; answers the first free role.
    int setColumns(const QuantityTable::Columns &columns);
    // The record keys follow roleList; call once roleList is complete.
    void setRecordColumns() { m_recordcolumns = QuantityTable::recordColumns(m_roleList); }

    QString selectList() const;
    // The select list with the price-group and custom-field columns null, for
    // statements over many products; readValues() fills them afterwards.
    QString bulkSelectList() const;
    // The price-group and custom-field values of these products' records.
    void readValues(const QList<int> &ids);
    QString joinList() const;
    // The statement of one live product's row, with the given count as quantity.
    QString productRowStatement(int product_id, int quantity) const;
    QuantityTable::ResultColumns resultColumns(const QSqlQuery &q) const
    {
        return QuantityTable::ResultColumns(q, m_recordcolumns, m_columns.catalogue);
    }
    Record fillRecord(const QSqlQuery &q, const QuantityTable::ResultColumns &at) const
    {
        return QuantityTable::fillRecord(q, m_recordcolumns, at);
    }
    Record fillRecord(const QSqlQuery &q) const { return QuantityTable::fillRecord(q, m_recordcolumns, resultColumns(q)); }
    // The displayed value of a formatted role; false for any other role.
    bool formattedValue(const QByteArray &name, const Record &record, QVariant *value) const;
    int productAt(int row) const;
    // dataChanged for the product's row, if shown.
    void announceRowChanged(int product_id);
    // Appends a shown row for a product not yet in the table.
    void appendRow(int product_id, const Record &record);
    // A result row (product_id, quantity and the columns) of a tag or
    // product statement: raises the product's count, or adds the product
    // with origquantity 0.
    void countResultRow(const QSqlQuery &q, const QuantityTable::ResultColumns &at);
    // A row of a set statement (product_id, quantity and the columns): adds
    // the count to the product, or adds the product with it as origquantity
    // (no row signals: callers reset the model). True when the product was
    // there already.
    bool addSetRow(const QSqlQuery &q, const QuantityTable::ResultColumns &at);
    // A product's count of a set read without its product columns: adds the
    // count to the product, or adds the product (with the given values) with
    // it as origquantity. Product 0 stands for products that do not exist.
    void addCountRow(int product_id, int quantity, const Record &values);
    // Takes the counts of a (product_id, quantity) result off the products.
    void takeCounts(QSqlQuery &q);
    // One less of a product (not below 0); its row goes when it reaches 0.
    // False when the table does not hold the product.
    bool decreaseRow(int product_id);

    // The table's EPCs: m_addedepcs and its set change together.
    void appendEpcs(const QStringList &epcs);
    bool takeEpc(const QString &epc);
    void clearEpcs();
    // The EPCs of a batch the table does not hold yet, each once, in order.
    QStringList newEpcs(const QStringList &epcs) const;
    // Takes the batch's EPCs the table holds out of it (logging each); the
    // ones it held.
    QStringList takeEpcs(const QStringList &epcs);

    QHash<int, QByteArray> m_roles;
    QMap<int, Record> m_data;

private:
    // By product, the count its row showed when last announced (the loaded
    // one before): what an edit that announces it is judged against.
    QHash<int, int> m_shown;
    // A role's name, its record key and whether it is a product column,
    // worked out once per role (the roles are set by the constructors).
    struct RoleKey
    {
        QByteArray name;
        QString key;
        bool product;
    };
    const RoleKey &roleKey(int role) const;
    mutable QHash<int, RoleKey> m_roleKeys;

protected:
    QList<int> m_indexlist;
    QVariantList m_roleList;
    QStringList m_recordcolumns; // record keys filled from a product row
    QuantityTable::Columns m_columns;
    QStringList m_selectfields;
    QStringList m_joins;
    QHash<int, QVariant> m_pricegroupcurrencies;
    QLocale m_currencylocale;
    QStringList m_addedepcs;
    QSet<QString> m_addedset; // m_addedepcs as a set, for the batch check
};
