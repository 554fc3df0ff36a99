#pragma once
// Prices and the account currency's form of them, as the product pages show
// them: a currency with pence, one without a minor unit and one with three
// decimals. Call from a test's _data function.

#include <QString>
#include <QtTest/QtTest>

inline void priceInCurrencyRows()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("shown");
    QTest::newRow("GBP") << "GBP" << 12.5 << QString::fromUtf8("£12.50");
    QTest::newRow("JPY") << "JPY" << 1999.0 << QString::fromUtf8("￥1,999");
    QTest::newRow("KWD") << "KWD" << 2.5 << QString::fromUtf8("2.500");
}
