#pragma once
// The server's form of a time ("yyyy-MM-dd HH:mm:ss", UTC), now or some
// seconds away from now, as a device puts it into its messages.

#include <QDateTime>
#include <QString>

inline QString nowText(int offsetSeconds = 0)
{
    return QDateTime::currentDateTimeUtc().addSecs(offsetSeconds).toString("yyyy-MM-dd HH:mm:ss");
}
