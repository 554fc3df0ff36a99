#include "framesdatasettings.h"
#include "app/settingsstore.h"

#include <QDebug>

FramesDataSettings::FramesDataSettings(QObject *parent)
    : QObject(parent)
{
    SettingsStore settings;
    m_framesdatauser = settings.value(QStringLiteral("framesdata/user")).toString();
    m_framesdataszipcode = settings.value(QStringLiteral("framesdata/szipcode")).toString();
    m_framesdatabzipcode = settings.value(QStringLiteral("framesdata/bzipcode")).toString();
    m_framesdatalocations = settings.value(QStringLiteral("framesdata/locations")).toInt();
    m_showframesdata = settings.value(QStringLiteral("framesdata/showframesdata")).toBool();
    settings.remove(QStringLiteral("framesdata/authtoken"));
}

void FramesDataSettings::save()
{
    SettingsStore settings;
    settings.setValue(QStringLiteral("framesdata/user"), m_framesdatauser);
    settings.setValue(QStringLiteral("framesdata/szipcode"), m_framesdataszipcode);
    settings.setValue(QStringLiteral("framesdata/bzipcode"), m_framesdatabzipcode);
    settings.setValue(QStringLiteral("framesdata/locations"), m_framesdatalocations);
    settings.setValue(QStringLiteral("framesdata/authtoken"), QString());
    updateToken();
    setVerifysuccess(QString());
    setVerifyerror(QString());
}

void FramesDataSettings::updateToken()
{
    qDebug() << "No Frames Data User, or already authorised skipping connection";
}

// The catalogue client is not part of this build: a blank account is
// refused as the service would, any other cannot be checked.
void FramesDataSettings::verify()
{
    setVerifysuccess(QString());
    if (m_framesdatauser.trimmed().isEmpty()) {
        setVerifyerror(QStringLiteral("No user details entered"));
        return;
    }
    setShowframesdata(false);
    setVerifyerror(QStringLiteral("Unable to connect to FramesData"));
}

void FramesDataSettings::triggerTerms()
{
    qDebug() << "FramesDataSettings::triggerTerms";
}

void FramesDataSettings::updateImages()
{
    qDebug() << "FramesDataSettings::updateImages";
}

void FramesDataSettings::accountEdited()
{
    setVerifysuccess(QString());
    setVerifyerror(QString());
}

void FramesDataSettings::setFramesdataerror(const QString &value)
{
    if (m_framesdataerror == value)
        return;
    m_framesdataerror = value;
    emit framesdataerrorChanged(value);
}

void FramesDataSettings::setFramesdatauser(const QString &value)
{
    if (m_framesdatauser == value)
        return;
    m_framesdatauser = value;
    emit framesdatauserChanged(value);
    accountEdited();
}

void FramesDataSettings::setFramesdataszipcode(const QString &value)
{
    if (m_framesdataszipcode == value)
        return;
    m_framesdataszipcode = value;
    emit framesdataszipcodeChanged(value);
    accountEdited();
}

void FramesDataSettings::setFramesdatabzipcode(const QString &value)
{
    if (m_framesdatabzipcode == value)
        return;
    m_framesdatabzipcode = value;
    emit framesdatabzipcodeChanged(value);
    accountEdited();
}

void FramesDataSettings::setFramesdatalocations(int value)
{
    if (m_framesdatalocations == value)
        return;
    m_framesdatalocations = value;
    emit framesdatalocationsChanged(value);
    accountEdited();
}

void FramesDataSettings::setVerifysuccess(const QString &value)
{
    if (m_verifysuccess == value)
        return;
    m_verifysuccess = value;
    emit verifysuccessChanged(value);
}

void FramesDataSettings::setVerifyerror(const QString &value)
{
    if (m_verifyerror == value)
        return;
    m_verifyerror = value;
    emit verifyerrorChanged(value);
}

void FramesDataSettings::setShowterms(bool value)
{
    if (m_showterms == value)
        return;
    m_showterms = value;
    emit showtermsChanged(value);
}

void FramesDataSettings::setAgreeterms(bool value)
{
    if (m_agreeterms == value)
        return;
    m_agreeterms = value;
    emit agreetermsChanged(value);
}

void FramesDataSettings::setBusy(bool value)
{
    if (m_busy == value)
        return;
    m_busy = value;
    emit busyChanged(value);
}

void FramesDataSettings::setShowframesdata(bool value)
{
    if (m_showframesdata == value)
        return;
    m_showframesdata = value;
    SettingsStore::write(QStringLiteral("framesdata/showframesdata"), value);
    emit showframesdataChanged(value);
}

void FramesDataSettings::setRowsTotal(int value)
{
    if (m_rowsTotal == value)
        return;
    m_rowsTotal = value;
    emit rowsTotalChanged(value);
}

void FramesDataSettings::setRowsProcessed(int value)
{
    if (m_rowsProcessed == value)
        return;
    m_rowsProcessed = value;
    emit rowsProcessedChanged(value);
}
