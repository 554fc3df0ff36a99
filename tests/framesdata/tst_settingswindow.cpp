// The settings window's catalogue tab against the fake catalogue service:
// Verify, Confirm after agreeing to the terms, and "Update Images".

#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "fakeframesdata.h"
#include "../shell/shellfixture.h"

#include "framesdata/framesdataapi.h"
#include "framesdata/framesdatasettings.h"

// Drives the settings window of the loaded shell through one continuous session against a fake
// catalogue service that runs inside the test. The setup starts the service and stores two
// products without images before the main window loads. The single test function then depends on
// its own order: a successful Verify brings up the terms and Confirm, and the images are updated
// last. Results are read from the settings object, the service's request log and the products
// table.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

    ShellFixture f;
    FakeFramesData m_service;

    QQuickWindow *settingsWindow() const { return qobject_cast<QQuickWindow *>(f.named("settingswindow")); }

    // The visible control of the settings window showing `text`.
    static QObject *withText(QQuickItem *root, const QString &text)
    {
        if (!root)
            return nullptr;
        const auto children = root->childItems();
        for (QQuickItem *child : children) {
            // isVisible() also counts hidden parents, so a button on another tab is not found.
            // Asking for a clicked() signal without arguments passes over a plain label with the
            // same text.
            if (child->isVisible() && child->property("text").toString() == text && child->metaObject()->indexOfSignal("clicked()") >= 0)
                return child;
            if (QObject *o = withText(child, text))
                return o;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(SqlTest::exec("INSERT INTO manufacturers (manufacturer_id, title) VALUES (1, 'Northlight Optics')"));
        QVERIFY(SqlTest::exec("INSERT INTO products (product_id, sku, gtin, manufacturer_id, image) VALUES (1, 'A', 5060000000005, 1, '')"));
        // Uses manufacturer 0, not the row inserted above, and must still get an image.
        QVERIFY(SqlTest::exec("INSERT INTO products (product_id, sku, gtin, manufacturer_id, image) VALUES (2, 'B', 5060000000004, 0, '')"));
        f.setUp();
        QVERIFY(f.loadMain());
    }

    void verifyConfirmAndUpdateImages()
    {
        FramesDataSettings *fd = f.settings()->framesdata();
        QVERIFY(fd);
        fd->setFramesdatauser("demo");
        fd->setFramesdataszipcode("SW7 2AZ");
        fd->setFramesdatabzipcode("SW7 2AZ");
        fd->setFramesdatalocations(1);

        QQuickWindow *w = settingsWindow();
        QVERIFY(w);
        QMetaObject::invokeMethod(w, "show");
        QObject *tabs = ShellFixture::find(w->contentItem(), QStringLiteral("settingstabs"));
        QVERIFY(tabs);
        // Indexes start at 0, so this opens the third tab; its button is then polled for.
        tabs->setProperty("currentIndex", 2);
        QTRY_VERIFY_WITH_TIMEOUT(withText(w->contentItem(), "Verify"), 10000);

        ShellFixture::click(withText(w->contentItem(), "Verify"));
        QTRY_VERIFY_WITH_TIMEOUT(!fd->busy(), 10000);
        QCOMPARE(fd->verifysuccess(), QStringLiteral("Verification Successful!"));
        QVERIFY(fd->showterms());
        QTRY_VERIFY(withText(w->contentItem(), "Confirm"));

        fd->setAgreeterms(true);
        ShellFixture::click(withText(w->contentItem(), "Confirm"));
        QTRY_VERIFY_WITH_TIMEOUT(!fd->busy(), 10000);
        QCOMPARE(fd->verifysuccess(), QStringLiteral("Confirmation Successful!"));
        // Exactly one request: an agreement sent twice would fail here.
        QCOMPARE(m_service.requests("/api/signreadmeagreement").size(), 1);

        QTRY_VERIFY(withText(w->contentItem(), "Update Images"));
        ShellFixture::click(withText(w->contentItem(), "Update Images"));
        // Read without waiting, so the addresses must be stored by the time the click returns.
        // They keep the placeholder where a ticket would go: 5060000000005 gives
        // /api/images/101/5060000000005?auth=<placeholder>&size=Large.
        QCOMPARE(SqlTest::scalar("SELECT image FROM products WHERE product_id=1").toString(),
                 m_service.baseUrl() + "/api/images/101/5060000000005?auth=" + FramesDataApi::ticketPlaceholder() + "&size=Large");
        QCOMPARE(SqlTest::scalar("SELECT image FROM products WHERE product_id=2").toString(),
                 m_service.baseUrl() + "/api/images/105/5060000000004?auth=" + FramesDataApi::ticketPlaceholder() + "&size=Large");
        ShellFixture::shoot(w, QStringLiteral("settings-framesdata-confirmed"), ShellFixture::Still);
    }
};

RAVEL_TEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
