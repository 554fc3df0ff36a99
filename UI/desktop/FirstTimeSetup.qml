import QtQuick 2.2
import "."

ElementDeviceForm {
    id: root
    pagetitle: "First Time Setup"
    width: 1280
    height: 720

    function refresh() {}

    onSave: appsettings.saveDeviceSettings()
}
