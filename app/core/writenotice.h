#pragma once
// The database layer's one notice of what was written.

#include <QObject>
#include <QStringList>

namespace Database {

// Tells which tables a commit wrote, on any connection configure() set up
// (the interface's, a worker's, a sync's): once the commit is in the log,
// by a queued signal in the thread the notice belongs to (the interface's).
// A statement that empties a table whole without triggers is not told.
class WriteNotice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void tablesWritten(const QStringList &tables);
};
WriteNotice *writeNotice();

} // namespace Database
