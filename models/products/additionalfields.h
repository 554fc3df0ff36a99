#pragma once
// Choice lists of custom fields and of one custom field's values.

#include "app/core/sqlquerymodel.h"

#include "app/core/sqlquerymodel.h"

class AdditionalFieldsModel : public SqlQueryModel
{
    Q_OBJECT
    Q_PROPERTY(QString newFieldName READ newFieldName WRITE setNewFieldName NOTIFY newFieldNameChanged)
    Q_PROPERTY(QString newFieldType READ newFieldType WRITE setNewFieldType NOTIFY newFieldTypeChanged)
public:
    explicit AdditionalFieldsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString newFieldName() const { return m_newFieldName; }
    QString newFieldType() const { return m_newFieldType; }
    void setNewFieldName(const QString &name);
    void setNewFieldType(const QString &type);

    Q_INVOKABLE int count();

signals:
    void newFieldNameChanged();
    void newFieldTypeChanged();
    void saveSuccessfull();
    void saveFailed(QString message);

public slots:
    void reset();
    void save();
    void saveProductWithFieldAndValue();

private:
    QHash<int, QByteArray> m_roles;
    QString m_newFieldName;
    QString m_newFieldType = QStringLiteral("Text");
};

class AdditionalFieldValuesModel : public SqlListModel
{
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int fieldID READ fieldID WRITE setFieldID NOTIFY fieldIDChanged)
public:
    explicit AdditionalFieldValuesModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString value() const { return m_value; }
    int fieldID() const { return m_fieldID; }
    void setValue(const QString &value);
    void setFieldID(int fieldID);

    Q_INVOKABLE int count();

signals:
    void valueChanged();
    void fieldIDChanged();
    void saveSuccessfull();
    void saveFailed(QString message);

public slots:
    void reset();
    void save();
    void loadFieldValues(int fieldValue);

private:
    QHash<int, QByteArray> m_roles;
    QString m_value;
    int m_fieldID = 0;
};
