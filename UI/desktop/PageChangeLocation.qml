import QtQuick 2.2
import "."

ElementDeviceForm {
    id: root
    pagetitle: "Change Location Settings"
    showBack: true
    width: 1280
    height: 720

    function refresh() {}

    Component.onCompleted: appsettings.device_title = appsettings.deviceRowTitle()

    onSave: {
        if (appsettings.saveDeviceSettings())
            stackView.pop()
    }
    onBack: stackView.cleanPop()
}
