import QtQuick 2.2
import "."

ElementNotInThisBuild {
    pagetitle: "Quick Scan"
}
