#pragma once
// Every test's QTRY_* wait ends as soon as its condition holds. Qt's bound of
// 5 s is a guess at a machine's speed that a loaded machine misses (a page's
// load or a sync's answer behind other tests), so the bound here is wide:
// a wait that ends there is a fault, not a slow machine. Included before
// every test source (tests/CMakeLists.txt).
#include <QtTest/qtestcase.h>

#define RAVEL_TRY_TIMEOUT 60000

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), RAVEL_TRY_TIMEOUT)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), RAVEL_TRY_TIMEOUT)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, RAVEL_TRY_TIMEOUT)
