// Tagging from the handheld against the local Ravel server and the
// simulated handheld reader, checked in the database: the encoding page
// (free, linked and overwritten tag, no tag, failed write), the
// barcode-to-tag page (free and linked tag, unknown barcode, no tag) and
// the barcode-to-database page against the fake catalogue service and
// the product finder's signal bar.

#include "handheldpages.h"
#include "../framesdata/fakeframesdata.h"
#include "framesdata/framesdatasettings.h"
#include "platform/nurapi/nursim.h"

#include <QApplication>
#include <QQmlProperty>
#include <QSqlQuery>
#include <QtWebEngine>
#include <memory>

using namespace HandheldPages;

namespace {
const char *kFreeTag = "E2801160600002084D5AF101";

// The live product that a live tag's EPC belongs to; 0 for none.
int productOfTag(const QString &epc)
{
    return scalar(QStringLiteral("SELECT pi.product_id FROM transponders t JOIN productinstances pi ON "
                                 "pi.transponder_id=t.transponder_id AND pi.status=0 WHERE t.status=0 AND t.epc='%1'")
                      .arg(epc))
        .toInt();
}

int taggedItems(int product_id)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM productinstances pi JOIN transponders t ON "
                                 "t.transponder_id=pi.transponder_id AND t.status=0 WHERE pi.status=0 AND "
                                 "pi.product_id=%1").arg(product_id))
        .toInt();
}
} // namespace

class TestProductTagging : public QObject, public Session
{
    Q_OBJECT

public:
    TestProductTagging() : Session(Options::readerPages()) {}

private:
    int m_product = 0;      // the product written in the tests
    int m_other = 0;        // a product that holds a tag already
    QString m_linkedTag;    // a tag of m_other

    QString status() { return control("statustext")->property("text").toString(); }

    void pull()
    {
        reader()->setTriggerState(true);
        QCoreApplication::processEvents();
        reader()->setTriggerState(false);
        QCoreApplication::processEvents();
    }

    // The simulated device behind the writing reader.
    int simDevice()
    {
        for (int id = 0; id < 64; ++id)
            if (!NurSim::handlesOf(id).isEmpty())
                return id;
        return -1;
    }

    void openEncoding()
    {
        popToBottom();
        pushPage("EncodingAnimation.qml", {{"objectName", "EncodingAnimation"}, {"product_id", m_product}});
        QVERIFY(waitFor("EncodingAnimation"));
        QCOMPARE(reader()->mode(), 2);
        QMetaObject::invokeMethod(f.current(), "refresh");
    }

private slots:
    void initTestCase()
    {
        START_HANDHELD();
        settings()->setDebugmode(true);
        QVERIFY(reader()->primaryReader());

        m_product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
        // a product with a few tags: the tests retire some of them
        QSqlQuery q("SELECT pi.product_id, MIN(t.epc) FROM productinstances pi JOIN transponders t ON "
                    "t.transponder_id=pi.transponder_id AND t.status=0 WHERE pi.status=0 AND pi.product_id<>"
                    + QString::number(m_product) + " GROUP BY pi.product_id HAVING COUNT(*)>=3 LIMIT 1");
        QVERIFY(q.next());
        m_other = q.value(0).toInt();
        m_linkedTag = q.value(1).toString();
    }

    void cleanupTestCase() { stopHandheld(); }

    void cleanup()
    {
        const int device = simDevice();
        if (device >= 0)
            NurSim::setFailure(device, "NurApiWriteTagByEPC", 0);
        m_sim->setTags({});
        checkWarnings();
    }

    // A free tag is written for the product and linked to it; the page
    // syncs and closes.
    void encodeFreeTag()
    {
        const int before = taggedItems(m_product);
        QVERIFY(m_sim->setTags({kFreeTag}));
        openEncoding();
        pull();
        QCOMPARE(status(), QString("Writing Complete"));
        QVERIFY(!reader()->isWaiting());
        QCOMPARE(taggedItems(m_product), before + 1);
        QCOMPARE(productOfTag(kFreeTag), 0);
        // closes after the delay
        QVERIFY(QTest::qWaitFor([&] { return f.currentName() != "EncodingAnimation"; }, 10000));
    }

