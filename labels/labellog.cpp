/*
 * Defines the label text category; its info level keeps debug messages off.
 */
#include "labels/labellog.h"

Q_LOGGING_CATEGORY(lcLabelText, "ravel.labels.text", QtInfoMsg)
