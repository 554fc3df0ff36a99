#pragma once
// Base of the movement lists: a list whose statement runs at once,
// whose role 257 + i is named after result column i, and which keeps the
// statement and its bound values for refresh().

#include <QHash>
#include "app/core/sqlquerymodel.h"

#include <QVariantList>
#include <QVariantMap>

class MovementQueryModel : public SqlListModel
{
    Q_OBJECT
public:
    explicit MovementQueryModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    // Role name to display value of a row; invalid values outside the model.
    QVariantMap rowMap(int row) const;
    // The value of a named column of a row; invalid outside the model.
    QVariant value(int row, const char *column) const;
    QString statement() const { return m_statement; }

protected:
    // Runs a statement with its "?" values bound, on the default connection,
    // and names the roles after its columns. False when it failed.
    bool runStatement(const QString &sql, const QVariantList &values = {});
    // Runs the kept statement again.
    bool rerun() { return runStatement(m_statement, m_values); }
    // Roles appended after the columns (computed in data()).
    void setExtraRoles(const QList<QByteArray> &names) { m_extra = names; }
    int columnOfRole(int role) const { return role - (Qt::UserRole + 1); }

private:
    QHash<int, QByteArray> m_roles;
    QList<QByteArray> m_extra;
    QString m_statement;
    QVariantList m_values;
};

// `column LIKE` without wildcards: instr on ASCII lower case, for a bound
// search text.
QString literalContains(const QString &column);
