// Pure functions of product images, currency, check digits and the media
// folder check.

#include "common/testenv.h"

#include "app/core/mediapath.h"
#include "app/ravelhelper.h"
#include "app/core/logsafe.h"
#include "framesdata/framesdataapi.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QUrl>

class TestProductImages : public QObject
{
    Q_OBJECT

private:
    // The tests append relative paths directly, so they rely on the root ending with a slash.
    static QString root() { return MediaPath::root(); }
    // Puts a file below the media root so that a helper finds a local copy. QVERIFY returns only
    // from this function, so after a failed open the calling test continues and its own comparison
    // runs as well.
    static void touch(const QString &rel)
    {
        const QString path = root() + rel;
        // QFile::open() creates the file but not its missing parent folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // A null value removes the key, while an empty but non-null string is stored as an empty
    // value. The names given to QSettings select the store and have to match the one the helpers
    // read.
    static void setSetting(const QString &key, const QString &value)
    {
        QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        if (value.isNull())
            s.remove(key);
        else
            s.setValue(key, value);
    }
    static QString local(const QString &rel) { return QUrl::fromLocalFile(root() + rel).toString(); }
    // Takes the prefix from the helper, so the rows stay valid when the catalogue address changes.
    static QString cat(const QString &rest) { return RavelHelper::catalogueImagePrefix() + rest; }

private slots:
    void init()
    {
        TestEnv::clearSettings();
        // Deletes the whole folder that MediaPath::root() names, so the root must be one used for
        // tests only. A file left from an earlier row would turn a "no copy" case into a local
        // hit.
        QDir(root()).removeRecursively();
    }

    void checkDigit_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("expected");
        // Weights 3 and 1 alternate from the right: 400638133393 adds up to 89, and 1 is missing
        // to the next multiple of ten.
        QTest::newRow("EAN-13 from 12") << "400638133393" << "4006381333931";
        // With eleven digits the leftmost one has weight 3, not 1 as with twelve, so the weights
        // have to be counted from the right. The sum is 58, which gives 2.
        QTest::newRow("UPC-A from 11") << "03600029145" << "036000291452";
        QTest::newRow("EAN-8 from 7") << "9638507" << "96385074";
        QTest::newRow("empty") << "" << "";
        // The X adds nothing but keeps its place and stays in the output: 2 times 1 plus 1 times 3
        // is 5, and 5 more make ten. The next row with 0 in its place gives the same digit.
        QTest::newRow("non-digit counts 0") << "12X" << "12X5";
        QTest::newRow("same as zero") << "120" << "1205";
        // A sum of 0 must give the digit 0; a plain "10 minus remainder" would append 10.
        QTest::newRow("all zero") << "000000000000" << "0000000000000";
    }
    void checkDigit()
    {
        QFETCH(QString, digits);
        QFETCH(QString, expected);
        QCOMPARE(RavelHelper::addCheckDigit(digits), expected);
    }

