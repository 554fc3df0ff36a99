#pragma once
// Product lists choose the rows of a search or filter off the interface
// thread: a test waits for them before it reads what they show.

#include "models/products/productsmodel.h"

#include <QObject>
#include <QtTest/QtTest>

// True once no product list under `root` is still choosing its rows.
inline bool productListsSettled(QObject *root, int guardMs = 120000)
{
    return QTest::qWaitFor(
        [root] {
            for (ProductsModel *m : root->findChildren<ProductsModel *>())
                if (m->searching())
                    return false;
            return true;
        },
        guardMs);
}
