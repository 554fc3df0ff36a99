#include "additionalfields.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"

#include "productsql.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Runs the statement at once and names role UserRole + 1 + i after column i.
QHash<int, QByteArray> runList(SqlListModel *model, const QString &statement)
{
    qDebug() << "AdditionalFieldModel::reset start";
    QSqlQuery q;
    if (!q.exec(statement))
        ProductSql::logFailure(q);
    model->setQuery(q);
    QHash<int, QByteArray> roles;
    const QSqlRecord rec = model->record();
    qDebug() << "count" << rec.count();
    for (int i = 0; i < rec.count(); ++i) {
        qDebug() << rec.fieldName(i);
        roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toUtf8());
    }
    qDebug() << "AdditionalFieldModel::reset end";
    return roles;
}

QVariant columnData(const SqlListModel *model, const QModelIndex &index, int role)
{
    if (role < Qt::UserRole)
        return model->SqlListModel::data(index, role);
    return model->SqlListModel::data(model->index(index.row(), role - Qt::UserRole - 1), Qt::DisplayRole);
}

} // namespace

AdditionalFieldsModel::AdditionalFieldsModel(QObject *parent)
    : SqlQueryModel(parent)
{
    reset();
}

QVariant AdditionalFieldsModel::data(const QModelIndex &index, int role) const
{
    return columnData(this, index, role);
}

QHash<int, QByteArray> AdditionalFieldsModel::roleNames() const
{
    return m_roles;
}

void AdditionalFieldsModel::setNewFieldName(const QString &name)
{
    m_newFieldName = name;
    emit newFieldNameChanged();
}

void AdditionalFieldsModel::setNewFieldType(const QString &type)
{
    m_newFieldType = type;
    emit newFieldTypeChanged();
}

int AdditionalFieldsModel::count()
{
    fetchAll();
    return rowCount();
}

void AdditionalFieldsModel::reset()
{
    m_roles = runList(this, QStringLiteral("SELECT * FROM productfields"));
}

void AdditionalFieldsModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("productfields")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    const QString now = ProductSql::now();
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO productfields (title,type,editable,created,createdby,modified,modifiedby,status) VALUES (:title,:type,:editable,:created,:createdby,:modified,:modifiedby,:status)"));
    q.bindValue(QStringLiteral(":title"), ProductSql::text(m_newFieldName));
    q.bindValue(QStringLiteral(":type"), ProductSql::text(m_newFieldType));
    q.bindValue(QStringLiteral(":editable"), 1);
    q.bindValue(QStringLiteral(":created"), now);
    q.bindValue(QStringLiteral(":createdby"), SessionState::userId());
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
    q.bindValue(QStringLiteral(":status"), 0);
    const bool ok = ProductSql::exec(q);
    reset();
    if (ok)
        emit saveSuccessfull();
    else
        emit saveFailed(Database::failureText(QStringLiteral("An unknown error occured when saving the custom field")));
}

void AdditionalFieldsModel::saveProductWithFieldAndValue()
{
    // The model names neither a product nor a field value, so there is no
    // link it could write.
    qDebug() << "AdditionalFieldsModel::saveProductWithFieldAndValue: no product or field value given";
    reset();
    emit saveFailed(QStringLiteral("No product or field value was given"));
}

AdditionalFieldValuesModel::AdditionalFieldValuesModel(QObject *parent)
    : SqlListModel(parent)
{
    reset();
}

QVariant AdditionalFieldValuesModel::data(const QModelIndex &index, int role) const
{
    return columnData(this, index, role);
}

QHash<int, QByteArray> AdditionalFieldValuesModel::roleNames() const
{
    return m_roles;
}

void AdditionalFieldValuesModel::setValue(const QString &value)
{
    m_value = value;
    emit valueChanged();
}

void AdditionalFieldValuesModel::setFieldID(int fieldID)
{
    m_fieldID = fieldID;
    emit fieldIDChanged();
}

int AdditionalFieldValuesModel::count()
{
    fetchAll();
    return rowCount();
}

void AdditionalFieldValuesModel::reset()
{
    m_roles = runList(this, QStringLiteral("SELECT * FROM productfieldvalues WHERE productfield_id = %1").arg(m_fieldID));
}

void AdditionalFieldValuesModel::loadFieldValues(int fieldValue)
{
    m_fieldID = fieldValue;
    reset();
}

void AdditionalFieldValuesModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("productfieldvalues")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    const QString now = ProductSql::now();
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO productfieldvalues (productfield_id,value,created,createdby,modified,modifiedby,status) VALUES (:productfieldid,:value,:created,:createdby,:modified,:modifiedby,:status)"));
    q.bindValue(QStringLiteral(":productfieldid"), m_fieldID);
    q.bindValue(QStringLiteral(":value"), ProductSql::text(m_value));
    q.bindValue(QStringLiteral(":created"), now);
    q.bindValue(QStringLiteral(":createdby"), SessionState::userId());
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
    q.bindValue(QStringLiteral(":status"), 0);
    const bool ok = ProductSql::exec(q);
    reset();
    if (ok)
        emit saveSuccessfull();
    else
        emit saveFailed(Database::failureText(QStringLiteral("An unknown error occured when saving the field value")));
}
