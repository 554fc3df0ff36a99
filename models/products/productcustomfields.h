/*
 * Lets forms and lists read and edit custom fields through four Qt types that refer to each other
 * by id, not by pointer. The two record types load one row by its id, take changes through
 * property setters and report a save by signal. The values model is tied to one field by
 * productfield_id. The product table is loaded for one product id, changed row by row through its
 * update slots and written back by save(), which returns its outcome instead of signalling it.
 */
#pragma once
// Custom product fields, their values, and one product's values of them.

#include <QAbstractTableModel>
#include <QObject>
#include <QQuickItem>
#include "app/core/sqlquerymodel.h"
#include <QVariantMap>

// The record of one custom field.
class ProductCustomFieldModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int productfield_id READ productfield_id WRITE setProductfield_id NOTIFY productfield_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(bool autoload READ autoload WRITE setAutoload NOTIFY autoloadChanged)
public:
    explicit ProductCustomFieldModel(QQuickItem *parent = nullptr);

    int productfield_id() const { return m_productfield_id; }
    QString title() const { return m_title; }
    QString type() const { return m_type; }
    bool autoload() const { return m_autoload; }

signals:
    // save() returns nothing, so its outcome reaches the caller through this signal or saveFailed;
    // connect both before calling it.
    void saveSuccessful();
    void saveFailed(QString message);
    void productfield_idChanged(int productfield_id);
    void titleChanged(QString title);
    void typeChanged(QString type);
    void autoloadChanged(bool autoload);

public slots:
    void load(int productfield_id);
    void save();
    void setProductfield_id(int productfield_id);
    void setTitle(const QString &title);
    void setType(const QString &type);
    void setAutoload(bool autoload);

private:
    // 0 until a record is loaded or an id is set.
    int m_productfield_id = 0;
    QString m_title;
    // The values model starts with the same type in m_fieldtype, so a new field and its list of
    // values agree before either is set.
    QString m_type = QStringLiteral("text");
    // A new field starts with autoload on, whereas a new value in ProductCustomFieldValueModel
    // starts with it off.
    bool m_autoload = true;
};

// The values of one custom field.
class ProductCustomFieldValuesModel : public SqlListModel
{
    Q_OBJECT
    Q_PROPERTY(int productfield_id READ productfield_id WRITE setProductfield_id NOTIFY productfield_idChanged)
    Q_PROPERTY(QString fieldtype READ fieldtype WRITE setFieldtype NOTIFY fieldtypeChanged)
public:
    explicit ProductCustomFieldValuesModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int productfield_id() const { return m_productfield_id; }
    QString fieldtype() const { return m_fieldtype; }
    // A plain getter, neither a property nor invokable, so it can be called from C++ but not from
    // QML.
    QString queryText() const { return m_queryText; }

    // A method rather than a property, and this class declares no change signal for it, so a QML
    // binding that calls it is not told when rows come or go.
    Q_INVOKABLE int count() const { return rowCount(); }
    Q_INVOKABLE QVariantMap get(int index) const;
    Q_INVOKABLE int getNewId();

signals:
    void productfield_idChanged(int productfield_id);
    void fieldtypeChanged(QString fieldtype);

public slots:
    void search(const QString &searchstring);
    void reset();
    void refresh();
    void setProductfield_id(int productfield_id);
    void setFieldtype(const QString &fieldtype);

private:
    void run();

    int m_productfield_id = 0;
    QString m_fieldtype = QStringLiteral("text");
    QString m_queryText;
    QString m_bound;
};

// The record of one custom field value.
class ProductCustomFieldValueModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int productfieldvalue_id READ productfieldvalue_id WRITE setProductfieldvalue_id NOTIFY productfieldvalue_idChanged)
    Q_PROPERTY(int productfield_id READ productfield_id WRITE setProductfield_id NOTIFY productfield_idChanged)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(bool autoload READ autoload WRITE setAutoload NOTIFY autoloadChanged)
public:
    explicit ProductCustomFieldValueModel(QObject *parent = nullptr);

    int productfieldvalue_id() const { return m_productfieldvalue_id; }
    int productfield_id() const { return m_productfield_id; }
    QString value() const { return m_value; }
    QString icon() const { return m_icon; }
    bool autoload() const { return m_autoload; }

signals:
    void saveSuccessful();
    void saveFailed(QString message);
    // The counts are 64 bits wide because an upload above 2147483647 bytes would not fit an int.
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void productfieldvalue_idChanged(int productfieldvalue_id);
    void productfield_idChanged(int productfield_id);
    void valueChanged(QString value);
    void iconChanged(QString icon);
    void autoloadChanged(bool autoload);

public slots:
    void load(int productfieldvalue_id);
    void save();
    void uploadContent();
    void setProductfieldvalue_id(int productfieldvalue_id);
    void setValue(const QString &value);
    void setIcon(const QString &icon);
    void setAutoload(bool autoload);
    void setProductfield_id(int productfield_id);

private:
    QString uploadFile(const QString &filepath);
    QString storableIcon();

    int m_productfieldvalue_id = 0;
    int m_productfield_id = 0;
    QString m_value;
    QString m_icon;
    bool m_autoload = false;
    // The icon as stored and as shown after the last load.
    QString m_storedIcon;
    QString m_loadedIcon;
};

// One product's value of every custom field, as links to values.
class ProductCustomFieldsModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
public:
    explicit ProductCustomFieldsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int product_id() const { return m_product_id; }
    // Returns the stored number behind the count property, not the size of m_rows. Code that adds
    // or removes rows has to bring this number up to date as well.
    int count() const { return m_count; }

    Q_INVOKABLE QVariantMap get(int row) const;
    // Takes a field id, while get() takes a row number. Both are plain ints, so the compiler does
    // not notice when one is passed for the other.
    Q_INVOKABLE QVariantMap getField(int productfield_id) const;

signals:
    void countChanged(int count);
    void product_idChanged(int product_id);

public slots:
    void load(int product_id);
    // Writes the product's links; false when a statement failed.
    bool save();
    // Loads again for the product held now; before a product is set that id is 0.
    void refresh() { load(m_product_id); }
    // Lists the fields whose title contains the text; an empty text lists
    // every field.
    void search(const QString &text);
    void updateValue(int row, const QString &value);
    // The id is passed as text because m_rows stores text for every column.
    void updateProductfieldvalue_id(int row, const QString &productfieldvalue_id);
    void setCount(int count);
    void setProduct_id(int product_id);

private:
    // One map per row, keyed by text. QMap::value() gives an empty string for an absent key, so a
    // missing column and an empty one read the same.
    QList<QMap<QString, QString>> m_rows;
    int m_product_id = 0;
    int m_count = 0;
    QString m_search;
};
