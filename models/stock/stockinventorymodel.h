/*
 * Presents one stock check to QML as properties that can be bound, edited and saved. Setting
 * stockinventory_id loads the check, which fills the other fields and the figures. The remaining
 * writable properties change the object alone; the save slots then store the ids and the status.
 * The outcome comes back through saveSuccessful() or saveFailed(), since the slots return nothing.
 * A background save works on a copied Row, and its results are posted back to the object.
 */
#pragma once
// The record of one stock check: its `stockinventory` row and the summary
// figures of its stock sets, computed when it loads. A page may take it as
// its root item; it draws nothing.

#include "models/stock/stockasyncsave.h"
#include "models/stock/stockinventorysql.h"

#include <QDateTime>
#include <QQuickItem>
#include <QString>
#include <QStringList>

// The properties fall into three groups: fields of the row, figures derived by load(), and
// returntoform, which is neither stored nor derived. The created and modified properties have no
// setter, as they come from the row.
class StockInventoryModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int stockinventory_id READ stockinventory_id WRITE setStockinventory_id NOTIFY stockinventory_idChanged)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(int area_id READ area_id WRITE setArea_id NOTIFY area_idChanged)
    Q_PROPERTY(int expectedquantity_id READ expectedquantity_id WRITE setExpectedquantity_id NOTIFY expectedquantity_idChanged)
    Q_PROPERTY(int scan1quantity_id READ scan1quantity_id WRITE setScan1quantity_id NOTIFY scan1quantity_idChanged)
    Q_PROPERTY(int scan2quantity_id READ scan2quantity_id WRITE setScan2quantity_id NOTIFY scan2quantity_idChanged)
    Q_PROPERTY(int confirmedquantity_id READ confirmedquantity_id WRITE setConfirmedquantity_id NOTIFY confirmedquantity_idChanged)
    Q_PROPERTY(QDateTime created READ created NOTIFY createdChanged)
    Q_PROPERTY(QString createdby READ createdby NOTIFY createdbyChanged)
    Q_PROPERTY(QDateTime modified READ modified NOTIFY modifiedChanged)
    Q_PROPERTY(QString modifiedby READ modifiedby NOTIFY modifiedbyChanged)
    Q_PROPERTY(int status_id READ status_id WRITE setStatus_id NOTIFY status_idChanged)
    Q_PROPERTY(bool islatest READ islatest WRITE setIslatest NOTIFY islatestChanged)
    Q_PROPERTY(int totalexpected READ totalexpected WRITE setTotalexpected NOTIFY totalexpectedChanged)
    Q_PROPERTY(int totalscan1 READ totalscan1 WRITE setTotalscan1 NOTIFY totalscan1Changed)
    Q_PROPERTY(int totalscan2 READ totalscan2 WRITE setTotalscan2 NOTIFY totalscan2Changed)
    Q_PROPERTY(int totalconfirmed READ totalconfirmed WRITE setTotalconfirmed NOTIFY totalconfirmedChanged)
    Q_PROPERTY(int totalfoundexpected READ totalfoundexpected WRITE setTotalfoundexpected NOTIFY totalfoundexpectedChanged)
    Q_PROPERTY(int totalfoundnew READ totalfoundnew WRITE setTotalfoundnew NOTIFY totalfoundnewChanged)
    Q_PROPERTY(int totalmissing READ totalmissing WRITE setTotalmissing NOTIFY totalmissingChanged)
    Q_PROPERTY(int totalunknown READ totalunknown WRITE setTotalunknown NOTIFY totalunknownChanged)
    Q_PROPERTY(int totaltagsscan1 READ totaltagsscan1 WRITE setTotaltagsscan1 NOTIFY totaltagsscan1Changed)
    Q_PROPERTY(int totaltagsscan2 READ totaltagsscan2 WRITE setTotaltagsscan2 NOTIFY totaltagsscan2Changed)
    Q_PROPERTY(int totaltagsconfirmed READ totaltagsconfirmed WRITE setTotaltagsconfirmed NOTIFY totaltagsconfirmedChanged)
    Q_PROPERTY(bool returntoform READ returntoform WRITE setReturntoform NOTIFY returntoformChanged)

