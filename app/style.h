/*
 * Keeps a screen's size and the row, padding, field and font sizes derived from its height,
 * computed once in the constructor and only read afterwards.
 */
#pragma once
// Sizes derived from the first screen, published to QML as `appstyle`.

#include <QObject>
#include <QSize>

class Style : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int width READ width NOTIFY widthChanged)
    Q_PROPERTY(int height READ height NOTIFY heightChanged)
    Q_PROPERTY(int rowheight READ rowheight NOTIFY rowheightChanged)
    Q_PROPERTY(int pads READ pads NOTIFY padsChanged)
    Q_PROPERTY(int padm READ padm NOTIFY padmChanged)
    Q_PROPERTY(int padl READ padl NOTIFY padlChanged)
    Q_PROPERTY(int textfieldheight READ textfieldheight NOTIFY textfieldheightChanged)
    Q_PROPERTY(int fontpixelsize READ fontpixelsize NOTIFY fontpixelsizeChanged)

public:
    explicit Style(QObject *parent = nullptr);
    // Metrics for a given screen size (the constructor uses the first screen).
    Style(const QSize &screen, QObject *parent = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int rowheight() const { return m_rowheight; }
    int pads() const { return m_pads; }
    int padm() const { return m_padm; }
    int padl() const { return m_padl; }
    int textfieldheight() const { return m_textfieldheight; }
    int fontpixelsize() const { return m_fontpixelsize; }

signals:
    // The sizes stay as constructed, so the class emits none of these; the properties name them
    // because QML warns about bindings to properties without a NOTIFY signal.
    void widthChanged();
    void heightChanged();
    void rowheightChanged();
    void padsChanged();
    void padmChanged();
    void padlChanged();
    void textfieldheightChanged();
    void fontpixelsizeChanged();

private:
    // Fractions are cut off: a height of 1080 gives rows of 72, pads of 7, 14 and 28, a text field
    // of 43 and a font of 21.
    void compute(const QSize &screen);

    int m_width = 0;
    int m_height = 0;
    int m_rowheight = 0;
    int m_pads = 0;
    int m_padm = 0;
    int m_padl = 0;
    int m_textfieldheight = 0;
    int m_fontpixelsize = 0;
};
