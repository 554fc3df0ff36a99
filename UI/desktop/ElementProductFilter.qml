import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Layouts 1.3
import QtQuick.Controls 2.2 as QQC2
import com.merovant.ravel 1.0
import "."

// Edits the criteria of the product filter model given in `model`, and
// saves, loads, copies, deletes and clears named filters. The panel keeps
// no criteria of its own and changes none of them until the user does.
Item {
    id: root

    property var model
    property bool saveopen: false
    property bool loadopen: false
    property bool refreshing: false
    property bool showproductsbutton: false
    property bool showagefilters: false
    // The day the age presets count from; the calendars end on it.
    property date today: new Date()

    signal showProducts()

    readonly property string noFilterTitle: " - No Filter Currently Loaded - "

    width: 500
    height: maingrid.implicitHeight > 100 ? maingrid.implicitHeight : 500

    // A date at noon of its day, so that no time zone moves it to another day.
    function dayOf(d) {
        return new Date(d.getFullYear(), d.getMonth(), d.getDate(), 12, 0, 0)
    }
    function validDate(d) {
        return d !== undefined && d !== null && d instanceof Date && !isNaN(d.getTime())
    }
    function isoDate(d) {
        if (!validDate(d))
            return ""
        var m = d.getMonth() + 1
        var day = d.getDate()
        return d.getFullYear() + "-" + (m < 10 ? "0" : "") + m + "-" + (day < 10 ? "0" : "") + day
    }
    function modelDate(name) {
        if (!root.model)
            return undefined
        var d = root.model[name]
        return validDate(d) ? dayOf(d) : undefined
    }
    function setModelDate(name, d) {
        if (!root.model)
            return
        root.model[name] = validDate(d) ? isoDate(d) : ""
    }

    function reload() {
        if (!root.model)
            return
        refreshing = true
        for (var b = 0; b < choices.count; ++b) {
            var section = choices.itemAt(b)
            if (!section)
                continue
            var cells = section.box.gridchildren
            for (var i = 0; i < cells.length; ++i) {
                var cell = cells[i]
                if (cell.checked === true || cell.checked === false)
                    cell.checked = root.model[section.entry.has](cell.elementid)
            }
        }
        refreshing = false
    }

    // The stock-age modes, run when the user picks one.
    function chooseAgeMode(mode) {
        agesearchtype.searchtype = mode
        var now = dayOf(root.today)
        if (mode === "none") {
            setModelDate("stockyoungerdate", undefined)
            setModelDate("stockolderdate", undefined)
            return
        }
        var start = mode === "older" ? new Date(2015, 0, 1, 12, 0, 0) : now
        setModelDate("stockyoungerdate", start)
        setModelDate("stockolderdate", now)
        calstart.selectedDate = start
        calend.selectedDate = now
        restyle(calstart)
        restyle(calend)
    }
    // Pressing a day on the start or the end calendar.
    function pickStart(day) {
        var d = dayOf(day)
        setModelDate("stockyoungerdate", d)
        calstart.selectedDate = d
        var end = modelDate("stockolderdate")
        if (end !== undefined && d > end) {
            setModelDate("stockolderdate", d)
            calend.selectedDate = d
        }
        restyle(calstart)
        restyle(calend)
    }
    function pickEnd(day) {
        var d = dayOf(day)
        setModelDate("stockolderdate", d)
        calend.selectedDate = d
        var start = modelDate("stockyoungerdate")
        if (start !== undefined && d < start) {
            setModelDate("stockyoungerdate", d)
            calstart.selectedDate = d
        }
        restyle(calstart)
        restyle(calend)
    }
    function restyle(calendar) {
        calendar.style = calendar.style
    }
    // The mode a model's stored dates show as.
    function ageModeOf() {
        return modelDate("stockyoungerdate") !== undefined || modelDate("stockolderdate") !== undefined ? "range"
                                                                                                          : "none"
    }

    function priceIndexOf(pricegroup) {
        for (var i = 0; i < filterprices.rowCount(); ++i) {
            if (filterprices.get(i).productpricegroup_id === pricegroup)
                return i
        }
        return -1
    }

    // The price field box shows the model's price group.
    function showPricegroup() {
        pricefield.currentIndex = root.model ? priceIndexOf(root.model.pricegroup) : -1
    }

    onModelChanged: {
        console.log("model changed, reloading")
        showPricegroup()
        agesearchtype.searchtype = ageModeOf()
        reload()
    }

    Connections {
        target: root.model ? root.model : null
        ignoreUnknownSignals: true
        function onSaveFailed(message) {
            errorpopupmessage.text = message
            errorPopup.open()
        }
        function onPricegroupChanged() {
            root.showPricegroup()
        }
    }

    ProductFiltersModel { id: filtersmodel }
    CategoriesModel { id: categoriesmodel }
    BrandsModel { id: brandsmodel }
    ManufacturersModel { id: manufacturersmodel }
    ProductFilterPrices { id: filterprices }
    ProductFieldsModel {
        id: fieldsmodel
        exclude: ["gtin", "sku", "title"]
    }
    ListModel {
        id: searchstringmodel
        ListElement { text: "Contains"; value: "contains" }
        ListElement { text: "Starts With"; value: "starts" }
        ListElement { text: "Ends With"; value: "ends" }
        ListElement { text: "Exact Match Only"; value: "exact" }
        ListElement { text: "Is Blank"; value: "isnull" }
        ListElement { text: "Is Not Blank"; value: "isnotnull" }
    }
    ExclusiveGroup { id: agesearchtypeGroup }

    function matchIndexOf(value) {
        var found = 0
        for (var i = 0; i < searchstringmodel.count; ++i) {
            if (searchstringmodel.get(i).value === value)
                found = i
        }
        return found
    }

    ColumnLayout {
        id: maingrid
        width: root.width

        // Saved filters
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            ElementStyledRowLayout {
                color: "lightgrey"
                Layout.fillWidth: true
                Label { text: "Saved Filters"; font.bold: true; Layout.fillWidth: true }
            }
            ElementStyledGridLayout {
                border.width: 1
                border.color: "lightgrey"
                Layout.fillWidth: true
                columns: 1
                Text {
                    visible: !root.loadopen && !root.saveopen
                    text: "Current Filter:"
                }
                RowLayout {
                    visible: !root.loadopen && !root.saveopen
                    Layout.fillWidth: true
                    Text {
                        objectName: "filtertitle"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        text: root.model ? root.model.title : root.noFilterTitle
                    }
                    Button {
                        objectName: "savechangesbutton"
                        text: "Save Changes"
                        visible: root.model ? root.model.filter_id !== 0 : false
                        onClicked: root.model.save()
                    }
                    Button {
                        objectName: "saveasbutton"
                        text: root.model && root.model.filter_id !== 0 ? "Save As New Copy" : "Save As"
                        enabled: !!root.model
                        onClicked: {
                            root.model.filter_id = 0
                            root.model.title = ""
                            root.saveopen = true
                            savetitlefield.forceActiveFocus()
                        }
                    }
                    Button {
                        objectName: "deletebutton"
                        text: "Delete"
                        visible: root.model ? root.model.filter_id !== 0 : false
                        onClicked: {
                            root.model.trash()
                            root.model.filter_id = 0
                            root.model.clear()
                            root.reload()
                        }
                    }
                    Button {
                        objectName: "loadbutton"
                        text: "Load"
                        enabled: !!root.model
                        onClicked: {
                            filtersmodel.reset()
                            root.loadopen = true
                        }
                    }
                    Button {
                        objectName: "clearallbutton"
                        text: "Clear All"
                        enabled: !!root.model
                        onClicked: {
                            root.model.filter_id = 0
                            root.model.clear()
                            root.reload()
                        }
                    }
                }
                Text {
                    visible: root.loadopen
                    text: "Existing Filter:"
                }
                RowLayout {
                    visible: root.loadopen
                    Layout.fillWidth: true
                    ComboBox {
                        id: existingfilters
                        objectName: "existingfilters"
                        model: filtersmodel
                        textRole: "title"
                        implicitWidth: 100
                        implicitHeight: 30
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "chooseloadbutton"
                        text: "Load"
                        onClicked: {
                            var row = existingfilters.currentIndex
                            var id = row >= 0 && row < filtersmodel.rowCount() ? filtersmodel.get(row).filter_id : 0
                            root.model.load(id ? id : 0)
                            root.reload()
                            root.loadopen = false
                        }
                    }
                    Button {
                        objectName: "chooseCancelbutton"
                        text: "Cancel"
                        onClicked: root.loadopen = false
                    }
                }
                Text {
                    visible: root.saveopen
                    text: "Filter Title:"
                }
                RowLayout {
                    visible: root.saveopen
                    Layout.fillWidth: true
                    TextField {
                        id: savetitlefield
                        objectName: "savetitlefield"
                        Layout.fillWidth: true
                        text: root.model ? root.model.title : ""
                        onTextChanged: if (root.model && root.saveopen && root.model.title !== text) root.model.title = text
                    }
                    Button {
                        objectName: "titlesavebutton"
                        text: "Save"
                        onClicked: {
                            root.saveopen = false
                            root.model.save()
                            filtersmodel.reset()
                        }
                    }
                    Button {
                        objectName: "titlecancelbutton"
                        text: "Cancel"
                        onClicked: {
                            if (root.model.filter_id === 0)
                                root.model.title = root.noFilterTitle
                            root.saveopen = false
                        }
                    }
                }
            }
        }

        // Match count
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            ElementStyledRowLayout {
                color: "lightgrey"
                Layout.fillWidth: true
                Label { text: "Current Filter Matches"; font.bold: true; Layout.fillWidth: true }
                Button {
                    objectName: "showproductsbutton"
                    text: "Show Products"
                    visible: root.showproductsbutton
                    onClicked: root.showProducts()
                }
            }
            ElementStyledGridLayout {
                border.width: 1
                border.color: "lightgrey"
                Layout.fillWidth: true
                Text {
                    objectName: "matchingtext"
                    text: (root.model ? root.model.matchingproducts : 0) + " Products"
                }
            }
        }

        // Category, brand and manufacturer choice
        Repeater {
            id: choices
            model: [
                { label: "Category", listmodel: categoriesmodel, idrole: "category_id", has: "hasCategory",
                  add: "addCategory", remove: "removeCategory", titleprop: "categoriestitle", log: "catselect" },
                { label: "Brand", listmodel: brandsmodel, idrole: "brand_id", has: "hasBrand",
                  add: "addBrand", remove: "removeBrand", titleprop: "brandstitle", log: "braselect" },
                { label: "Manufacturer", listmodel: manufacturersmodel, idrole: "manufacturer_id",
                  has: "hasManufacturer", add: "addManufacturer", remove: "removeManufacturer",
                  titleprop: "manufacturerstitle", log: "" }
            ]
            delegate: ColumnLayout {
                id: choice
                readonly property var entry: modelData
                property alias showall: options.showall
                property alias box: selectbox
                spacing: 0
                Layout.fillWidth: true
                objectName: entry.label.toLowerCase() + "section"
                ElementStyledRowLayout {
                    color: "lightgrey"
                    Layout.fillWidth: true
                    Label {
                        id: options
                        property bool showall: false
                        text: choice.entry.label
                        font.bold: true
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: choice.entry.label.toLowerCase() + "optionsbutton"
                        text: options.showall ? "Hide Options" : "Show Options"
                        onClicked: options.showall = !options.showall
                    }
                }
                ElementStyledGridLayout {
                    id: selectbox
                    objectName: choice.entry.label.toLowerCase() + "select"
                    border.width: 1
                    border.color: "lightgrey"
                    Layout.fillWidth: true
                    columns: Math.max(1, Math.floor(choice.width / 250))
                    Repeater {
                        model: choice.entry.listmodel
                        // a 250-wide cell; `checked` and `elementid` are what reload() reads
                        delegate: Item {
                            id: cell
                            property int elementid: model[choice.entry.idrole]
                            property alias checked: tick.checked
                            objectName: choice.entry.label.toLowerCase() + "box" + elementid
                            width: 250
                            Layout.preferredWidth: 250
                            implicitHeight: tick.implicitHeight
                            visible: tick.checked || options.showall
                            CheckBox {
                                id: tick
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, parent.width)
                                text: model.title
                                checked: root.model ? root.model[choice.entry.has](cell.elementid) : false
                                onCheckedChanged: {
                                    if (!root.model)
                                        return
                                    if (root.refreshing) {
                                        if (choice.entry.log)
                                            console.log(choice.entry.log + " failed still refreshing: " + cell.elementid)
                                        return
                                    }
                                    if (choice.entry.log)
                                        console.log(choice.entry.log + " changed: " + cell.elementid)
                                    // a box created ticked agrees with the model already
                                    if (checked === root.model[choice.entry.has](cell.elementid))
                                        return
                                    if (checked)
                                        root.model[choice.entry.add](cell.elementid, text)
                                    else
                                        root.model[choice.entry.remove](cell.elementid)
                                }
                            }
                        }
                    }
                    Label {
                        text: " - Any - "
                        Layout.fillWidth: true
                        visible: !options.showall && (root.model ? root.model[choice.entry.titleprop] === " - Any - " : true)
                    }
                }
            }
        }

        // Prices
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            ElementStyledRowLayout {
                color: "lightgrey"
                Layout.fillWidth: true
                Label { text: "Price Filtering"; font.bold: true; Layout.fillWidth: true }
                Button {
                    objectName: "priceclearbutton"
                    text: "Clear"
                    onClicked: {
                        if (!root.model)
                            return
                        root.model.pricemin = ""
                        root.model.pricemax = ""
                    }
                }
            }
            ElementStyledGridLayout {
                border.width: 1
                border.color: "lightgrey"
                Layout.fillWidth: true
                columns: 3
                Label { text: "Price Field" }
                ComboBox {
                    id: pricefield
                    objectName: "pricefield"
                    Layout.preferredWidth: 220
                    model: filterprices
                    textRole: "titlecode"
                    // follows the model's price group; only the user's choice writes it
                    Component.onCompleted: root.showPricegroup()
                    onCountChanged: root.showPricegroup()
                    onActivated: {
                        if (!root.model || index < 0)
                            return
                        var id = filterprices.get(index).productpricegroup_id
                        console.log("Setting pricegroup:" + id)
                        root.model.pricegroup = id
                    }
                }
                Item { Layout.fillWidth: true }
                Label { text: "Minimum Price" }
                TextField {
                    objectName: "pricemin"
                    implicitWidth: 150
                    implicitHeight: 30
                    text: root.model ? root.model.pricemin : ""
                    onTextChanged: if (root.model && root.model.pricemin !== text) root.model.pricemin = text
                }
                Item { Layout.fillWidth: true }
                Label { text: "Maximum Price" }
                TextField {
                    objectName: "pricemax"
                    implicitWidth: 150
                    implicitHeight: 30
                    text: root.model ? root.model.pricemax : ""
                    onTextChanged: if (root.model && root.model.pricemax !== text) root.model.pricemax = text
                }
                Item { Layout.fillWidth: true }
            }
        }

        // Stock
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            ElementStyledRowLayout {
                color: "lightgrey"
                Layout.fillWidth: true
                Label { text: "In Stock Filtering"; font.bold: true; Layout.fillWidth: true }
                Button {
                    objectName: "stockclearbutton"
                    text: "Clear"
                    onClicked: {
                        if (!root.model)
                            return
                        root.model.instock = false
                        root.model.instockany = false
                        checkinstock.checked = false
                        checkinstockany.checked = false
                    }
                }
            }
            ElementStyledGridLayout {
                border.width: 1
                border.color: "lightgrey"
                Layout.fillWidth: true
                columns: 1
                CheckBox {
                    id: checkinstock
                    objectName: "checkinstock"
                    text: "In Stock At This Location"
                    Layout.preferredWidth: 300
                    checked: root.model ? root.model.instock : false
                    onCheckedChanged: {
                        if (root.model && root.model.instock !== checked)
                            root.model.instock = checked
                        if (checked)
                            checkinstockany.checked = false
                    }
                }
                CheckBox {
                    id: checkinstockany
                    objectName: "checkinstockany"
                    text: "In Stock At Any Location"
                    Layout.preferredWidth: 300
                    checked: root.model ? root.model.instockany : false
                    onCheckedChanged: {
                        if (root.model && root.model.instockany !== checked)
                            root.model.instockany = checked
                        if (checked)
                            checkinstock.checked = false
                    }
                }
            }
        }

        // Text searches
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            ElementStyledRowLayout {
                color: "lightgrey"
                Layout.fillWidth: true
                Label { text: "Custom Filtering"; font.bold: true; Layout.fillWidth: true }
            }
            ElementStyledGridLayout {
                border.width: 1
                border.color: "lightgrey"
                Layout.fillWidth: true
                columns: 2
                Repeater {
                    model: [
                        { label: "SKU", key: "sku", typeprop: "searchskutype", textprop: "searchskustring" },
                        { label: "GTIN", key: "gtin", typeprop: "searchgtintype", textprop: "searchgtinstring" },
                        { label: "Title", key: "title", typeprop: "searchtitletype", textprop: "searchtitlestring" },
                        { label: "Other Fields", key: "field", typeprop: "searchfieldtype", textprop: "searchfieldstring" }
                    ]
                    delegate: Label {
                        text: modelData.label
                        Layout.row: index
                        Layout.column: 0
                    }
                }
                Repeater {
                    model: [
                        { key: "sku", typeprop: "searchskutype", textprop: "searchskustring" },
                        { key: "gtin", typeprop: "searchgtintype", textprop: "searchgtinstring" },
                        { key: "title", typeprop: "searchtitletype", textprop: "searchtitlestring" },
                        { key: "field", typeprop: "searchfieldtype", textprop: "searchfieldstring" }
                    ]
                    delegate: RowLayout {
                        id: searchrow
                        readonly property var entry: modelData
                        readonly property string matchtype: root.model ? root.model[entry.typeprop] : "contains"
                        Layout.row: index
                        Layout.column: 1
                        Layout.fillWidth: true
                        // only the user's choices write the model
                        readonly property string searchfield: root.model ? root.model.searchfield : ""
                        onMatchtypeChanged: matchcombo.currentIndex = root.matchIndexOf(matchtype)
                        onSearchfieldChanged: fieldchooser.show()
                        ComboBox {
                            id: fieldchooser
                            objectName: "searchfieldchooser"
                            visible: searchrow.entry.key === "field"
                            model: fieldsmodel
                            textRole: "title"
                            implicitHeight: 30
                            function show() {
                                currentIndex = searchrow.entry.key === "field" ? fieldsmodel.indexOf(searchrow.searchfield) : -1
                            }
                            Component.onCompleted: show()
                            onCountChanged: show()
                            onActivated: {
                                if (!root.model || searchrow.entry.key !== "field" || index < 0)
                                    return
                                var field = fieldsmodel.getField(index)
                                if (field !== root.model.searchfield)
                                    root.model.searchfield = field
                            }
                        }
                        ComboBox {
                            id: matchcombo
                            objectName: searchrow.entry.key + "matchtype"
                            model: searchstringmodel
                            textRole: "text"
                            implicitWidth: 100
                            implicitHeight: 30
                            Component.onCompleted: currentIndex = root.matchIndexOf(searchrow.matchtype)
                            onActivated: {
                                if (!root.model || index < 0)
                                    return
                                var value = searchstringmodel.get(index).value
                                if (value !== root.model[searchrow.entry.typeprop])
                                    root.model[searchrow.entry.typeprop] = value
                            }
                        }
                        TextField {
                            objectName: searchrow.entry.key + "searchtext"
                            implicitWidth: 150
                            implicitHeight: 30
                            visible: searchrow.matchtype !== "isnull" && searchrow.matchtype !== "isnotnull"
                            text: root.model ? root.model[searchrow.entry.textprop] : ""
                            onTextChanged: {
                                if (root.model && root.model[searchrow.entry.textprop] !== text)
                                    root.model[searchrow.entry.textprop] = text
                            }
                        }
                    }
                }
            }
        }

        // Stock age
        ColumnLayout {
            objectName: "agesection"
            spacing: 0
            Layout.fillWidth: true
            visible: root.showagefilters
            ElementStyledRowLayout {
                color: "lightgrey"
                Layout.fillWidth: true
                Label {
                    text: "Stock Age Filtering (only available for RFID tagged products)"
                    font.bold: true
                    Layout.fillWidth: true
                }
            }
            ElementStyledGridLayout {
                border.width: 1
                border.color: "lightgrey"
                Layout.fillWidth: true
                columns: 2
                Text {
                    id: agesearchtype
                    objectName: "agesearchtype"
                    property string searchtype: "none"
                    text: "Age Search Type"
                }
                RowLayout {
                    Repeater {
                        model: [
                            { text: "None", mode: "none" },
                            { text: "Products Newer Than Date", mode: "younger" },
                            { text: "Products Older Than Date", mode: "older" },
                            { text: "Products Within Date Range", mode: "range" }
                        ]
                        delegate: RadioButton {
                            objectName: "age" + modelData.mode
                            text: modelData.text
                            exclusiveGroup: agesearchtypeGroup
                            checked: agesearchtype.searchtype === modelData.mode
                            onClicked: root.chooseAgeMode(modelData.mode)
                        }
                    }
                }
                Text {
                    visible: agesearchtype.searchtype !== "none"
                    text: agesearchtype.searchtype === "range" ? "Between Dates:"
                        : agesearchtype.searchtype === "older" ? "Products Older Than:" : "Products Newer Than:"
                }
                RowLayout {
                    visible: agesearchtype.searchtype !== "none"
                    Text {
                        objectName: "youngerdatetext"
                        visible: agesearchtype.searchtype === "younger" || agesearchtype.searchtype === "range"
                        text: root.model && root.validDate(root.model.stockyoungerdate)
                              ? root.model.stockyoungerdate.toLocaleDateString(Qt.locale(), Locale.ShortFormat) : ""
                    }
                    Text {
                        visible: agesearchtype.searchtype === "range"
                        text: " - "
                    }
                    Text {
                        objectName: "olderdatetext"
                        visible: agesearchtype.searchtype === "older" || agesearchtype.searchtype === "range"
                        text: root.model && root.validDate(root.model.stockolderdate)
                              ? root.model.stockolderdate.toLocaleDateString(Qt.locale(), Locale.ShortFormat) : ""
                    }
                }
                RowLayout {
                    id: dateoptions
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    Calendar {
                        id: calstart
                        objectName: "calstart"
                        visible: agesearchtype.searchtype === "younger" || agesearchtype.searchtype === "range"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 80
                        weekNumbersVisible: false
                        minimumDate: new Date(2015, 0, 1, 12, 0, 0)
                        maximumDate: root.dayOf(root.today)
                        selectedDate: root.modelDate("stockyoungerdate") !== undefined
                                      ? root.modelDate("stockyoungerdate") : root.dayOf(root.today)
                        onPressed: root.pickStart(date)
                        style: rangeStyle
                    }
                    Calendar {
                        id: calend
                        objectName: "calend"
                        visible: agesearchtype.searchtype === "older" || agesearchtype.searchtype === "range"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 80
                        weekNumbersVisible: false
                        minimumDate: new Date(2015, 0, 1, 12, 0, 0)
                        maximumDate: root.dayOf(root.today)
                        selectedDate: root.modelDate("stockolderdate") !== undefined
                                      ? root.modelDate("stockolderdate") : root.dayOf(root.today)
                        onPressed: root.pickEnd(date)
                        style: rangeStyle
                    }
                }
            }
        }

        Item { width: 10; height: 10 }
    }

    Component {
        id: rangeStyle
        CalendarStyle {
            dayDelegate: Rectangle {
                readonly property var start: root.modelDate("stockyoungerdate")
                readonly property var end: root.modelDate("stockolderdate")
                readonly property var day: root.dayOf(styleData.date)
                readonly property bool inRange: start !== undefined && end !== undefined && day >= start
                                                && day <= end
                color: styleData.selected ? "orange" : inRange ? "#ffe4b2" : "white"
                Text {
                    anchors.centerIn: parent
                    text: styleData.date.getDate()
                    color: styleData.selected ? "white"
                         : styleData.valid && styleData.visibleMonth ? "black" : "lightgrey"
                }
            }
        }
    }

    QQC2.Popup {
        id: errorPopup
        objectName: "errorPopup"
        modal: true
        width: errorpopupcol.implicitWidth + 40
        height: errorpopupcol.implicitHeight + 40
        x: ((typeof approot !== "undefined" ? approot.width : root.width) - (width + 60)) / 2
        y: ((typeof approot !== "undefined" ? approot.height : root.height) - (height + 120)) / 2
        ColumnLayout {
            id: errorpopupcol
            anchors.fill: parent
            spacing: 10
            Label { text: "Unable To Save Filter"; font.bold: true }
            Text {
                id: errorpopupmessage
                objectName: "errorpopupmessage"
                text: "An error occured"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 300
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
            }
            Button {
                objectName: "errorokbutton"
                text: "OK"
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                onClicked: errorPopup.close()
            }
        }
    }
}
