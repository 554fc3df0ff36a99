#pragma once
// The table behind stock checks: one row per product with its four counts
// (expected, first scan, verification scan, confirmed) of one stock check,
// the values derived from them, the totals and the stage. Counting (tags and
// typed quantities), the filtered view, loading and the staged save on a
// worker thread live here; StockInventoryTableModel and WarehouseModeModel
// differ only in their columns, stock-set labels and a few save steps.

#include "models/stock/stockasyncsave.h"
#include "models/stock/stockinventorysql.h"
#include "sync/checkfollow.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QTimer>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <functional>

class QSqlQuery;

class StockCheckTable : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int stockinventory_id READ stockinventory_id WRITE setStockinventory_id NOTIFY stockinventory_idChanged)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(int area_id READ area_id WRITE setArea_id NOTIFY area_idChanged)
    Q_PROPERTY(int expectedquantity_id READ expectedquantity_id WRITE setExpectedquantity_id NOTIFY expectedquantity_idChanged)
    Q_PROPERTY(int scan1quantity_id READ scan1quantity_id WRITE setScan1quantity_id NOTIFY scan1quantity_idChanged)
    Q_PROPERTY(int scan2quantity_id READ scan2quantity_id WRITE setScan2quantity_id NOTIFY scan2quantity_idChanged)
    Q_PROPERTY(int confirmedquantity_id READ confirmedquantity_id WRITE setConfirmedquantity_id NOTIFY confirmedquantity_idChanged)
    Q_PROPERTY(QDateTime created READ created WRITE setCreated NOTIFY createdChanged)
    Q_PROPERTY(QString createdby READ createdby WRITE setCreatedby NOTIFY createdbyChanged)
    Q_PROPERTY(QDateTime modified READ modified WRITE setModified NOTIFY modifiedChanged)
    Q_PROPERTY(QString modifiedby READ modifiedby WRITE setModifiedby NOTIFY modifiedbyChanged)
    Q_PROPERTY(int status_id READ status_id WRITE setStatus_id NOTIFY status_idChanged)
    Q_PROPERTY(bool returntoform READ returntoform WRITE setReturntoform NOTIFY returntoformChanged)
    Q_PROPERTY(int products READ products WRITE setProducts NOTIFY productsChanged)
    Q_PROPERTY(int totalquantity READ totalquantity WRITE setTotalquantity NOTIFY totalquantityChanged)
    Q_PROPERTY(int totalexpected READ totalexpected WRITE setTotalexpected NOTIFY totalexpectedChanged)
    Q_PROPERTY(int totalscan1 READ totalscan1 WRITE setTotalscan1 NOTIFY totalscan1Changed)
    Q_PROPERTY(int totalscan2 READ totalscan2 WRITE setTotalscan2 NOTIFY totalscan2Changed)
    Q_PROPERTY(int totalconfirmed READ totalconfirmed WRITE setTotalconfirmed NOTIFY totalconfirmedChanged)
    Q_PROPERTY(int totalmissing READ totalmissing WRITE setTotalmissing NOTIFY totalmissingChanged)
    Q_PROPERTY(int totalfoundexpected READ totalfoundexpected WRITE setTotalfoundexpected NOTIFY totalfoundexpectedChanged)
    Q_PROPERTY(int totalfoundnew READ totalfoundnew WRITE setTotalfoundnew NOTIFY totalfoundnewChanged)
    Q_PROPERTY(bool skipverify READ skipverify WRITE setSkipverify NOTIFY skipverifyChanged)
    Q_PROPERTY(bool unsavedchanges READ unsavedchanges WRITE setUnsavedchanges NOTIFY unsavedchangesChanged)
    Q_PROPERTY(QByteArray sortRole READ sortRole WRITE setSortRole NOTIFY sortRoleChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QVariantMap filtermap READ filtermap WRITE setFiltermap NOTIFY filtermapChanged)
    Q_PROPERTY(QVariantList roleList READ roleList CONSTANT)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool showless READ showless WRITE setShowless NOTIFY showlessChanged)
    Q_PROPERTY(bool showsame READ showsame WRITE setShowsame NOTIFY showsameChanged)
    Q_PROPERTY(bool showmore READ showmore WRITE setShowmore NOTIFY showmoreChanged)
    Q_PROPERTY(bool groupresults READ groupresults WRITE setGroupresults NOTIFY groupresultsChanged)
    Q_PROPERTY(QString stagename READ stagename WRITE setStagename NOTIFY stagenameChanged)
    Q_PROPERTY(QString processingmessage READ processingmessage WRITE setProcessingmessage NOTIFY processingmessageChanged)
    // Set by the scan pages: a check loaded at its closed first scan (stage
    // 3) moves on to the verification scan, as its save would, once the page
    // has the server's stage of it (verificationStageWanted).
    Q_PROPERTY(bool startsverification READ startsverification WRITE setStartsverification NOTIFY startsverificationChanged)