    void currencyLocale_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("locale");
        QTest::newRow("GBP") << "GBP" << "en_gb";
        QTest::newRow("gbp") << "gbp" << "en_gb";
        QTest::newRow("EUR") << "EUR" << "nl_nl";
        QTest::newRow("USD") << "USD" << "en_us";
        QTest::newRow("empty") << "" << "en_us";
        // Case is ignored but blanks are not trimmed, so this code is not recognised and gets the
        // en_us fallback.
        QTest::newRow("leading space") << " GBP" << "en_us";
    }
    void currencyLocale()
    {
        QFETCH(QString, code);
        QFETCH(QString, locale);
        QCOMPARE(RavelHelper::currencyLocale(code).toString(), locale);
    }

    void formatCurrency_data()
    {
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // The expected texts come from QLocale itself, so these rows check the choice of locale
        // and the parsing, not the exact characters.
        QTest::newRow("GBP") << QVariant(1234.5) << "GBP" << QLocale("en_GB").toCurrencyString(1234.5);
        QTest::newRow("EUR") << QVariant(1234.5) << "EUR" << QLocale("nl_NL").toCurrencyString(1234.5);
        QTest::newRow("USD") << QVariant(1234.5) << "USD" << QLocale("en_US").toCurrencyString(1234.5);
        // A code beyond the three main ones is formatted in a locale of its own currency, not with
        // the en_us fallback.
        QTest::newRow("other, in its own currency") << QVariant(1234.5) << "CHF" << QLocale("de_CH").toCurrencyString(1234.5);
        QTest::newRow("comma in SEK") << QVariant("12,50") << "SEK" << QLocale("sv_SE").toCurrencyString(12.5);
        QTest::newRow("text with dot") << QVariant("12.50") << "GBP" << QLocale("en_GB").toCurrencyString(12.5);
        QTest::newRow("not a number") << QVariant("abc") << "GBP" << QLocale("en_GB").toCurrencyString(0.0);
        QTest::newRow("comma in EUR") << QVariant("12,50") << "EUR" << QLocale("nl_NL").toCurrencyString(12.5);
        // In GBP the comma is not a decimal mark. The text counts as 0 instead of being read as
        // 1250 or 12.5.
        QTest::newRow("comma in GBP is no number") << QVariant("12,50") << "GBP" << QLocale("en_GB").toCurrencyString(0.0);
    }
    void formatCurrency()
    {
        QFETCH(QVariant, amount);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(RavelHelper::formatCurrency(amount, code).toString(), expected);
    }

    void formatCurrencyTexts()
    {
        // The three locales' own forms.
        QCOMPARE(RavelHelper::formatCurrency(1234.5, "GBP").toString(), QString::fromUtf8("£1,234.50"));
        QCOMPARE(RavelHelper::formatCurrency(1234.5, "USD").toString(), QStringLiteral("$1,234.50"));
        const QString eur = RavelHelper::formatCurrency(1234.5, "EUR").toString();
        // Sign and number are looked for separately, so neither the order nor the kind of blank
        // between them matters.
        QVERIFY2(eur.contains(QString::fromUtf8("€")) && eur.contains(QStringLiteral("1.234,50")), qPrintable(eur));
    }

    void amountValue_data()
    {
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << QVariant(7.25) << "GBP" << 7.25;
        QTest::newRow("dot text with blanks") << QVariant(" 12.50 ") << "GBP" << 12.5;
        QTest::newRow("comma EUR") << QVariant("12,50") << "EUR" << 12.5;
        // In EUR the dot separates thousands and the comma the decimals, so 1.234,50 is 1234.5,
        // not 1.234.
        QTest::newRow("grouped EUR") << QVariant("1.234,50") << "EUR" << 1234.5;
        QTest::newRow("comma GBP") << QVariant("12,50") << "GBP" << 0.0;
        QTest::newRow("comma USD") << QVariant("12,50") << "USD" << 0.0;
        QTest::newRow("empty") << QVariant("") << "EUR" << 0.0;
        // A currency sign is not stripped; it makes the whole text invalid and the amount 0.
        QTest::newRow("currency sign") << QVariant(QString::fromUtf8("£5")) << "GBP" << 0.0;
        QTest::newRow("invalid") << QVariant() << "GBP" << 0.0;
    }
    void amountValue()
    {
        QFETCH(QVariant, amount);
        QFETCH(QString, code);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a tiny relative difference, but against 0.0 only an exact 0
        // passes, which suits the rows for invalid text.
        QCOMPARE(RavelHelper::amountValue(amount, code), expected);
    }

    void getImage_data()
    {
        QTest::addColumn<QString>("cacheurl");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("localFile");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("expected");
        const QString srv = "http://srv/imagecache/u/";
        // A file on disk wins over the server, although a cacheurl is set.
        QTest::newRow("cached, local copy") << srv << "" << "products/source/a.jpg" << "ravel://products/source/a.jpg" << local("products/source/a.jpg");
        // The relative path is appended directly to the cacheurl, which therefore has to end with
        // a slash.
        QTest::newRow("cached, no copy") << srv << "" << "" << "ravel://products/source/a.jpg" << srv + "products/source/a.jpg";
        QTest::newRow("cached, no copy, no cacheurl") << "" << "" << "" << "ravel://products/source/a.jpg" << "products/source/a.jpg";
        // A reference that climbs out of the media folder gives no address at all; it must not be
        // passed on to the server form either.
        QTest::newRow("escaping reference") << srv << "" << "" << "ravel://../../etc/passwd" << "";
        // Backslashes count as separators, so the two ".." parts lead out of the folder here as
        // well.
        QTest::newRow("escaping reference, backslash") << srv << "" << "" << "ravel://products\\..\\..\\x" << "";
        const QString oldTok = "11111111-1111-1111-1111-111111111111";
        const QString newTok = "22222222-2222-2222-2222-222222222222";
        // Only the auth value is exchanged; size, fpc and their order stay as they were.
        QTest::newRow("catalogue, token replaced") << srv << newTok << "" << cat("?auth=" + oldTok + "&size=XL&fpc=9") << cat("?auth=" + newTok + "&size=XL&fpc=9");
        QTest::newRow("catalogue path form") << srv << newTok << "" << cat("/7/123?auth=" + oldTok + "&size=Large") << cat("/7/123?auth=" + newTok + "&size=Large");
        // Without a token the result is empty, so the outdated one in the stored address is not
        // used again.
        QTest::newRow("catalogue, no token held") << srv << "" << "" << cat("?auth=" + oldTok + "&size=XL&fpc=9") << "";
        // The token replaces an existing auth value and is not added to an address that has none.
        QTest::newRow("catalogue without auth") << srv << newTok << "" << cat("?size=XL&fpc=9") << cat("?size=XL&fpc=9");
        QTest::newRow("other web address") << srv << "" << "" << "http://example.com/a.png" << "http://example.com/a.png";
        QTest::newRow("resource") << srv << "" << "" << "qrc:/images/a.png" << "qrc:/images/a.png";
        QTest::newRow("empty") << srv << "" << "" << "" << "";
    }
    void getImage()
    {
        QFETCH(QString, cacheurl);
        QFETCH(QString, token);
        QFETCH(QString, localFile);
        QFETCH(QString, image);
        QFETCH(QString, expected);
        setSetting("cacheurl", cacheurl);
        // Set for each row, even when blank, so that the ticket of a previous row cannot decide
        // the result.
        FramesDataApi::setStoredTicket(token);
        if (!localFile.isEmpty())
            touch(localFile);
        QCOMPARE(RavelHelper::getImage(image).toString(), expected);
    }

    void getImageKeepsType()
    {
        const QUrl url("http://example.com/a.png");
        const QVariant out = RavelHelper::getImage(url);
        // Callers that pass a QUrl get a QUrl back instead of a string, and an invalid value stays
        // invalid.
        QCOMPARE(int(out.type()), int(QVariant::Url));
        QVERIFY(!RavelHelper::getImage(QVariant()).isValid());
    }

    void getImageSmall_data()
    {
        QTest::addColumn<QString>("cacheurl");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("localFile");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("expected");
        const QString srv = "http://srv/imagecache/u/";
        const QString tok = "22222222-2222-2222-2222-222222222222";
        const QString old = "11111111-1111-1111-1111-111111111111";
        QTest::newRow("cached -> local small") << srv << "" << "products/small/a.jpg" << "ravel://products/source/a.jpg" << local("products/small/a.jpg");
        QTest::newRow("cached -> server small") << srv << "" << "" << "ravel://products/source/a.jpg" << srv + "products/small/a.jpg";
        // The input may already be an address produced by getImage(), so the file form has to be
        // recognised and its "source" folder exchanged for "small".
        QTest::newRow("local copy -> local small") << srv << "" << "products/small/a.jpg" << local("products/source/a.jpg") << local("products/small/a.jpg");
        // With no small file on disk the server's small copy is used, even though the input
        // pointed to a local file.
        QTest::newRow("local copy -> server small") << srv << "" << "" << local("products/source/a.jpg") << srv + "products/small/a.jpg";
        QTest::newRow("server copy -> server small") << srv << "" << "" << srv + "products/source/a.jpg" << srv + "products/small/a.jpg";
        // Two changes apply to a catalogue address: the current token goes in, and size becomes
        // Thumb, whether it was XL here or Large in the next row.
        QTest::newRow("catalogue XL") << srv << tok << "" << cat("?auth=" + old + "&size=XL&fpc=9") << cat("?auth=" + tok + "&size=Thumb&fpc=9");
        QTest::newRow("catalogue Large") << srv << tok << "" << cat("/7/1?auth=" + old + "&size=Large") << cat("/7/1?auth=" + tok + "&size=Thumb");
        QTest::newRow("catalogue Thumb") << srv << tok << "" << cat("?auth=" + old + "&size=Thumb&id=3") << cat("?auth=" + tok + "&size=Thumb&id=3");
        QTest::newRow("catalogue, no token") << srv << "" << "" << cat("?auth=" + old + "&size=XL&fpc=9") << "";
        // Any text starts with an empty prefix, so an unset cacheurl must not make a foreign
        // address look like a server copy; its "source" folder has to stay.
        QTest::newRow("web address, no cacheurl") << "" << "" << "" << "http://example.com/source/a.png" << "http://example.com/source/a.png";
    }
    void getImageSmall()
    {
        QFETCH(QString, cacheurl);
        QFETCH(QString, token);
        QFETCH(QString, localFile);
        QFETCH(QString, image);
        QFETCH(QString, expected);
        setSetting("cacheurl", cacheurl);
        FramesDataApi::setStoredTicket(token);
        if (!localFile.isEmpty())
            touch(localFile);
        QCOMPARE(RavelHelper::getImageSmall(image).toString(), expected);
    }

    void getImageURL_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("expected");
        const QString srv = "http://srv/imagecache/u/";
        QTest::newRow("local copy") << local("products/source/a.jpg") << srv + "products/source/a.jpg";
        QTest::newRow("cached address unchanged") << "ravel://products/source/a.jpg" << "ravel://products/source/a.jpg";
        QTest::newRow("server copy unchanged") << srv + "products/source/a.jpg" << srv + "products/source/a.jpg";
    }
    void getImageURL()
    {
        QFETCH(QString, image);
        QFETCH(QString, expected);
        setSetting("cacheurl", "http://srv/imagecache/u/");
        QCOMPARE(RavelHelper::getImageURL(image).toString(), expected);
    }

    void storableImage_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("expected");
        const QString srv = "http://srv/imagecache/u/";
        const QString tok = "22222222-2222-2222-2222-222222222222";
        // Local and server copy lead back to the same reference, so a stored value depends neither
        // on this machine's folder nor on the cacheurl.
        QTest::newRow("local copy") << local("products/source/a.jpg") << "ravel://products/source/a.jpg";
        QTest::newRow("server copy") << srv + "products/source/a.jpg" << "ravel://products/source/a.jpg";
        // The placeholder takes the token's place, which keeps the auth parameter there for a
        // later replacement without storing the token.
        QTest::newRow("catalogue keeps no token") << cat("/7/1?auth=" + tok + "&size=Large")
                                                  << cat("/7/1?auth=" + RavelHelper::catalogueTokenPlaceholder() + "&size=Large");
        // A file outside the media folder has no reference form and is kept unchanged.
        QTest::newRow("file elsewhere") << "file:///tmp/elsewhere/a.jpg" << "file:///tmp/elsewhere/a.jpg";
        QTest::newRow("cached stays") << "ravel://products/source/a.jpg" << "ravel://products/source/a.jpg";
    }
    void storableImage()
    {
        QFETCH(QString, image);
        QFETCH(QString, expected);
        setSetting("cacheurl", "http://srv/imagecache/u/");
        QCOMPARE(RavelHelper::storableImage(image), expected);
    }

    void logTextLeavesTokenOut()
    {
        const QString tok = "22222222-2222-2222-2222-222222222222";
        const QString masked = LogSafe::redactedText(cat("?auth=" + tok + "&size=XL&fpc=9"));
        QVERIFY(!masked.contains(tok));
        // The auth key stays with an empty value, so the log still shows that the address had one,
        // and the other parameters remain readable.
        QCOMPARE(masked, cat("?auth=&size=XL&fpc=9"));
    }

    void mediaPathResolve_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cached") << "ravel://products/source/a.jpg" << "products/source/a.jpg";
        QTest::newRow("relative") << "products/a.jpg" << "products/a.jpg";
        // The first ".." only leaves "products", the second leaves the root, so the path has to be
        // judged as a whole.
        QTest::newRow("inner dot-dot") << "ravel://products/../../x" << "";
        QTest::newRow("parent") << "ravel://../x" << "";
        QTest::newRow("absolute") << "ravel:///etc/passwd" << "";
        QTest::newRow("backslash parent") << "ravel://..\\x" << "";
        QTest::newRow("drive") << "ravel://C:/x" << "";
        QTest::newRow("empty") << "ravel://" << "";
        // A harmless "." is cleaned away; not each dot segment leads to a refusal.
        QTest::newRow("dot segments inside") << "ravel://products/./a.jpg" << "products/a.jpg";
    }
    void mediaPathResolve()
    {
        QFETCH(QString, ref);
        QFETCH(QString, expected);
        const QString resolved = MediaPath::resolve(ref);
        // An empty expectation means the reference is refused. It needs its own branch, since
        // cleaning root() plus an empty text would give the root folder itself.
        if (expected.isEmpty())
            QCOMPARE(resolved, QString());
        else
            QCOMPARE(resolved, QDir::cleanPath(root() + expected));
    }

    void mediaPathReference()
    {
        QCOMPARE(MediaPath::toReference(root() + "products/a.jpg"), QStringLiteral("ravel://products/a.jpg"));
        // The text begins with the root, but the ".." leads to a neighbouring folder, so comparing
        // prefixes before cleaning the path would accept it.
        QCOMPARE(MediaPath::toReference(root() + "../web2/a.jpg"), QString());
        QCOMPARE(MediaPath::toReference("/tmp/a.jpg"), QString());
    }
};

RAVEL_TEST_MAIN(TestProductImages)
#include "tst_productimages.moc"
