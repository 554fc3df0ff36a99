#pragma once
// Drop-down lists of product field keys: every text field, the image fields
// and the video fields.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantMap>

class FieldPickerBase : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList exclude READ exclude WRITE setExclude NOTIFY excludeChanged)
public:
    explicit FieldPickerBase(const char *className, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList exclude() const { return m_exclude; }

    Q_INVOKABLE int indexOf(QString field);
    Q_INVOKABLE QString getField(int index);

    // The 85 catalogue keys in offering order, and a key's catalogue title.
    static const QStringList &catalogueKeys();
    static QString catalogueTitle(const QString &key);

signals:
    void excludeChanged(QStringList exclude);

public slots:
    virtual void reset() = 0;
    void setExclude(QStringList exclude);

protected:
    void append(const QString &field, const QString &title);
    void appendCustomFields(const QString &where);
    QList<QVariantMap> m_rows;
    QStringList m_exclude;
    bool m_logIndexOf = false;

private:
    const char *m_className;
    QHash<int, QByteArray> m_roles;
};

class ProductFieldsModel : public FieldPickerBase
{
    Q_OBJECT
public:
    explicit ProductFieldsModel(QObject *parent = nullptr);
public slots:
    void reset() override;
};

class ProductImageFieldsModel : public FieldPickerBase
{
    Q_OBJECT
public:
    explicit ProductImageFieldsModel(QObject *parent = nullptr);
public slots:
    void reset() override;
};

class ProductVideoFieldsModel : public FieldPickerBase
{
    Q_OBJECT
public:
    explicit ProductVideoFieldsModel(QObject *parent = nullptr);
public slots:
    void reset() override;
};