public:
    // What differs between the two tables.
    struct Flavour
    {
        const char *className = "";
        QStringList ownerLabels;          // expected, scan 1, scan 2, confirmed
        bool rowColours = true;           // accuracy, row colours and their notifications
        bool origOnNewRows = false;       // rows added by counting carry zero "orig" values
        bool loadWithoutId = false;       // load runs its queries for id 0 too
        bool verboseLoad = true;          // "loading product: " and "loaded tags: " lines
        bool areaStartsFromActual = false; // an area check starts from the area's actual set
        bool mergeAreaScans = false;      // stage 5 of an area merges the scans itself
        bool warehouseSave = false;       // save steps and messages of the warehouse count
    };

    ~StockCheckTable() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int stockinventory_id() const { return m_stockinventory_id; }
    int location_id() const { return m_location_id; }
    int area_id() const { return m_area_id; }
    int expectedquantity_id() const { return m_expectedquantity_id; }
    int scan1quantity_id() const { return m_scan1quantity_id; }
    int scan2quantity_id() const { return m_scan2quantity_id; }
    int confirmedquantity_id() const { return m_confirmedquantity_id; }
    QDateTime created() const { return m_created; }
    QString createdby() const { return m_createdby; }
    QDateTime modified() const { return m_modified; }
    QString modifiedby() const { return m_modifiedby; }
    int status_id() const { return m_status_id; }
    bool returntoform() const { return m_returntoform; }
    int products() const { return m_products; }
    int totalquantity() const { return m_totalquantity; }
    int totalexpected() const { return m_totalexpected; }
    int totalscan1() const { return m_totalscan1; }
    int totalscan2() const { return m_totalscan2; }
    int totalconfirmed() const { return m_totalconfirmed; }
    int totalmissing() const { return m_totalmissing; }
    int totalfoundexpected() const { return m_totalfoundexpected; }
    int totalfoundnew() const { return m_totalfoundnew; }
    bool skipverify() const { return m_skipverify; }
    bool unsavedchanges() const { return m_unsavedchanges; }
    QByteArray sortRole() const { return m_sortRole; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    QVariantMap filtermap() const { return m_filtermap; }
    QVariantList roleList() const { return m_roleList; }
    QString search() const { return m_search; }
    bool showless() const { return m_showless; }
    bool showsame() const { return m_showsame; }
    bool showmore() const { return m_showmore; }
    bool groupresults() const { return m_groupresults; }
    QString stagename() const { return m_stagename; }
    QString processingmessage() const { return m_processingmessage; }
    bool startsverification() const { return m_startsverification; }

    // The stock check's id: its own once it has one, else the one found
    // for its location and creation time.
    Q_INVOKABLE int getNewId();
    // Counts up to `limit` random live tags of the database as if read.
    Q_INVOKABLE void debugAddTags(int limit = 1);

    // Stage name of a stage number.
    static QString stageName(int status);
    // The notice of a check at `status` that no verification scan starts
    // for (deleted, or past its scans); empty for one that may.
    static QString refusalOfStage(int status, int stockinventory_id);
    // The same of check `stockinventory_id` as the database holds it now.
    static QString verificationRefusalOf(int stockinventory_id);

    // After verificationStageWanted, once the page's download of the check
    // has ended (or failed: the stage the device has then is the last it
    // had from the server): the check as it now is in the database moves on
    // from stage 3 to 4, or is shown at the stage another device moved it to.
    Q_INVOKABLE void startVerification();
    // What the user is told when no verification scan of the check can
    // start: deleted, or taken past its scans, as the database holds it
    // now; empty when one can.
    Q_INVOKABLE QString verificationRefusal() const;

signals:
    void saveSuccessful();
    void saveFailed();
    void foundquantitiesChanged();
    void saveProgress(int current, int total);
    // A check loaded at stage 3 with startsverification: another device may
    // have moved it on since, so the page downloads it before it moves on
    // (startVerification).
    void verificationStageWanted();
    // The check loaded at stage 3 was moved on to stage 4 (stored, ready to
    // be sent as a save in stage 3 is), or could not be.
    void verificationStarted();
    // reason: what the user is told, empty where the start itself failed.
    void verificationFailed(const QString &reason);

    void stockinventory_idChanged(int stockinventory_id);
    void location_idChanged(int location_id);
    void area_idChanged(int area_id);
    void expectedquantity_idChanged(int expectedquantity_id);
    void scan1quantity_idChanged(int scan1quantity_id);
    void scan2quantity_idChanged(int scan2quantity_id);
    void confirmedquantity_idChanged(int confirmedquantity_id);
    void createdChanged(QDateTime created);
    void createdbyChanged(QString createdby);
    void modifiedChanged(QDateTime modified);
    void modifiedbyChanged(QString modifiedby);
    void status_idChanged(int status_id);
    void returntoformChanged(bool returntoform);
    void productsChanged(int products);
    void totalquantityChanged(int totalquantity);
    void totalexpectedChanged(int totalexpected);
    void totalscan1Changed(int totalscan1);
    void totalscan2Changed(int totalscan2);
    void totalconfirmedChanged(int totalconfirmed);
    void totalmissingChanged(int totalmissing);
    void totalfoundexpectedChanged(int totalfoundexpected);
    void totalfoundnewChanged(int totalfoundnew);
    void skipverifyChanged(bool skipverify);
    void unsavedchangesChanged(bool unsavedchanges);
    void sortRoleChanged(QByteArray sortRole);
    void sortOrderChanged(Qt::SortOrder sortOrder);
    void filtermapChanged(QVariantMap filtermap);
    void searchChanged(QString search);
    void showlessChanged(bool showless);
    void showsameChanged(bool showsame);
    void showmoreChanged(bool showmore);
    void groupresultsChanged(bool groupresults);
    void stagenameChanged(QString stagename);
    void processingmessageChanged(QString processingmessage);
    void startsverificationChanged(bool startsverification);

public slots:
    // Loading and saving.
    void load(int stockinventory_id);
    void save();
    void asyncSave();
    void asyncSaveComplete();
    void trash();

    // Tag scanning.
    void addTags(QStringList epcs);
    void removeTags(QStringList epcs);
    void clearScan();
    void clearQuantities();

    // Manual counting.
    void increaseQuantity(int product_id);
    void decreaseQuantity(int product_id);
    void setQuantity(int product_id, int quantity);

    // Totals, the visible rows and the merge of two scan sets.
    void updateTotals();
    void refresh();
    void setSearch(QString search);
    void mergeScansToConfirmed(int confirm_id, int scan1_id, int scan2_id);

    void setStockinventory_id(int stockinventory_id);
    void setLocation_id(int location_id);
    void setArea_id(int area_id);
    void setExpectedquantity_id(int expectedquantity_id);
    void setScan1quantity_id(int scan1quantity_id);
    void setScan2quantity_id(int scan2quantity_id);
    void setConfirmedquantity_id(int confirmedquantity_id);
    void setCreated(QDateTime created);
    void setCreatedby(QString createdby);
    void setModified(QDateTime modified);
    void setModifiedby(QString modifiedby);
    void setStatus_id(int status_id);
    void setReturntoform(bool returntoform);
    void setProducts(int products);
    void setTotalquantity(int totalquantity);
    void setTotalexpected(int totalexpected);
    void setTotalscan1(int totalscan1);
    void setTotalscan2(int totalscan2);
    void setTotalconfirmed(int totalconfirmed);
    void setTotalmissing(int totalmissing);
    void setTotalfoundexpected(int totalfoundexpected);
    void setTotalfoundnew(int totalfoundnew);
    void setSkipverify(bool skipverify);
    void setUnsavedchanges(bool unsavedchanges);
    void setSortRole(QByteArray sortRole);
    void setSortOrder(Qt::SortOrder sortOrder);
    void setFiltermap(QVariantMap filtermap);
    void setShowless(bool showless);
    void setShowsame(bool showsame);
    void setShowmore(bool showmore);
    void setGroupresults(bool groupresults);
    void setStagename(QString stagename);
    void setProcessingmessage(QString processingmessage);
    void setStartsverification(bool startsverification);

protected:
    using Row = QVariantHash;

    explicit StockCheckTable(const Flavour &flavour, QObject *parent);

    // Role table, column list, select columns and joins, filled by the
    // subclass's constructor.
    void addRole(const QByteArray &name);
    void addColumn(const QString &field, const QString &title);

    // The statement load reads the rows with: one per product with a
    // non-zero total in any of the four sets (:set1..:set4 and the set ids
    // by name), in product order.
    QString loadStatement() const;

    // Whether the save rebuilds the confirmed set on the device.
    virtual bool localProcessingOn() const { return false; }

    // The product's row store, the visible rows and the row of a product.
    QMap<int, Row> m_data;
    QList<int> m_indexlist;
    QHash<int, QByteArray> m_roles;
    QVariantList m_roleList;
    QStringList m_selectfields;
    QStringList m_joins;

    Flavour m_flavour;

private:
    // What a save reads, taken on the interface thread before it starts:
    // the check's row and the counts.
    struct SaveInput : StockInventorySql::Row
    {
        bool skipverify = false;
        bool localprocessing = false;
        QMap<int, StockCheckTable::Row> rows; // the table's rows, by product id
        QStringList epcs;
        quint64 serial = 0;
        bool async = false;
    };
    // Runs fn on the model's thread: queued from the worker, at once for a
    // direct save.
    using Post = StockAsyncSave::Post;

    SaveInput snapshot() const;
    void runSave(const SaveInput &in, const Post &post) const;
    void applySaved(const SaveInput &out, bool ok, quint64 serial);
    // Stage 3 to 4 in the check's row, as a save in stage 3 writes it; the
    // first scan's sets stay as they are. True when stored.
    bool storeVerificationStart();

    // Product-filter statement run from filtermap only.
    void changeFilter(const QString &filter);

    // Where newRow finds its values in a result: the row's keys with the
    // result column of each (-1: a count or a column the result lacks).
    struct RowColumns
    {
        QStringList keys;
        QVector<int> columns;
    };
    RowColumns rowColumns(const QSqlQuery &q) const;
    // A row's share of the totals.
    struct Tally
    {
        int expected = 0, scan1 = 0, scan2 = 0, confirmed = 0, missing = 0, foundExpected = 0, foundNew = 0;
        void add(const Tally &t, int sign = 1);
    };
    // The row's share, compared on the counted column (none: nothing found).
    static Tally shareOf(const Row &row, const QString &counted);
    // Writes the row's values derived from its counts; its share. recoloured
    // tells whether its colour changed.
    Tally deriveRow(Row &row, const QString &counted, bool *recoloured) const;
    // The column the totals compare with the expected count.
    QString totalsColumn() const;
    void publishTotals();
    Row newRow(const QSqlQuery &q, const RowColumns &columns, int count) const;
    void appendRow(int product_id, const Row &row);
    void notifyRow(int product_id);
    // dataChanged for the shown rows of these products: the row of each of
    // a few, every shown row for many.
    void notifyRows(const QList<int> &product_ids);
    // Counts up to `limit` EPCs new to this scan from the queue, the oldest
    // first and never two batches at once.
    void countQueued(int limit);
    // A counting turn of the event loop: a slice sized so that it takes
    // about kTurnMs.
    void countTurn();
    // Counts what is still queued, now: before anything that reads or
    // changes the counts.
    void countAllQueued();
    void dropQueued();
    void addProductRow(int product_id, int count);
    int countColumnValue(const Row &row) const;
    void markChanged();


    int m_stockinventory_id = 0;
    int m_location_id = 0;
    int m_area_id = 0;
    int m_expectedquantity_id = 0;
    int m_scan1quantity_id = 0;
    int m_scan2quantity_id = 0;
    int m_confirmedquantity_id = 0;
    QDateTime m_created;
    QString m_createdby;
    QDateTime m_modified;
    QString m_modifiedby;
    int m_status_id = 0;
    bool m_returntoform = false;
    int m_products = 0;
    int m_totalquantity = 0;
    int m_totalexpected = 0;
    int m_totalscan1 = 0;
    int m_totalscan2 = 0;
    int m_totalconfirmed = 0;
    int m_totalmissing = 0;
    int m_totalfoundexpected = 0;
    int m_totalfoundnew = 0;
    bool m_skipverify = false;
    bool m_unsavedchanges = false;
    QByteArray m_sortRole = QByteArrayLiteral("created");
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QVariantMap m_filtermap;
    QString m_search;
    bool m_showless = true;
    bool m_showsame = true;
    bool m_showmore = true;
    bool m_groupresults = false;
    QString m_stagename;
    QString m_processingmessage;
    bool m_startsverification = false;
    // The check whose stage the page asked for (verificationStageWanted):
    // the page's download may move it to another key.
    CheckFollow m_stageFollow;
    bool m_following = false;

    QStringList m_addedepcs;
    QSet<QString> m_addedset;
    // Batches read but not counted yet, as they came: a large batch is
    // checked and counted a slice per turn of the event loop so the
    // interface keeps drawing.
    static constexpr int kEpcsPerTurn = 1000;
    static constexpr int kTurnMs = 12;
    int m_sliceSize = kEpcsPerTurn; // of a counting turn, by what the last one took
    QList<QStringList> m_queued;
    int m_queuedAt = 0; // the first EPC of m_queued.first() not looked at yet
    QTimer m_countTimer;
    // The totals of every row, kept up to date by counting a row at a time;
    // taken again by updateTotals when m_sumsStatus is not the stage.
    Tally m_sums;
    int m_sumsStatus = -1;
    QList<int> m_filterindexlist;
    QList<int> m_searchindexlist;
    // Bumped by every change of the rows; a save clears unsavedchanges only
    // when nothing changed after its snapshot.
    quint64 m_changeSerial = 0;

    // Last: destroyed first, it waits for a running save.
    StockAsyncSave m_save{this, m_flavour.className};
};
