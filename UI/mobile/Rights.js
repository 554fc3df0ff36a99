.pragma library
// The rights a handheld page needs, by its file: the section and level of
// the desktop home screen's tile for the same function. Pages not listed
// need no right.

var pages = {
    "PageProductsHome.qml": ["permissions/products", "read"],
    "PageBarcodeToTag.qml": ["permissions/products", "read"],
    "PageGoodsInboundHome.qml": ["permissions/goodsin", "read"],
    "PageGoodsOutboundHome.qml": ["permissions/goodsout", "read"],
    "PageLocationsHome.qml": ["permissions/locations", "read"],
    "PagePlanogramHome.qml": ["permissions/planograms", "read"],
    "PageStockInventoryHome.qml": ["permissions/stockchecks", "read"],
    "PageReportsHome.qml": ["permissions/reports", "read"],
    "FormOrder.qml": ["permissions/tags", "write"],
    "PageOrdersHome.qml": ["permissions/tags", "write"],
    "PageUntagProducts.qml": ["permissions/tags", "write"]
}

function mayOpen(settings, page) {
    var need = pages[page]
    if (need === undefined)
        return true
    return settings.loggedIn && settings.secureAccess(need[0], need[1])
}

var denied = "You do not have permission to access this section."
