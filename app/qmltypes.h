#pragma once

// Placeholder camera and gallery types of the handheld documents.
void registerQmlTypes();
// The reader driver type, registered after the reader controller exists.
void registerReaderQmlTypes();
// The model types of "com.merovant.ravel" 1.0, in their fixed order.
void registerModelQmlTypes();
