/*
 * Both constructors feed one screen size into the same calculation, which sets every size of the
 * object.
 */
#include "style.h"

#include <QGuiApplication>
#include <QScreen>

Style::Style(QObject *parent)
    : QObject(parent)
{
    const auto screens = QGuiApplication::screens();
    // Without a screen, QSize() is -1 by -1: width and height read -1, the rest 0.
    compute(screens.isEmpty() ? QSize() : screens.first()->size());
}

Style::Style(const QSize &screen, QObject *parent)
    : QObject(parent)
{
    compute(screen);
}

void Style::compute(const QSize &screen)
{
    m_width = screen.width();
    m_height = screen.height();
    m_rowheight = m_height / 15;
    m_pads = static_cast<int>(m_rowheight * 0.1);
    m_padm = m_pads * 2;
    m_padl = m_padm * 2;
    m_textfieldheight = static_cast<int>(m_rowheight * 0.6);
    m_fontpixelsize = static_cast<int>(m_rowheight * 0.3);
}
