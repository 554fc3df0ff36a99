.pragma library
// Who may change a shipment from this device: "permissions/goodsin" write
// where the current location receives it, "permissions/goodsout" write
// where it sends it; at a location that is neither end, either right.

function mayWrite(settings, sender, recipient) {
    if (!settings || !settings.loggedIn)
        return false
    var here = settings.location_id
    var goodsin = settings.secureAccess("permissions/goodsin", "write")
    var goodsout = settings.secureAccess("permissions/goodsout", "write")
    if (here !== 0 && here === recipient && here === sender)
        return goodsin && goodsout
    if (here !== 0 && here === recipient)
        return goodsin
    if (here !== 0 && here === sender)
        return goodsout
    return goodsin || goodsout
}

var denied = "You do not have permission to change this shipment."
var deniedRequest = "You do not have permission to change this transfer request."
var deniedLocation = "You do not have permission to add locations."
