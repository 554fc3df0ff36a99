// Draws the shell's artwork into images/: tiles, title, background, wait
// symbols and field frames. Flat shapes and FontAwesome glyphs only.
//
//   scripts/make-images        (builds this file and writes ../../images)

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

static QString g_out;
static QString g_awesome;
static QString g_sans;

static bool save(const QImage &img, const QString &name)
{
    const QString path = g_out + "/" + name;
    const bool ok = img.save(path, nullptr, name.endsWith(".jpg") ? 90 : -1);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

static QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this fill the parts no shape covers
    // would show random pixels.
    img.fill(Qt::transparent);
    return img;
}

// A glyph centred in `box`, sized to fit it.
static void glyph(QPainter &p, QChar ch, const QRectF &box, const QColor &colour)
{
    QFont f(g_awesome);
    // The size follows the box's height alone, cut to whole pixels: a tile's box of 107.52 gives
    // 107. The width is not considered, so a wide glyph needs a box with room at the sides. The
    // font family must have been set by main() before this runs.
    f.setPixelSize(int(box.height()));
    p.setFont(f);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, QString(ch));
}

// Tile picture: the glyph in the upper part, room for the title below.
static void tile(const QString &name, QChar ch)
{
    const int s = 256;
    QImage img = blank(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // soft light in the top half
    QRadialGradient glow(QPointF(s / 2.0, s * 0.36), s * 0.42);
    // The alpha falls from 38 at the centre to 0 at the gradient's radius. The ellipse below has
    // the same centre and radius, so the glow ends without a visible edge.
    glow.setColorAt(0, QColor(255, 255, 255, 38));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(s / 2.0, s * 0.36), s * 0.42, s * 0.42);
    // The box spans 14% to 56% of the height, about y 36 to 143 of 256, which leaves the lower 44%
    // free for the title.
    glyph(p, ch, QRectF(0, s * 0.14, s, s * 0.42), QColor(255, 255, 255, 235));
    save(img, name);
}

static void title()
{
    QImage img = blank(319, 74);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // mark: three arcs of a reader wave
    QPen pen(QColor("#8fd3ff"), 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QPointF c(30, 37);
    for (int i = 0; i < 3; ++i) {
        // Radii 10, 20 and 30 around (30, 37). With half the pen's width the outermost arc reaches
        // x 63, clear of the text that starts at 78.
        const double r = 10 + i * 10;
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: the
        // arc starts at -50 degrees and spans 100, so it opens to the right, evenly above and
        // below the centre.
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
    }
    // The arcs needed a pen and no fill; the dot at their centre needs the opposite, so brush and
    // pen are switched here.
    p.setBrush(QColor("#8fd3ff"));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 5, 5);
    QFont f(g_sans);
    f.setBold(true);
    f.setPixelSize(56);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(f);
    p.setPen(Qt::white);
    // 78 plus 241 is the image's width of 319, so the text may use everything right of the mark.
    p.drawText(QRectF(78, 0, 241, 74), Qt::AlignVCenter | Qt::AlignLeft, "Ravel");
    save(img, "title_ravel.png");
}

