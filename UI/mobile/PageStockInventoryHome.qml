import QtQuick 2.2
import "."

ElementNotInThisBuild {
    pagetitle: "Run Stock Check"
    property int location_id: 0
}
