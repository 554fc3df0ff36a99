#pragma once
// Brands, categories and manufacturers: one record model and one list model
// per table, and the in-memory list of live categories.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QQuickItem>
#include "app/core/sqlquerymodel.h"
#include <QVariantMap>

class BrandModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int brand_id READ brand_id WRITE load NOTIFY brand_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString bgimage READ bgimage WRITE setBgimage NOTIFY bgimageChanged)
public:
    explicit BrandModel(QQuickItem *parent = nullptr);

    int brand_id() const { return m_brand_id; }
    QString title() const { return m_title; }
    QString description() const { return m_description; }
    QString bgimage() const { return m_bgimage; }
    void setTitle(const QString &title) { m_title = title; }
    void setDescription(const QString &description) { m_description = description; }
    void setBgimage(const QString &bgimage) { m_bgimage = bgimage; }

    // Id of the live brand with exactly this title, created when there is
    // none; 0 when the insert fails.
    static int getOrCreateId(const QString &title);

signals:
    void brand_idChanged();
    void titleChanged();
    void descriptionChanged();
    void bgimageChanged();

public slots:
    void load(int brand_id);
    void save();

private:
    int m_brand_id = 0;
    QString m_title;
    QString m_description;
    QString m_bgimage;
};

// Shared by the category and manufacturer records, which differ only in
// their table and messages.
class TitledRecordModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QDateTime created READ created NOTIFY createdChanged)
    Q_PROPERTY(QString createdby READ createdby NOTIFY createdbyChanged)
    Q_PROPERTY(QDateTime modified READ modified NOTIFY modifiedChanged)
    Q_PROPERTY(QString modifiedby READ modifiedby NOTIFY modifiedbyChanged)
public:
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QDateTime created() const { return m_created; }
    QString createdby() const { return m_createdby; }
    QDateTime modified() const { return m_modified; }
    QString modifiedby() const { return m_modifiedby; }

    // Id of the live row with exactly this title, inserted when there is
    // none; 0 when the insert fails.
    static int getOrCreate(const QString &table, const QString &idColumn, const QString &title);

signals:
    void titleChanged();
    void createdChanged();
    void createdbyChanged();
    void modifiedChanged();
    void modifiedbyChanged();
    void saveSuccessful();
    void saveFailed(QString message);

protected:
    TitledRecordModel(const char *table, const char *idColumn, const char *noun, QQuickItem *parent);
    void loadRow(int id);
    void saveRow();
    virtual void emitIdChanged() = 0;

    int m_id = 0;
    QString m_title;
    QDateTime m_created;
    QString m_createdby;
    QDateTime m_modified;
    QString m_modifiedby;

private:
    QString m_table;
    QString m_idColumn;
    QString m_noun;
};

class CategoryModel : public TitledRecordModel
{
    Q_OBJECT
    Q_PROPERTY(int category_id READ category_id WRITE load NOTIFY category_idChanged)
public:
    explicit CategoryModel(QQuickItem *parent = nullptr);
    int category_id() const { return m_id; }
    static int getOrCreateId(const QString &title);

signals:
    void category_idChanged();

public slots:
    void load(int category_id) { loadRow(category_id); }
    void save() { saveRow(); }

protected:
    void emitIdChanged() override { emit category_idChanged(); }
};

class ManufacturerModel : public TitledRecordModel
{
    Q_OBJECT
    Q_PROPERTY(int manufacturer_id READ manufacturer_id WRITE load NOTIFY manufacturer_idChanged)
public:
    explicit ManufacturerModel(QQuickItem *parent = nullptr);
    int manufacturer_id() const { return m_id; }
    static int getOrCreateId(const QString &title);

signals:
    void manufacturer_idChanged();

public slots:
    void load(int manufacturer_id) { loadRow(manufacturer_id); }
    void save() { saveRow(); }

protected:
    void emitIdChanged() override { emit manufacturer_idChanged(); }
};

// The entries of one table that live products use, ordered by title.
class TitleListModel : public SqlListModel
{
    Q_OBJECT
public:
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }
    Q_INVOKABLE int count() const { return rowCount(); }
    QString queryText() const { return m_queryText; }

public slots:
    void search(const QString &searchstring);
    void reset();

protected:
    TitleListModel(const QString &table, const QString &idColumn, QObject *parent);

private:
    void run(const QString &text, const QString &bound);

    QString m_select;
    QString m_queryText;
    QHash<int, QByteArray> m_roles;
};

class BrandsModel : public TitleListModel
{
    Q_OBJECT
public:
    explicit BrandsModel(QObject *parent = nullptr);
};

class CategoriesModel : public TitleListModel
{
    Q_OBJECT
public:
    explicit CategoriesModel(QObject *parent = nullptr);
};

class ManufacturersModel : public TitleListModel
{
    Q_OBJECT
public:
    explicit ManufacturersModel(QObject *parent = nullptr);
};

// All live categories, with rows that can be appended without being stored.
class EditableCategoriesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit EditableCategoriesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QVariantMap get(int index) const;

public slots:
    void load();
    void reload() { load(); }
    void refresh() { load(); }
    void append(const QVariant &title);

private:
    QList<QVariantMap> m_rows;
};