    // No tag in range: the page says so and stays ready for the next pull.
    void encodeNoTag()
    {
        openEncoding();
        const int before = taggedItems(m_product);
        pull();
        QCOMPARE(status(), QString("No Tag Detected, Pull The Trigger To Try Again"));
        QVERIFY(!reader()->isWaiting());
        // the page's closing timer is not running: it stays
        for (QObject *o : f.current()->findChildren<QObject *>()) {
            if (o->inherits("QQmlTimer"))
                QVERIFY(!o->property("running").toBool());
        }
        QCOMPARE(f.currentName(), QString("EncodingAnimation"));
        QCOMPARE(taggedItems(m_product), before);
    }

    // A tag linked to another product asks first; the overwrite pull
    // writes it for this product and retires the old tag with the option.
    void encodeLinkedTag()
    {
        QVERIFY(m_sim->setTags({m_linkedTag}));
        openEncoding();
        const int before = taggedItems(m_product);
        const int otherBefore = taggedItems(m_other);
        pull();
        QVERIFY(control("confirm")->property("visible").toBool());
        QCOMPARE(taggedItems(m_product), before);
        // a pull before the overwrite is confirmed does nothing
        pull();
        QCOMPARE(taggedItems(m_product), before);
        reader()->setDecreasestockonwrite(true);
        f.click(control("overwrite"));
        QVERIFY(reader()->confirmoverwrite());
        pull();
        QCOMPARE(status(), QString("Writing Complete"));
        QCOMPARE(taggedItems(m_product), before + 1);
        QCOMPARE(productOfTag(m_linkedTag), 0);
        QCOMPARE(taggedItems(m_other), otherBefore - 1);
        reader()->setDecreasestockonwrite(false);
    }

    // A failed write says so and still closes.
    void encodeFailedWrite()
    {
        QVERIFY(m_sim->setTags({"E2801160600002084D5AF202"}));
        openEncoding();
        const int device = simDevice();
        QVERIFY(device >= 0);
        NurSim::setFailure(device, "NurApiWriteTagByEPC", 4096);
        const int before = taggedItems(m_product);
        pull();
        QCOMPARE(status(), QString("Writing Failed"));
        QCOMPARE(taggedItems(m_product), before);
        QVERIFY(QTest::qWaitFor([&] { return f.currentName() != "EncodingAnimation"; }, 10000));
    }

