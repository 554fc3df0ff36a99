#pragma once
// A read-only list whose roles are its statement's column names (from
// Qt::UserRole + 1), run with named values bound.
// "created" and "modified", stored in UTC, read as local time text.

#include <QHash>
#include "app/core/sqlquerymodel.h"

#include <QStringList>
#include <QVariantMap>

class BoundListModel : public SqlListModel
{
    Q_OBJECT
public:
    using SqlListModel::SqlListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    // Runs `statement` with `values` bound by name; a failure is logged
    // under `who` and leaves the list empty.
    bool runBound(const QString &statement, const QVariantMap &values, const char *who);
    // The cell of `column` in `row`; invalid outside the rows or for a
    // column the statement does not have.
    QVariant cell(int row, const char *column) const;

public:
    // The whole numbers among `entries`, comma-separated, for an IN list;
    // any other entry is left out.
    static QString idList(const QStringList &entries);

private:
    QHash<int, QByteArray> m_roles;
};
