import QtQuick 2.2
import "."

ElementNotInThisBuild {
    property string port: ""
    pagetitle: "Nordic ID Reader Settings"
}
