#pragma once
// Whether the row a page holds open is still in the local database: looked
// at again after every commit that writes its table (a sync page, a save
// on another page), so that the page says it is gone rather than act on it.

#include <QObject>
#include <QString>
#include <QVariant>

class RowWatch : public QObject
{
    Q_OBJECT
    // The table and its key column (names of letters, digits and "_").
    Q_PROPERTY(QString table READ table WRITE setTable NOTIFY watchChanged)
    Q_PROPERTY(QString keyColumn READ keyColumn WRITE setKeyColumn NOTIFY watchChanged)
    // The row's key; 0 or none (a record not saved yet) is never removed.
    Q_PROPERTY(QVariant key READ key WRITE setKey NOTIFY watchChanged)
    // A row whose status is not 0 (retired) counts as removed.
    Q_PROPERTY(bool liveOnly READ liveOnly WRITE setLiveOnly NOTIFY watchChanged)
    Q_PROPERTY(bool removed READ removed NOTIFY removedChanged)
    Q_PROPERTY(QString notice READ notice CONSTANT)
public:
    explicit RowWatch(QObject *parent = nullptr);

    QString table() const { return m_table; }
    QString keyColumn() const { return m_keyColumn; }
    QVariant key() const { return m_key; }
    bool liveOnly() const { return m_liveOnly; }
    bool removed() const { return m_removed; }
    QString notice() const;

    void setTable(const QString &table);
    void setKeyColumn(const QString &column);
    void setKey(const QVariant &key);
    void setLiveOnly(bool liveOnly);

    // Looks at the row now.
    Q_INVOKABLE void check();

signals:
    void watchChanged();
    void removedChanged(bool removed);

private:
    void tablesWritten(const QStringList &tables);

    QString m_table;
    QString m_keyColumn;
    QVariant m_key;
    bool m_liveOnly = false;
    bool m_removed = false;
};