static void framesdataLogo()
{
    QImage img = blank(240, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The glyph's box is 36 high from y 6, centred in the 48 pixel image; the text's box starts at
    // 54, just past the glyph's 48.
    glyph(p, QChar(0xf06e), QRectF(0, 6, 48, 36), QColor("#344459"));
    QFont f(g_sans);
    f.setBold(true);
    f.setPixelSize(28);
    p.setFont(f);
    p.setPen(QColor("#344459"));
    p.drawText(QRectF(54, 0, 186, 48), Qt::AlignVCenter | Qt::AlignLeft, "FramesData");
    save(img, "framesdatalogo.png");
}

static void background()
{
    const int w = 1920, h = 1080;
    // This format has no alpha and the image is not filled first: the opaque gradient below covers
    // the whole of it before anything translucent is drawn on top.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from the top left corner to (672, 1080). Pixels beyond its end take the
    // last colour, as the default spread pads.
    QLinearGradient g(0, 0, w * 0.35, h);
    g.setColorAt(0, QColor("#5d6f86"));
    g.setColorAt(0.55, QColor("#44556c"));
    g.setColorAt(1, QColor("#2c394b"));
    p.fillRect(img.rect(), g);
    // faint concentric waves from the lower right
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 14; ++i) {
        // The alpha cycles through 10, 13 and 16, so neighbouring rings differ slightly in
        // strength.
        p.setPen(QPen(QColor(255, 255, 255, 10 + (i % 3) * 3), 2));
        // Radii go from 180 to 1350 in steps of 90. The centre lies at y 1134, below the bottom
        // edge of 1080, so less than half of each ring can show.
        const double r = 180 + i * 90;
        p.drawEllipse(QPointF(w * 0.92, h * 1.05), r, r);
    }
    QRadialGradient light(QPointF(w / 2.0, h * 0.3), w * 0.55);
    light.setColorAt(0, QColor(255, 255, 255, 28));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    // Drawn after the rings, so the light also brightens them; it fades to nothing 1056 pixels
    // from its centre.
    p.fillRect(img.rect(), light);
    save(img, "background.jpg");
}

