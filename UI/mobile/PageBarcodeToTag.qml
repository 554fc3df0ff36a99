import QtQuick 2.2
import "."

ElementNotInThisBuild {
    pagetitle: "Read Barcode Write Tag"
}
