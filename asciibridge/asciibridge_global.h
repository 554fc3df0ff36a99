/*
 * Exports the marked classes while building the library, imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(ASCIIBRIDGE_LIBRARY)
#define ASCIIBRIDGE_EXPORT Q_DECL_EXPORT
#else
#define ASCIIBRIDGE_EXPORT Q_DECL_IMPORT
#endif
