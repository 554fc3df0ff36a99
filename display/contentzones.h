/*
 * Holds the values of a zone as notifying Qt properties, so QML can bind to them and write them.
 * The image and text types inherit title and geometry and add one string each; nothing here draws
 * or checks a value.
 */
#pragma once
// Property-only descriptions of one zone of a template's content: its title
// and rectangle, plus the source of an image zone or the text of a text zone.

#include <QObject>
#include <QString>

class ContentZone : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(int x READ x WRITE setX NOTIFY xChanged)
    Q_PROPERTY(int y READ y WRITE setY NOTIFY yChanged)
public:
    // The parent, when given, owns the zone through QObject and deletes it with itself.
    explicit ContentZone(QObject *parent = nullptr) : QObject(parent) {}
    QString title() const { return m_title; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int x() const { return m_x; }
    int y() const { return m_y; }

signals:
    void titleChanged(QString title);
    void widthChanged(int width);
    void heightChanged(int height);
    void xChanged(int x);
    void yChanged(int y);

public slots:
    // The setters share one pattern: an equal value is ignored, which keeps two-way bindings from
    // signalling each other endlessly, and the member is stored before the signal, so a handler
    // reading the property sees the new value.
    void setTitle(QString title) { if (m_title != title) { m_title = title; emit titleChanged(m_title); } }
    void setWidth(int width) { if (m_width != width) { m_width = width; emit widthChanged(m_width); } }
    void setHeight(int height) { if (m_height != height) { m_height = height; emit heightChanged(m_height); } }
    void setX(int x) { if (m_x != x) { m_x = x; emit xChanged(m_x); } }
    void setY(int y) { if (m_y != y) { m_y = y; emit yChanged(m_y); } }

private:
    QString m_title;
    // A new zone has an empty rectangle at the origin; setting width to 0 on it emits nothing.
    // Negative numbers are stored as given.
    int m_width = 0;
    int m_height = 0;
    int m_x = 0;
    int m_y = 0;
};

class ContentImage : public ContentZone
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
public:
    explicit ContentImage(QObject *parent = nullptr) : ContentZone(parent) {}
    QString source() const { return m_source; }
signals:
    void sourceChanged(QString source);
public slots:
    // The source is kept as plain text, neither resolved nor loaded.
    void setSource(QString source) { if (m_source != source) { m_source = source; emit sourceChanged(m_source); } }
private:
    QString m_source;
};

class ContentText : public ContentZone
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit ContentText(QObject *parent = nullptr) : ContentZone(parent) {}
    QString text() const { return m_text; }
signals:
    void textChanged(QString text);
public slots:
    void setText(QString text) { if (m_text != text) { m_text = text; emit textChanged(m_text); } }
private:
    QString m_text;
};
