#pragma once
// The planogram of one area: per product its expected count (the planned
// stock), its actual count (the stock found), its stock in the whole
// location and its catalogue columns, compared and totalled, with the tag
// and hand edits of both levels and the save into the area's two stock sets.

#include "models/stock/quantitytable.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QSqlDatabase;

class PlanogramQuantityTableModel : public QuantityTableBase
{
    Q_OBJECT
    Q_PROPERTY(int products READ products WRITE setProducts NOTIFY productsChanged)
    Q_PROPERTY(int area_id READ area_id WRITE setArea_id NOTIFY area_idChanged)
    Q_PROPERTY(int actualquantity_id READ actualquantity_id WRITE setActualquantity_id NOTIFY actualquantity_idChanged)
    Q_PROPERTY(int expectedquantity_id READ expectedquantity_id WRITE setExpectedquantity_id NOTIFY expectedquantity_idChanged)
    Q_PROPERTY(int totalactual READ totalactual WRITE setTotalactual NOTIFY totalactualChanged)
    Q_PROPERTY(int totalexpected READ totalexpected WRITE setTotalexpected NOTIFY totalexpectedChanged)
    Q_PROPERTY(bool same READ same WRITE setSame NOTIFY sameChanged)
    Q_PROPERTY(int totalmissing READ totalmissing WRITE setTotalmissing NOTIFY totalmissingChanged)
    Q_PROPERTY(int totalfoundexpected READ totalfoundexpected WRITE setTotalfoundexpected NOTIFY totalfoundexpectedChanged)
    Q_PROPERTY(int totalfoundnew READ totalfoundnew WRITE setTotalfoundnew NOTIFY totalfoundnewChanged)
    Q_PROPERTY(int totalorigactual READ totalorigactual WRITE setTotalorigactual NOTIFY totalorigactualChanged)
    Q_PROPERTY(int totalorigexpected READ totalorigexpected WRITE setTotalorigexpected NOTIFY totalorigexpectedChanged)
    Q_PROPERTY(QByteArray sortRole READ sortRole WRITE setSortRole NOTIFY sortRoleChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QVariantMap filtermap READ filtermap WRITE setFiltermap NOTIFY filtermapChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QVariantList roleList READ roleList CONSTANT)
    Q_PROPERTY(bool showless READ showless WRITE setShowless NOTIFY showlessChanged)
    Q_PROPERTY(bool showsame READ showsame WRITE setShowsame NOTIFY showsameChanged)
    Q_PROPERTY(bool showmore READ showmore WRITE setShowmore NOTIFY showmoreChanged)
    Q_PROPERTY(bool groupresults READ groupresults WRITE setGroupresults NOTIFY groupresultsChanged)
    Q_PROPERTY(bool unsavedchanges READ unsavedchanges WRITE setUnsavedchanges NOTIFY unsavedchangesChanged)

public:
    explicit PlanogramQuantityTableModel(QObject *parent = nullptr);

    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // save(), with `alongside` written in the same transaction after the
    // sets (made when missing) and their rows: all of it commits or none.
    // On failure the table keeps the ids and what it knew before the save.
    bool save(const std::function<bool(QSqlDatabase db, QString *error)> &alongside);

