import QtQuick 2.2
import "."

ElementNotInThisBuild {
    property int quickscan_id: 0
    pagetitle: "Quick Scan"
}