public:
    explicit StockInventoryModel(QQuickItem *parent = nullptr);
    // Blocks until a running background save has ended, so destroying the object during a save can
    // take as long as that write.
    ~StockInventoryModel() override;

    // One `stockinventory` row as the record reads it.
    using Row = StockInventorySql::Row;
    // Whether the check is the newest non-deleted one of its location and area.
    static bool isLatest(int stockinventory_id, int location_id, int area_id);
    // The label of a status value.
    static QString labelOf(int status);

    // 0 means the check has no row yet. A successful save puts the id of the written row here.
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
    bool islatest() const { return m_islatest; }
    // This and the other totals describe the stock sets as they were at the last load().
    int totalexpected() const { return m_totalexpected; }
    int totalscan1() const { return m_totalscan1; }
    int totalscan2() const { return m_totalscan2; }
    int totalconfirmed() const { return m_totalconfirmed; }
    // Units both expected and confirmed, counted per product up to the expected number: expected 5
    // and confirmed 8 add 5 here and 3 to totalfoundnew.
    int totalfoundexpected() const { return m_totalfoundexpected; }
    int totalfoundnew() const { return m_totalfoundnew; }
    // Expected units that were not confirmed. Surplus of one product does not make up for a
    // shortage of another.
    int totalmissing() const { return m_totalmissing; }
    // The part of totalmissing that no named reason explains; it shrinks as reasons are saved and
    // the check is loaded again.
    int totalunknown() const { return m_totalunknown; }
    int totaltagsscan1() const { return m_totaltagsscan1; }
    int totaltagsscan2() const { return m_totaltagsscan2; }
    int totaltagsconfirmed() const { return m_totaltagsconfirmed; }
    bool returntoform() const { return m_returntoform; }

    Q_INVOKABLE QString statuslabel() const;
    // Why no verification scan of the check starts, as this device holds it
    // (taken past its scans or deleted on another device); empty when one may.
    Q_INVOKABLE QString verificationRefusal() const;
    Q_INVOKABLE void processTagepcs(QStringList t);

signals:
    // Shared by save(), asyncSave() and trash(), so a handler cannot tell from the signal alone
    // which of them has finished.
    void saveSuccessful();
    void saveFailed();

    // Sent by load() and by a successful save, even when the id is the same as before.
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
    void islatestChanged(bool islatest);
    void totalexpectedChanged(int totalexpected);
    void totalscan1Changed(int totalscan1);
    void totalscan2Changed(int totalscan2);
    void totalconfirmedChanged(int totalconfirmed);
    void totalfoundexpectedChanged(int totalfoundexpected);
    void totalfoundnewChanged(int totalfoundnew);
    void totalmissingChanged(int totalmissing);
    void totalunknownChanged(int totalunknown);
    void totaltagsscan1Changed(int totaltagsscan1);
    void totaltagsscan2Changed(int totaltagsscan2);
    void totaltagsconfirmedChanged(int totaltagsconfirmed);
    void returntoformChanged(bool returntoform);

public slots:
    // Replaces unsaved edits with the stored row and clears returntoform.
    void load(int stockinventory_id);
    void save();
    // Acts on the stored row at once and needs no save() afterwards.
    void trash();
    // Returns once the save has been handed over. The new status and id are in place only when
    // saveSuccessful() arrives.
    void asyncSave();
    // The finish handler of m_save, connected in the constructor.
    void asyncSaveComplete();

    // Loads the check, unlike the setters below, which change one value of this object.
    void setStockinventory_id(int stockinventory_id);
    void setLocation_id(int location_id);
    void setArea_id(int area_id);
    void setExpectedquantity_id(int expectedquantity_id);
    void setScan1quantity_id(int scan1quantity_id);
    void setScan2quantity_id(int scan2quantity_id);
    void setConfirmedquantity_id(int confirmedquantity_id);
    // Takes the value as given. The steps from 5 to 6 and from 7 to 8 happen during a save, not
    // here.
    void setStatus_id(int status_id);
    // Also called by load() and by a successful save, so a value set from outside lasts only until
    // then.
    void setIslatest(bool islatest);
    // The setters of the totals serve load(), which overwrites whatever a page has put there.
    void setTotalexpected(int totalexpected);
    void setTotalscan1(int totalscan1);
    void setTotalscan2(int totalscan2);
    void setTotalconfirmed(int totalconfirmed);
    void setTotalfoundexpected(int totalfoundexpected);
    void setTotalfoundnew(int totalfoundnew);
    void setTotalmissing(int totalmissing);
    void setTotalunknown(int totalunknown);
    void setTotaltagsscan1(int totaltagsscan1);
    void setTotaltagsscan2(int totaltagsscan2);
    void setTotaltagsconfirmed(int totaltagsconfirmed);
    void setReturntoform(bool returntoform);

private:
    // What a save reads, copied before it starts.
    Row snapshot() const;
    // The save on the calling thread's connection; `post` hands each change
    // of the record to the record's own thread.
    void runSave(const Row &s, const StockAsyncSave::Post &post);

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
    // A new record starts at 1, "Not Started", so it can be saved without setting a status.
    // Loading an id that has no row gives 0 instead, which reads "Unknown".
    int m_status_id = 1;
    // Stays false until a load or save has compared the check with the others of its location and
    // area.
    bool m_islatest = false;
    int m_totalexpected = 0;
    int m_totalscan1 = 0;
    int m_totalscan2 = 0;
    int m_totalconfirmed = 0;
    int m_totalfoundexpected = 0;
    int m_totalfoundnew = 0;
    int m_totalmissing = 0;
    int m_totalunknown = 0;
    // The tag totals are looked up per stock set, apart from the unit totals above. There is none
    // for the expected set.
    int m_totaltagsscan1 = 0;
    int m_totaltagsscan2 = 0;
    int m_totaltagsconfirmed = 0;
    // Belongs to the page, not to the row: snapshot() leaves it out.
    bool m_returntoform = false;

    // Last: destroyed first, it waits for a running save.
    StockAsyncSave m_save{this, "StockInventoryModel"};
};
