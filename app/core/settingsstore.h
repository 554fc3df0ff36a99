#pragma once
// The program's settings store (organisation "Merovant", application
// "Ravel"). Every key it keeps is listed once, in settingsstore.cpp, with
// its type and default; reads and writes go through this class only.
//
// Keys with a variable part are listed as patterns: "%1", "%2" stand for one
// path element each ("displaymode/readers/%1/globalpower", the reader's
// serial number in place of %1). A key missing from the list is refused:
// reads give an invalid value, writes store nothing, and both log the key.

#include <QSettings>
#include <QVariant>

class SettingsStore
{
public:
    SettingsStore();

    // The stored value, or the key's default when none is stored.
    QVariant value(const QString &key) const;
    // Stores the value converted to the key's type.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    bool contains(const QString &key) const;
    // Writes what changed to the disk; false when the file could not be written.
    bool sync();
    QString fileName() const;

    // One read or write with a store of its own.
    static QVariant read(const QString &key);
    static void write(const QString &key, const QVariant &value);

    // A server address as stored and read ("ravelurl"): blanks around it
    // dropped and a final slash added, so that paths joined onto it stay on
    // that server ("http://host:9510" + "login" would leave it).
    static QString serverAddress(const QString &address);

    // The default of a listed key (invalid for an unknown key).
    static QVariant defaultValue(const QString &key);
    static bool isKnown(const QString &key);

private:
    Q_DISABLE_COPY(SettingsStore)
    QSettings m_settings;
};