// Turning wait symbol: a ring with a fading arc of dots.
static void wait(const QString &name, const QColor &colour)
{
    const int s = 64;
    QImage img = blank(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int dots = 12;
    for (int i = 0; i < dots; ++i) {
        QColor c = colour;
        // Dividing by dots - 1 lets the last dot reach full strength: alpha 0.15 at i = 0 and 1.0
        // at i = 11. This replaces whatever alpha the given colour had.
        c.setAlphaF(0.15 + 0.85 * i / double(dots - 1));
        p.setBrush(c);
        // Translation and rotation add up on the painter. Without save and restore the second dot
        // would start from the first one's moved origin.
        p.save();
        p.translate(s / 2.0, s / 2.0);
        // Steps of 30 degrees, clockwise from the top. The division is by dots, not dots - 1, or
        // the last dot would land on the first.
        p.rotate(360.0 * i / dots);
        const double r = 3.0 + 2.5 * i / double(dots - 1);
        // The dot's centre is 24 from the middle and the largest radius is 5.5, so it reaches 29.5
        // of the 32 available and is not cut off.
        p.drawEllipse(QPointF(0, -s / 2.0 + 8), r, r);
        p.restore();
    }
    save(img, name);
}

static void clearIcon()
{
    const int s = 48;
    QImage img = blank(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#a3acb8"));
    p.drawEllipse(QRectF(2, 2, s - 4, s - 4));
    QPen pen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Both strokes run between 16 and 32, crossing at the disc's centre of 24; the round caps add
    // 2.5 pixels at each end.
    p.drawLine(QPointF(16, 16), QPointF(32, 32));
    p.drawLine(QPointF(32, 16), QPointF(16, 32));
    save(img, "clear.png");
}

// Field frames for BorderImage (borders of 4).
static void lineEdit(const QString &name, const QColor &border, int width)
{
    const int s = 24;
    QImage img = blank(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, width));
    p.setBrush(Qt::white);
    // A pen is centred on its path, so the rectangle moves in by half the pen width to keep the
    // stroke inside the image. Width 1 gives a 23 pixel square at 0.5, width 2 a 22 pixel square
    // at 1. With width 2 the corner's outer radius is 3 + 1 = 4, the most that borders of 4 keep
    // out of the stretched area.
    const double o = width / 2.0;
    p.drawRoundedRect(QRectF(o, o, s - 2 * o, s - 2 * o), 3, 3);
    save(img, name);
}

static void textInput()
{
    QImage img = blank(24, 50);
    QPainter p(&img);
    p.fillRect(QRect(0, 0, 24, 50), Qt::white);
    // The line fills the bottom three rows, 47 to 49. A border that is to keep it unstretched must
    // be at least 3 at the bottom.
    p.fillRect(QRect(0, 47, 24, 3), QColor("#344459"));
    save(img, "textinput.png");
}

static void backArrow()
{
    QImage img = blank(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // An open path with its tip at (14, 24). No brush is set, so only the stroke is drawn, and the
    // pen's round join shapes the tip.
    QPainterPath path;
    path.moveTo(30, 8);
    path.lineTo(14, 24);
    path.lineTo(30, 40);
    p.drawPath(path);
    save(img, "navigation_previous_item.png");
}

static void gear()
{
    QImage img = blank(90, 90);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    glyph(p, QChar(0xf013), QRectF(0, 0, 90, 90), QColor(255, 255, 255, 220));
    save(img, "settings.png");
}

static void kioskLogo()
{
    QImage img = blank(328, 120);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    glyph(p, QChar(0xf06e), QRectF(0, 10, 328, 60), Qt::white);
    QFont f(g_sans);
    f.setBold(true);
    f.setPixelSize(34);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text's box covers y 72 to 116, below the glyph's box, which ends at 70. Both are as wide
    // as the image, so the two share one centre line.
    p.drawText(QRectF(0, 72, 328, 44), Qt::AlignCenter, "OPTICS");
    save(img, "kiosklogo.png");
}

// A label of the stock, white with rounded corners on a light grey backing.
static void labelStock(const QString &name, int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor("#d9dcdf"));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin is 1.5% of the shorter side but at least 4: a 945 by 567 label gets about 8.5,
    // and the minimum applies below 267 pixels. The corner radius is twice the margin, so it
    // scales along.
    const qreal inset = qMax(4.0, qMin(w, h) * 0.015);
    const QRectF label(inset, inset, w - 2 * inset, h - 2 * inset);
    p.setPen(QPen(QColor("#c4c8cc"), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(label, inset * 2, inset * 2);
    p.end();
    save(img, name);
}

// Grey and white checker tile for labels of other sizes.
static void checker()
{
    // 128 / 16 gives 8 fields each way. The even number makes the pattern continue without a break
    // when the tile is repeated.
    const int s = 128, c = 16;
    QImage img(s, s, QImage::Format_RGB32);
    QPainter p(&img);
    for (int y = 0; y < s; y += c)
        for (int x = 0; x < s; x += c)
            p.fillRect(x, y, c, c, ((x + y) / c) % 2 ? QColor("#cccccc") : Qt::white);
    p.end();
    save(img, "transparentback.png");
}

// A generic linear barcode: black bars on white with digits below.
static void fakeBarcode()
{
    const int w = 600, h = 468;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const int widths[] = {1, 2, 1, 3, 2, 1, 1, 2, 3, 1, 2, 1, 1, 3, 1, 2, 2, 1, 3, 1, 1, 2, 1, 1, 3, 2, 1, 2, 1, 3};
    const int n = int(sizeof(widths) / sizeof(widths[0]));
    const int module = 5;
    int x = 30;
    bool bar = true;
    // The widths are used in a circle until x reaches the right margin. The table has 30 entries,
    // an even number, so each pass starts with a bar again. One pass adds up to 51 modules or 255
    // pixels, so passes begin at x 30, 285 and 540.
    for (int i = 0; x < w - 30; i = (i + 1) % n) {
        const int bw = widths[i] * module;
        if (bar)
            p.fillRect(x, 20, qMin(bw, w - 30 - x), 360, Qt::black);
        // Gaps advance x as bars do, only without painting. The qMin above would cut a bar that
        // crossed into the right margin of 30.
        x += bw;
        bar = !bar;
    }
    QFont f(g_sans);
    f.setPixelSize(56);
    p.setFont(f);
    p.setPen(Qt::black);
    // The digits are fixed text; the bars come from the widths table and do not encode them.
    p.drawText(QRect(0, 385, w, 70), Qt::AlignCenter, "5 012345 678900");
    p.end();
    save(img, "fakebarcode.png");
}

// Summary tile icon of the report overviews: a white glyph, shown over a
// coloured circle.
static void reportIcon(const QString &name, QChar ch)
{
    const int s = 128;
    QImage img = blank(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Margins of 22% on each side leave 56% for the glyph, 71 pixels of 128, so that it stays
    // within the circle behind it.
    glyph(p, ch, QRectF(s * 0.22, s * 0.22, s * 0.56, s * 0.56), Qt::white);
    save(img, name);
}

int main(int argc, char *argv[])
{
    // Must come before QGuiApplication, which chooses its platform plugin while it is constructed.
    // The offscreen plugin lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and text painting need this object first. It also takes Qt's own options out of argc
    // and argv, so the arguments are counted after it.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: makeimages <fonts dir> <images dir>\n");
        return 2;
    }
    const QString fonts = QString::fromLocal8Bit(argv[1]);
    g_out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_out);
    const int fa = QFontDatabase::addApplicationFont(fonts + "/fontawesome-webfont.ttf");
    const int sans = QFontDatabase::addApplicationFont(fonts + "/LiberationSans-Bold.ttf");
    QFontDatabase::addApplicationFont(fonts + "/LiberationSans-Regular.ttf");
    // addApplicationFont returns -1 on failure. The icon font and the bold face are required,
    // since the two family names come from them; the regular face's result is not looked at.
    if (fa < 0 || sans < 0) {
        std::fprintf(stderr, "fonts not found in %s\n", argv[1]);
        return 1;
    }
    // Both families must be set before the first drawing call below, as glyph() and the text
    // functions read them from the globals.
    g_awesome = QFontDatabase::applicationFontFamilies(fa).value(0);
    g_sans = QFontDatabase::applicationFontFamilies(sans).value(0);

    tile("button_tagging.png", QChar(0xf02c));     // tags
    tile("button_goodsin.png", QChar(0xf090));     // sign-in
    tile("button_goodsout.png", QChar(0xf08b));    // sign-out
    tile("button_orders.png", QChar(0xf07a));      // shopping cart
    tile("button_locations.png", QChar(0xf041));   // map marker
    tile("button_planogram.png", QChar(0xf009));   // th-large
    tile("button_stockcheck.png", QChar(0xf046));  // check square
    tile("button_reports.png", QChar(0xf080));     // bar chart
    tile("button_templates.png", QChar(0xf03e));   // picture
    tile("button_campaigns.png", QChar(0xf0a1));   // bullhorn
    tile("button_displaymode.png", QChar(0xf26c)); // television
    tile("button_sync.png", QChar(0xf0ee));        // cloud upload
    title();
    framesdataLogo();
    background();
    wait("WaitNotew.png", Qt::white);
    wait("WaitNote.png", QColor("#344459"));
    clearIcon();
    lineEdit("lineedit-bg.png", QColor("#b4bcc6"), 1);
    lineEdit("lineedit-bg-focus.png", QColor("#4a90d9"), 2);
    textInput();
    backArrow();
    gear();
    kioskLogo();
    labelStock("label-80mm-x-48mm.png", 945, 567);
    labelStock("label-26mm-x-60mm.png", 313, 709);
    labelStock("label-37mm-x-83mm.png", 437, 980);
    checker();
    fakeBarcode();
    reportIcon("reporticon_interactionsessions.png", QChar(0xf0c0)); // users
    reportIcon("reporticon_interactions.png", QChar(0xf25a));        // hand pointer
    reportIcon("reporticon_interactionduration.png", QChar(0xf017)); // clock
    reportIcon("reporticon_sales.png", QChar(0xf07a));               // shopping cart
    reportIcon("reporticon_salesperday.png", QChar(0xf073));         // calendar
    return 0;
}