    // Barcode, then trigger pulls: a free tag is written at once, a linked
    // one on the next pull, in the database.
    void barcodeToTag()
    {
        popToBottom();
        const QString gtin = "401234567890";
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("UPDATE products SET gtin=%1 WHERE product_id=%2").arg(gtin).arg(m_product)));
        pushPage("PageBarcodeToTag.qml", {{"objectName", "PageBarcodeToTag"}});
        QVERIFY(waitFor("PageBarcodeToTag"));
        QCOMPARE(reader()->mode(), 4);

        // unknown barcode, catalogue not in use
        HandheldSim::scanBarcode(reader(), "999999999999");
        QCOMPARE(status(), QString("Barcode didn't match any existing products, try again"));
        QVERIFY(!control("productcard")->property("visible").toBool());

        // a product found: mode 5, the pull finds no tag
        HandheldSim::scanBarcode(reader(), gtin + "7");
        QVERIFY(status().startsWith("Product '"));
        QCOMPARE(reader()->mode(), 5);
        pull();
        QCOMPARE(status(), QString("No tag found, try again"));

        // a free tag is written at once
        const int before = taggedItems(m_product);
        QVERIFY(m_sim->setTags({"E2801160600002084D5AF303"}));
        pull();
        QVERIFY2(status().startsWith("Writing Complete"), qPrintable(status()));
        QCOMPARE(reader()->mode(), 0);
        QCOMPARE(taggedItems(m_product), before + 1);

        // a linked tag waits for the overwrite pull in mode 2
        QSqlQuery tag(QStringLiteral("SELECT t.epc FROM productinstances pi JOIN transponders t ON "
                                     "t.transponder_id=pi.transponder_id AND t.status=0 WHERE pi.status=0 AND "
                                     "pi.product_id=%1 LIMIT 1").arg(m_other));
        QVERIFY(tag.next());
        const QString linked = tag.value(0).toString();
        HandheldSim::scanBarcode(reader(), gtin);
        QVERIFY(m_sim->setTags({linked}));
        pull();
        QVERIFY2(status().startsWith("Tag already linked to '"), qPrintable(status()));
        QCOMPARE(reader()->mode(), 2);
        QCOMPARE(taggedItems(m_product), before + 1);
        pull();
        QVERIFY2(status().startsWith("Writing Complete"), qPrintable(status()));
        QCOMPARE(taggedItems(m_product), before + 2);
    }


    // Barcodes added to the database: the catalogue's product is created
    // once, a local one only shown, an unknown one reported.
    void barcodeToDatabase()
    {
        FakeFramesData catalogue;
        if (!catalogue.start())
            QSKIP(qPrintable(catalogue.errorString()));
        FramesDataSettings *account = settings()->framesdata();
        account->setFramesdatauser("demo");
        account->setFramesdataszipcode("SW7 2AZ");
        account->setFramesdatabzipcode("SW7 2AZ");
        account->updateToken();
        QTRY_VERIFY(account->showframesdata());
        popToBottom();
        pushPage("PageBarcodeToDatabase.qml", {{"objectName", "PageBarcodeToDatabase"}});
        QVERIFY(waitFor("PageBarcodeToDatabase"));
        QCOMPARE(reader()->mode(), 4);
        const int before = scalar("SELECT COUNT(*) FROM products WHERE status=0").toInt();

        // a catalogue frame the shop does not hold yet
        HandheldSim::scanBarcode(reader(), "012345678905");
        QTRY_VERIFY2(status().contains("found in Frames Data and added to database"), qPrintable(status()));
        QCOMPARE(scalar("SELECT COUNT(*) FROM products WHERE status=0").toInt(), before + 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM products WHERE status=0 AND sku='MER-HAL-GLD50'").toInt(), 1);
        QVERIFY(control("productcard")->property("visible").toBool());

        // the same barcode again is a local product now
        HandheldSim::scanBarcode(reader(), "012345678905");
        QVERIFY2(status().endsWith("found, pull the trigger again to scan for next barcode"), qPrintable(status()));
        QCOMPARE(scalar("SELECT COUNT(*) FROM products WHERE status=0").toInt(), before + 1);

        HandheldSim::scanBarcode(reader(), "5060000000997");
        QVERIFY(!control("productcard")->property("visible").toBool());
        QTRY_COMPARE(status(), QString("No product with that barcode found in Frames Data, try again"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM products WHERE status=0").toInt(), before + 1);
        HandheldSim::scanBarcode(reader(), "");
        QCOMPARE(status(), QString("No barcode found, try again"));

        // leaving through the header posts a sync
        QMetaObject::invokeMethod(f.named("header"), "back");
        QVERIFY(QTest::qWaitFor([&] { return f.currentName() == "PageHomeScreen" && idle(); }, 90000));
        account->setFramesdatauser("");
        popToBottom();
    }

    // The finder's bar follows the signal of the product's tags only.
    void finder()
    {
        popToBottom();
        QSqlQuery tag(QStringLiteral("SELECT t.epc FROM productinstances pi JOIN transponders t ON "
                                     "t.transponder_id=pi.transponder_id AND t.status=0 WHERE pi.status=0 AND "
                                     "pi.product_id=%1 LIMIT 1").arg(m_other));
        QVERIFY(tag.next());
        const QString epc = tag.value(0).toString();
        QVERIFY(m_sim->setTags({kFreeTag}));
        pushPage("PageProductFinder.qml", {{"objectName", "PageProductFinder"}, {"product_id", m_other}});
        QVERIFY(waitFor("PageProductFinder"));
        QCOMPARE(reader()->mode(), 3);
        // a whole search round (the reader waits, then answers) found only the free tag
        QSignalSpy round(reader(), &RavelController::isWaitingChanged);
        QTRY_VERIFY(round.count() >= 2);
        QCOMPARE(reader()->signalstrength(), 0.0);
        QCOMPARE(control("signaltext")->property("text").toString(), QString("0%"));
        QVERIFY(m_sim->setTags({kFreeTag, epc}));
        QTRY_VERIFY(reader()->signalstrength() > 0.0);
        const QString expected = QString::number(qRound(reader()->signalstrength() * 100)) + "%";
        QTRY_COMPARE(control("signaltext")->property("text").toString(), expected);
        // leaving the finder stops the search
        popToBottom();
        QTRY_COMPARE(reader()->signalstrength(), 0.0);
    }
};

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    TestProductTagging tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_producttagging.moc"
