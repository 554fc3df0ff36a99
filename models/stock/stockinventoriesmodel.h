/*
 * Offers the stock checks of one location to QML as list rows. The three writable properties hold
 * the filter, and slots cover resetting, refreshing and searching the list. The SQL is handled as
 * plain text: listStatement() is const and returns a statement, and run() takes one.
 */
#pragma once
// The whole-location stock checks of a location, newest first, limited to
// complete and/or incomplete checks. Every column of `stockinventory` is a
// role, plus "statuslabel" and "type".

#include <QHash>
#include "app/core/sqlquerymodel.h"
#include <QString>

class StockInventoriesModel : public SqlListModel
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(bool showcomplete READ showcomplete WRITE setShowcomplete NOTIFY showcompleteChanged)
    Q_PROPERTY(bool showincomplete READ showincomplete WRITE setShowincomplete NOTIFY showincompleteChanged)

public:
    explicit StockInventoriesModel(QObject *parent = nullptr);

    int location_id() const { return m_location_id; }
    bool showcomplete() const { return m_showcomplete; }
    bool showincomplete() const { return m_showincomplete; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int count() const;
    Q_INVOKABLE int getStockInventoryID(int row) const;

    // The list statement last run.
    QString queryText() const { return m_query; }

signals:
    void location_idChanged();
    void showcompleteChanged(bool showcomplete);
    void showincompleteChanged(bool showincomplete);

public slots:
    void reset();
    void refresh();
    void search(const QString &searchstring);
    void setLocation_id(int location_id);
    void setShowcomplete(bool showcomplete);
    void setShowincomplete(bool showincomplete);

private:
    QString listStatement(const char *locationCondition) const;
    void run(const QString &sql);

    // 0 until a location is set, so a new model starts without a location.
    int m_location_id = 0;
    QHash<int, QByteArray> m_roles;
    QString m_query;
    // Both flags start true, so neither kind of check is filtered out until a caller clears one.
    // They are independent of each other, and both can be off at once.
    bool m_showcomplete = true;
    bool m_showincomplete = true;
};
