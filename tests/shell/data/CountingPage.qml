import QtQuick 2.2

// A page that counts the calls of its refresh().
Item {
    property int refreshes: 0
    function refresh() { refreshes += 1 }
}
