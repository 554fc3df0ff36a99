/*
 * Holds the rows in m_data by product id and shows them in the order given by m_indexlist. Edits
 * arrive through increase(), decrease() or setReason() and meet in changeRow(), which moves units
 * between a reason and "unknown" and sets unsavedchanges. A save copies the rows into a Snapshot
 * first, and runSave() then works from that copy, either inside the call or through m_save, and
 * hands its changes to the model back through a post function. When the snapshot has status 7, a
 * successful save also moves the check to 8.
 */
#pragma once
// The discrepancy report of one stock check: one row per product with
// discrepancy rows, its expected and confirmed counts, its difference
// ("total", confirmed minus expected) and how the difference is split over
// the seven reasons. Saving writes the reasons and, at the confirmation
// stage, applies the confirmed stock to the location or planogram area.

#include "models/stock/stockasyncsave.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

// A product is found in two ways: by its id in m_data and by its position in m_indexlist. The edit
// calls take the product id, not the row, so a sort or filter that moves rows between the display
// and the call cannot send an edit to the wrong product.
class StockDiscrepancyTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int stockinventory_id READ stockinventory_id WRITE setStockinventory_id NOTIFY stockinventory_idChanged)
    Q_PROPERTY(bool autoload READ autoload WRITE setAutoload NOTIFY autoloadChanged)
    Q_PROPERTY(QByteArray sortRole READ sortRole WRITE setSortRole NOTIFY sortRoleChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(int status_id READ status_id WRITE setStatus_id NOTIFY status_idChanged)
    Q_PROPERTY(bool showall READ showall WRITE setShowall NOTIFY showallChanged)
    Q_PROPERTY(qint64 totalvariance READ totalvariance WRITE setTotalvariance NOTIFY totalvarianceChanged)
    Q_PROPERTY(qint64 totalquantity READ totalquantity WRITE setTotalquantity NOTIFY totalquantityChanged)
    Q_PROPERTY(qint64 totalunknown READ totalunknown WRITE setTotalunknown NOTIFY totalunknownChanged)
    Q_PROPERTY(qint64 totaluntrackedsale READ totaluntrackedsale WRITE setTotaluntrackedsale NOTIFY totaluntrackedsaleChanged)
    Q_PROPERTY(qint64 totaluntrackedtransfer READ totaluntrackedtransfer WRITE setTotaluntrackedtransfer NOTIFY totaluntrackedtransferChanged)
    Q_PROPERTY(qint64 totaldefective READ totaldefective WRITE setTotaldefective NOTIFY totaldefectiveChanged)
    Q_PROPERTY(qint64 totalusedforparts READ totalusedforparts WRITE setTotalusedforparts NOTIFY totalusedforpartsChanged)
    Q_PROPERTY(qint64 totallackofturnover READ totallackofturnover WRITE setTotallackofturnover NOTIFY totallackofturnoverChanged)
    Q_PROPERTY(qint64 totalstolen READ totalstolen WRITE setTotalstolen NOTIFY totalstolenChanged)
    Q_PROPERTY(qint64 totalexpected READ totalexpected WRITE setTotalexpected NOTIFY totalexpectedChanged)
    Q_PROPERTY(qint64 totalconfirmed READ totalconfirmed WRITE setTotalconfirmed NOTIFY totalconfirmedChanged)
    Q_PROPERTY(qint64 totalmissing READ totalmissing WRITE setTotalmissing NOTIFY totalmissingChanged)
    Q_PROPERTY(qint64 totalfoundexpected READ totalfoundexpected WRITE setTotalfoundexpected NOTIFY totalfoundexpectedChanged)
    Q_PROPERTY(qint64 totalfoundnew READ totalfoundnew WRITE setTotalfoundnew NOTIFY totalfoundnewChanged)
    Q_PROPERTY(QVariantList roleList READ roleList CONSTANT)
    Q_PROPERTY(QVariantMap filtermap READ filtermap WRITE setFiltermap NOTIFY filtermapChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool showless READ showless WRITE setShowless NOTIFY showlessChanged)
    Q_PROPERTY(bool showmore READ showmore WRITE setShowmore NOTIFY showmoreChanged)
    Q_PROPERTY(bool hidecategorised READ hidecategorised WRITE setHidecategorised NOTIFY hidecategorisedChanged)
    Q_PROPERTY(QString processingmessage READ processingmessage WRITE setProcessingmessage NOTIFY processingmessageChanged)
    Q_PROPERTY(bool unsavedchanges READ unsavedchanges WRITE setUnsavedchanges NOTIFY unsavedchangesChanged)

public:
    explicit StockDiscrepancyTableModel(QObject *parent = nullptr);
    ~StockDiscrepancyTableModel() override;

    // The reasons: id (0, -1 .. -6) and row key, in table order.
    static const QList<QPair<int, QByteArray>> &reasons();
    // The id of a reason key; false when the key names no reason.
    static bool reasonId(const QString &key, int *id);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the unit from "unknown": with unknown at 5 and the reason at 0, one call leaves 4 and
    // 1. The product id comes as text and must name a loaded row, otherwise the call changes
    // nothing.
    Q_INVOKABLE void increase(QString reason, QString product_id);
    // Gives the unit back to "unknown" and does not stop at zero: with unknown at 5 and the reason
    // at 0, one call leaves 6 and -1.
    Q_INVOKABLE void decrease(QString reason, QString product_id);
    // Sets the reason to the amount and balances the difference against "unknown": from a reason
    // of 2 and an unknown of 3, an amount of 4 leaves unknown at 1.
    Q_INVOKABLE void setReason(QString reason, int amount, QString product_id);
    Q_INVOKABLE int getProduct_id(int row) const;

    int stockinventory_id() const { return m_stockinventory_id; }
    bool autoload() const { return m_autoload; }
    QByteArray sortRole() const { return m_sortRole; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    int status_id() const { return m_status_id; }
    bool showall() const { return m_showall; }
    qint64 totalvariance() const { return m_totalvariance; }
    qint64 totalquantity() const { return m_totalquantity; }
    qint64 totalunknown() const { return m_totalunknown; }
    qint64 totaluntrackedsale() const { return m_totaluntrackedsale; }
    qint64 totaluntrackedtransfer() const { return m_totaluntrackedtransfer; }
    qint64 totaldefective() const { return m_totaldefective; }
    qint64 totalusedforparts() const { return m_totalusedforparts; }
    qint64 totallackofturnover() const { return m_totallackofturnover; }
    qint64 totalstolen() const { return m_totalstolen; }
    qint64 totalexpected() const { return m_totalexpected; }
    qint64 totalconfirmed() const { return m_totalconfirmed; }
    qint64 totalmissing() const { return m_totalmissing; }
    qint64 totalfoundexpected() const { return m_totalfoundexpected; }
    qint64 totalfoundnew() const { return m_totalfoundnew; }
    QVariantList roleList() const { return m_roleList; }
    QVariantMap filtermap() const { return m_filtermap; }
    QString search() const { return m_search; }
    bool showless() const { return m_showless; }
    bool showmore() const { return m_showmore; }
    bool hidecategorised() const { return m_hidecategorised; }
    QString processingmessage() const { return m_processingmessage; }
    bool unsavedchanges() const { return m_unsavedchanges; }

signals:
    // Also emitted by trash(), so a handler that must tell a save from a deletion has to look
    // further, for instance at status_id, which is 0 after a loaded check was deleted.
    void saveSuccessful();
    // Also emitted when the user may not write discrepancies. In that case nothing was started and
    // unsavedchanges keeps its value, while a save that fails later sets it to true.
    void saveFailed(QString message);

    void stockinventory_idChanged(int stockinventory_id);
    void autoloadChanged(bool autoload);
    void sortRoleChanged(QByteArray sortRole);
    void sortOrderChanged(Qt::SortOrder sortOrder);
    void status_idChanged(int status_id);
    void showallChanged(bool showall);
    void totalvarianceChanged(qint64 totalvariance);
    void totalquantityChanged(qint64 totalquantity);
    void totalunknownChanged(qint64 totalunknown);
    void totaluntrackedsaleChanged(qint64 totaluntrackedsale);
    void totaluntrackedtransferChanged(qint64 totaluntrackedtransfer);
    void totaldefectiveChanged(qint64 totaldefective);
    void totalusedforpartsChanged(qint64 totalusedforparts);
    void totallackofturnoverChanged(qint64 totallackofturnover);
    void totalstolenChanged(qint64 totalstolen);
    void totalexpectedChanged(qint64 totalexpected);
    void totalconfirmedChanged(qint64 totalconfirmed);
    void totalmissingChanged(qint64 totalmissing);
    void totalfoundexpectedChanged(qint64 totalfoundexpected);
    void totalfoundnewChanged(qint64 totalfoundnew);
    void filtermapChanged(QVariantMap filtermap);
    void searchChanged(QString search);
    void showlessChanged(bool showless);
    void showmoreChanged(bool showmore);
    void hidecategorisedChanged(bool hidecategorised);
    void processingmessageChanged(QString processingmessage);
    void unsavedchangesChanged(bool unsavedchanges);

public slots:
    void load(int stockinventory_id);
    void refresh();
    // Does the whole save before returning, with the same steps as asyncSave().
    void save();
    // Copies the rows before the save is started, so edits made while it runs do not change what
    // is written.
    void asyncSave();
    void asyncSaveComplete();
    // Deletes the check itself, not just its reasons, and sets status_id to 0 when that succeeded.
    void trash();

    void setStockinventory_id(int stockinventory_id);
    void setAutoload(bool autoload);
    void setSortRole(QByteArray sortRole);
    void setSortOrder(Qt::SortOrder sortOrder);
    void setStatus_id(int status_id);
    void setShowall(bool showall);
    void setTotalvariance(qint64 totalvariance);
    void setTotalquantity(qint64 totalquantity);
    void setTotalunknown(qint64 totalunknown);
    void setTotaluntrackedsale(qint64 totaluntrackedsale);
    void setTotaluntrackedtransfer(qint64 totaluntrackedtransfer);
    void setTotaldefective(qint64 totaldefective);
    void setTotalusedforparts(qint64 totalusedforparts);
    void setTotallackofturnover(qint64 totallackofturnover);
    void setTotalstolen(qint64 totalstolen);
    void setTotalexpected(qint64 totalexpected);
    void setTotalconfirmed(qint64 totalconfirmed);
    void setTotalmissing(qint64 totalmissing);
    void setTotalfoundexpected(qint64 totalfoundexpected);
    void setTotalfoundnew(qint64 totalfoundnew);
    void setFiltermap(QVariantMap filtermap);
    void setSearch(QString search);
    void setShowless(bool showless);
    void setShowmore(bool showmore);
    void setHidecategorised(bool hidecategorised);
    void setProcessingmessage(QString processingmessage);
    void setUnsavedchanges(bool unsavedchanges);

private:
    // What a save reads, copied before it starts: product id to the
    // reason quantities (by reason id).
    struct Snapshot
    {
        // The check's id and stage are copied together with the rows, so a model that is pointed
        // at another check during a save cannot redirect the writes.
        int stockinventory_id = 0;
        int status_id = 0;
        // Holds the products of m_data whether or not they are visible at the moment, and for each
        // one an entry per reason, zeros included. The zeros are skipped when writing.
        QMap<int, QMap<int, int>> rows;
    };
    // Must be called where m_data is not being changed, which is why both save paths take it
    // before the work starts.
    Snapshot snapshot() const;
    // Reads no rows or check id from the model, only from the snapshot. Changes to properties and
    // signals go through post, and new steps must do the same, because this may run while the
    // model is in use.
    void runSave(const Snapshot &s, const StockAsyncSave::Post &post);
    // Runs a product-filter statement built here from `filtermap` and keeps
    // the loaded products it selects; not reachable from pages.
    void changeFilter(const QString &filter);
    // The total properties are kept as separate values, so they must be worked out again after a
    // row changes. changeRow() calls this unless it refreshes the whole list instead.
    void calcTotals();
    void resort();
    // Moves quantity between a reason and "unknown" on one row: `value`
    // units onto the reason, or the reason set to `value` when absolute.
    void changeRow(const QString &reason, const QString &product_id, int value, bool absolute);

    QHash<int, QByteArray> m_roles;
    // Keyed by product id, with each row's values under their role keys, such as "unknown". The
    // saved quantities come from here, so hiding a product in the view does not drop it from the
    // save.
    QMap<int, QVariantHash> m_data;
    // Product ids in display order: the position of an id is its row number. An id in m_data that
    // is absent here is loaded but not visible.
    QList<int> m_indexlist;
    QList<int> m_filterindexlist;
    QList<int> m_searchindexlist;
    QVariantList m_roleList;

    int m_stockinventory_id = 0;
    bool m_autoload = true;
    QByteArray m_sortRole = "total";
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    // The stage of the check. 7 makes the next save apply the confirmed stock, 8 is what that save
    // leaves behind, and 0 marks a deleted check.
    int m_status_id = 0;
    bool m_showall = true;
    qint64 m_totalvariance = 0;
    qint64 m_totalquantity = 0;
    qint64 m_totalunknown = 0;
    qint64 m_totaluntrackedsale = 0;
    qint64 m_totaluntrackedtransfer = 0;
    qint64 m_totaldefective = 0;
    qint64 m_totalusedforparts = 0;
    qint64 m_totallackofturnover = 0;
    qint64 m_totalstolen = 0;
    qint64 m_totalexpected = 0;
    qint64 m_totalconfirmed = 0;
    qint64 m_totalmissing = 0;
    qint64 m_totalfoundexpected = 0;
    qint64 m_totalfoundnew = 0;
    QVariantMap m_filtermap;
    QString m_search;
    bool m_showless = true;
    bool m_showmore = true;
    // When on, an edit that brings a product's "unknown" to zero refreshes the list, since that
    // product is then fully split over the other reasons.
    bool m_hidecategorised = false;
    QString m_processingmessage;
    // Set by an accepted edit and by a save that failed after it began, cleared once a save has
    // stored everything.
    bool m_unsavedchanges = false;

    // Last: destroyed first, it waits for a running save.
    StockAsyncSave m_save{this, "StockDiscrepancyTableModel"};
};