    int products() const { return m_products; }
    int area_id() const { return m_area_id; }
    int actualquantity_id() const { return m_actualquantity_id; }
    int expectedquantity_id() const { return m_expectedquantity_id; }
    int totalactual() const { return m_totalactual; }
    int totalexpected() const { return m_totalexpected; }
    bool same() const { return m_same; }
    int totalmissing() const { return m_totalmissing; }
    int totalfoundexpected() const { return m_totalfoundexpected; }
    int totalfoundnew() const { return m_totalfoundnew; }
    int totalorigactual() const { return m_totalorigactual; }
    int totalorigexpected() const { return m_totalorigexpected; }
    QByteArray sortRole() const { return m_sortRole; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    QVariantMap filtermap() const { return m_filtermap; }
    QString search() const { return m_search; }
    QVariantList roleList() const { return m_roleList; }
    bool showless() const { return m_showless; }
    bool showsame() const { return m_showsame; }
    bool showmore() const { return m_showmore; }
    bool groupresults() const { return m_groupresults; }
    bool unsavedchanges() const { return m_unsavedchanges; }

    // The tags counted at a level.
    QStringList epcs(bool expected) const { return level(expected).list; }

    // The visible row at position index; an empty map outside the rows.
    Q_INVOKABLE QVariantMap get(int index);
    Q_INVOKABLE int getQuantity(int product_id, bool expected);
    Q_INVOKABLE int getQuantity(int product_id) { return getQuantity(product_id, true); }
    Q_INVOKABLE void debugAddTags(int limit, bool expected);
    Q_INVOKABLE void debugAddTags(int limit) { debugAddTags(limit, true); }
    Q_INVOKABLE void debugAddTags() { debugAddTags(1, true); }

signals:
    void productsChanged(int products);
    void area_idChanged(int area_id);
    void actualquantity_idChanged(int actualquantity_id);
    void expectedquantity_idChanged(int expectedquantity_id);
    void totalactualChanged(int totalactual);
    void totalexpectedChanged(int totalexpected);
    void sameChanged(bool same);
    void sortRoleChanged(QByteArray sortRole);
    void sortOrderChanged(Qt::SortOrder sortOrder);
    void filtermapChanged(QVariantMap filtermap);
    void searchChanged(QString search);
    void unsavedchangesChanged(bool unsavedchanges);
    void totalmissingChanged(int totalmissing);
    void totalfoundexpectedChanged(int totalfoundexpected);
    void totalfoundnewChanged(int totalfoundnew);
    void totalorigactualChanged(int totalorigactual);
    void totalorigexpectedChanged(int totalorigexpected);
    void showlessChanged(bool showless);
    void showsameChanged(bool showsame);
    void showmoreChanged(bool showmore);
    void groupresultsChanged(bool groupresults);

public slots:
    void load(int actualquantity_id, int expectedquantity_id, int location_id);
    void load(int area_id);
    // Where the area stands, for a new area or one that moves: its write
    // right is tested there.
    void setLocation(int location_id) { m_location_id = location_id; }
    // Writes both levels into the area's sets (made when missing), in one
    // transaction, as far as they changed since the load or the last save:
    // a count typed at the current level is a set, a count moved there (tags
    // or units added or taken off) a movement on the stored count; true when
    // both were written.
    bool save();
    void addTags(QStringList epcs, bool expected);
    void addTags(QStringList epcs) { addTags(epcs, true); }
    void removeTags(QStringList epcs, bool expected);
    void removeTags(QStringList epcs) { removeTags(epcs, true); }
    void increaseQuantity(int product_id, bool expected);
    void increaseQuantity(int product_id) { increaseQuantity(product_id, true); }
    void decreaseQuantity(int product_id, bool expected);
    void decreaseQuantity(int product_id) { decreaseQuantity(product_id, true); }
    void setQuantity(int product_id, int quantity, bool expected);
    void setQuantity(int product_id, int quantity) { setQuantity(product_id, quantity, true); }
    void clearQuantities();
    void clearLevel(bool expected);
    void clearLevel() { clearLevel(true); }
    void recalculateTotals();
    void refresh();
    void setProducts(int products);
    void setArea_id(int area_id);
    void setActualquantity_id(int actualquantity_id);
    void setExpectedquantity_id(int expectedquantity_id);
    void setTotalactual(int totalactual);
    void setTotalexpected(int totalexpected);
    void setSame(bool same);
    void setSortRole(QByteArray sortRole);
    void setSortOrder(Qt::SortOrder sortOrder);
    void setFiltermap(QVariantMap filtermap);
    void setSearch(QString search);
    void setUnsavedchanges(bool unsavedchanges);
    void setTotalmissing(int totalmissing);
    void setTotalfoundexpected(int totalfoundexpected);
    void setTotalfoundnew(int totalfoundnew);
    void setTotalorigactual(int totalorigactual);
    void setTotalorigexpected(int totalorigexpected);
    void setShowless(bool showless);
    void setShowsame(bool showsame);
    void setShowmore(bool showmore);
    void setGroupresults(bool groupresults);

private:
    // The tags of one level, as a list in the order counted and as a set.
    struct Level
    {
        QStringList list;
        QSet<QString> set;
        void append(const QString &epc);
        bool take(const QString &epc);
        void clear();
    };

    Level &level(bool expected) { return expected ? m_expectedepcs : m_actualepcs; }
    const Level &level(bool expected) const { return expected ? m_expectedepcs : m_actualepcs; }
    static QString levelKey(bool expected);

    // Runs the product-id statement built from filtermap; it is never given
    // a statement from outside.
    void changeFilter(const QString &filter);
    // The search and filter matches of the current rows.
    void matchRows();
    // A product's row with its count at the level, the other level,
    // origactual and origexpected 0.
    void appendProductRow(int product_id, int quantity, bool expected);
    // (product, number of the EPCs) for the EPCs' live tags of live items of
    // live products.
    QList<QPair<int, int>> tagCounts(const QStringList &epcs, const char *caller) const;
    // True when the product has a live row.
    bool liveProduct(int product_id) const;
    void closingRecount();
    void loadEpcs(int quantity_id, Level *into);
    // What the stored sets hold as far as this table knows: taken at load,
    // brought up to date by each save.
    void keepStored();

    // What the last load or save left in the sets, which the next save
    // writes only the changes of.
    struct Stored
    {
        int actualSet = 0;
        int expectedSet = 0;
        QHash<int, QPair<int, int>> counts; // product -> (actual, expected)
        QSet<QString> actualEpcs;
        QSet<QString> expectedEpcs;
    };
    Stored m_stored;
    // Products whose current stock was typed since (their count is a set),
    // or all of them once the current level was cleared.
    QSet<int> m_typedactual;
    bool m_actualcleared = false;

    int m_products = 0;
    int m_area_id = 0;
    int m_location_id = 0; // where the area stands
    int m_actualquantity_id = 0;
    int m_expectedquantity_id = 0;
    int m_totalactual = 0;
    int m_totalexpected = 0;
    bool m_same = true;
    int m_totalmissing = 0;
    int m_totalfoundexpected = 0;
    int m_totalfoundnew = 0;
    int m_totalorigactual = 0;
    int m_totalorigexpected = 0;
    QByteArray m_sortRole = QByteArrayLiteral("expected");
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QVariantMap m_filtermap;
    QString m_search;
    bool m_showless = true;
    bool m_showsame = true;
    bool m_showmore = true;
    bool m_groupresults = false;
    bool m_unsavedchanges = false;

    QList<int> m_searchindexlist;
    QList<int> m_filterindexlist;
    Level m_actualepcs;
    Level m_expectedepcs;
};
