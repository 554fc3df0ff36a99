import QtQuick 2.2
import "."

ElementNotInThisBuild {
    pagetitle: "Location Details"
    property int stockinventory_id: 0
    property int location_id: 0
}
