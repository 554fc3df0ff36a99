import QtQuick 2.4
import QtQuick.Layouts 1.1

// The base of the template builder's zone panels. A panel shows the active
// zone of the builder it stands in and writes what the user changes into
// that zone through the model; taking up a newly active zone (zoneChosen)
// writes nothing.
ColumnLayout {
    id: panel

    readonly property var builder: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    // Set while the panel's controls take up the active zone.
    property bool loading: false

    // Emitted when another zone becomes active and once when created.
    signal zoneChosen()

    function zone() { return builder ? builder.activeMap() : null }
    function boardItem() { return builder ? builder.boardItem() : null }
    function isZone(types) { return builder !== null && builder.validZone(types) }
    function canWrite(types) {
        return !loading && builder !== null && !builder.selecting && builder.validZone(types)
    }
    function stored(key) {
        var z = zone()
        return z ? z[key] : undefined
    }
    function write(key, value) {
        builder.updateZoneValue(builder.activeZone, key, value)
    }
    // Sets a control's property without the change being taken for an edit.
    function show(control, property, value) {
        var was = loading
        loading = true
        control[property] = value
        loading = was
    }

    Connections {
        target: panel.builder
        function onActiveZoneChanged() { panel.zoneChosen() }
    }
    Component.onCompleted: zoneChosen()
}
