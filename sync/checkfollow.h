#pragma once
// A stock check followed to the key a download moved it to: when another
// device's check took its key on the server, the download moves this
// device's new check aside and the upload stores it under a key of the
// server's. The check is known by where, when and by whom it was made;
// another check made in the same second, at the same place, by the same
// person, present when it was noted, is never taken for it. Default
// connection of the calling thread.

#include <QSet>
#include <QVariantList>

class CheckFollow
{
public:
    // Notes the check at `key` (nothing when it has no creation time).
    void note(qint64 key);
    void clear();
    bool isEmpty() const { return m_identity.isEmpty(); }

    // The key the check noted is at now: `key` while the row there is it
    // (or nothing was noted), else the one check alike it that was not one
    // of the look-alikes noted; 0 when there are none or two.
    qint64 follow(qint64 key);

    // Whether the check had `key` (noted or followed there).
    bool hadKey(qint64 key) const { return m_keys.contains(key); }

private:
    QVariantList m_identity;
    QSet<qint64> m_keys;
    QSet<qint64> m_twins;
};
