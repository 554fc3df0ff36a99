import QtQuick 2.2

// A continuous scan at the reader's current power, without the timed power
// sweep; the reader's timed-scan values come back when polling ends or the
// owner goes.
QtObject {
    id: root
    property var saved: null
    readonly property bool hasReader: typeof reader !== "undefined" && reader !== null
    readonly property bool polling: hasReader && reader.polling

    function start() {
        if (!hasReader)
            return
        if (!saved)
            saved = { minpower: reader.timedminpower, maxpower: reader.timedmaxpower, polling: reader.timedpolling }
        reader.timedminpower = reader.powerpercent
        reader.timedmaxpower = reader.powerpercent
        reader.timedpolling = false
        reader.pollStart()
    }

    function end() {
        if (polling)
            reader.pollEnd()
        restore()
    }

    function restore() {
        if (!saved || !hasReader)
            return
        reader.timedminpower = saved.minpower
        reader.timedmaxpower = saved.maxpower
        reader.timedpolling = saved.polling
        saved = null
    }

    Component.onDestruction: restore()
}
