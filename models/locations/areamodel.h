/*
 * Exposes an area to QML as properties that announce their changes, with its location and its
 * product table as child models. Setting area_id is enough to fill the rest while autoload is on;
 * load() does the same on request. Edits gather in the members until save() writes them, and
 * unsavedchanges tells whether some are waiting. Saving returns nothing, so callers listen to
 * saveSuccessful and saveFailed.
 */
#pragma once
// One row of `areas`: a named part of a location with the stock sets of
// what was found in it and what its planogram expects.

#include "locationmodel.h"
#include "planogramquantitytablemodel.h"

#include <QDateTime>
#include <QQuickItem>
#include <QString>

// The products property is CONSTANT because the table object stays the same for the life of the
// model; a change of area replaces its contents, not the pointer.
class AreaModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int area_id READ area_id WRITE setArea_id NOTIFY area_idChanged)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(LocationModel *location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(bool sublocation READ sublocation WRITE setSublocation NOTIFY sublocationChanged)
    Q_PROPERTY(QDateTime created READ created WRITE setCreated NOTIFY createdChanged)
    Q_PROPERTY(QString createdby READ createdby WRITE setCreatedby NOTIFY createdbyChanged)
    Q_PROPERTY(QDateTime modified READ modified WRITE setModified NOTIFY modifiedChanged)
    Q_PROPERTY(QString modifiedby READ modifiedby WRITE setModifiedby NOTIFY modifiedbyChanged)
    Q_PROPERTY(bool same READ same WRITE setSame NOTIFY sameChanged)
    Q_PROPERTY(PlanogramQuantityTableModel *products READ products CONSTANT)
    Q_PROPERTY(bool autoload READ autoload WRITE setAutoload NOTIFY autoloadChanged)
    Q_PROPERTY(bool unsavedchanges READ unsavedchanges WRITE setUnsavedchanges NOTIFY unsavedchangesChanged)

public:
    explicit AreaModel(QQuickItem *parent = nullptr);
    ~AreaModel() override;

    int area_id() const { return m_area_id; }
    int location_id() const { return m_location_id; }
    LocationModel *location() const { return m_location; }
    QString title() const { return m_title; }
    QString description() const { return m_description; }
    bool sublocation() const { return m_sublocation; }
    QDateTime created() const { return m_created; }
    QString createdby() const { return m_createdby; }
    QDateTime modified() const { return m_modified; }
    QString modifiedby() const { return m_modifiedby; }
    bool same() const { return m_same; }
    // Owned by this model, so callers must not delete it or keep it longer than the model.
    PlanogramQuantityTableModel *products() const { return m_products; }
    bool autoload() const { return m_autoload; }
    bool unsavedchanges() const { return m_unsavedchanges; }

    // The stock sets of the loaded area; 0 until it has them.
    int actualquantity_id() const { return m_products->actualquantity_id(); }
    // Follows m_products without a change signal of its own, so it is a plain getter and not a
    // property that QML could bind to.
    int expectedquantity_id() const { return m_products->expectedquantity_id(); }

    // The stock sets an area keeps; 0 when there is no such area.
    static int getActualquantity_id(int area_id);
    // Static, so an id can be looked up without loading an area. It differs from the getter above,
    // which answers for the loaded one.
    static int getExpectedquantity_id(int area_id);

    Q_INVOKABLE int getNewId();

signals:
    void saveSuccessful();
    // Also used by trash(), as is saveSuccessful; a listener can't tell from the signal which of
    // the two calls it answers. The message is empty in no case raised by the model's own checks.
    void saveFailed(QString message);
    void area_idChanged(int area_id);
    void location_idChanged(int location_id);
    void locationChanged(LocationModel *location);
    void titleChanged(QString title);
    void createdChanged(QDateTime created);
    void createdbyChanged(QString createdby);
    void modifiedChanged(QDateTime modified);
    void modifiedbyChanged(QString modifiedby);
    void sameChanged(bool same);
    void autoloadChanged(bool autoload);
    void unsavedchangesChanged(bool unsavedchanges);
    void descriptionChanged(QString description);
    void sublocationChanged(bool sublocation);

public slots:
    void load(int area_id);
    void save();
    void trash();
    // Drops unsaved edits by loading the same id again.
    void refresh();
    void unsavedproducts();
    void setArea_id(int area_id);
    void setLocation_id(int location_id);
    void setLocation(LocationModel *location);
    void setTitle(const QString &title);
    void setCreated(const QDateTime &created);
    void setCreatedby(const QString &createdby);
    void setModified(const QDateTime &modified);
    void setModifiedby(const QString &modifiedby);
    void setSame(bool same);
    void setAutoload(bool autoload);
    void setUnsavedchanges(bool unsavedchanges);
    void setDescription(const QString &description);
    void setSublocation(bool sublocation);

private:
    // 0 means not stored yet; save() decides between insert and update by it.
    int m_area_id = 0;
    int m_location_id = 0;
    // The location model in use: at first the model's own, later perhaps one given to
    // setLocation(), which stays the property of its giver.
    LocationModel *m_location = nullptr;
    LocationModel *m_ownLocation = nullptr;
    QString m_title;
    QString m_description;
    bool m_sublocation = false;
    // Must be declared before m_modified: members are initialised in the order of declaration, and
    // the constructor copies m_modified from this one.
    QDateTime m_created;
    QString m_createdby;
    QDateTime m_modified;
    QString m_modifiedby;
    bool m_same = true;
    // On by default, so assigning area_id in QML reads the area at once.
    bool m_autoload = true;
    bool m_unsavedchanges = false;
    // Holds the quantities and the ids of both sets; save() has it write them together with the
    // area's row.
    PlanogramQuantityTableModel *m_products = nullptr;
};
