import QtQuick 2.2
import "."

// The stock of all stores (-1) or in transit (-2): the location page's
// details and current stock, without history, breakdowns or stock editing.
PageLocationDetails {
    showhistory: false
}
