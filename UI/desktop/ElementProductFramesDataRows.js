.pragma library

// The catalogue rows of a product's details: each shows the catalogue
// model's property named by its prefix and its label without spaces. The
// catalogue's own record identifiers show only in debug mode.
var styleLabels = ["ManufacturerFramesMasterID", "BrandFramesMasterID", "CollectionFramesMasterID",
    "StyleFramesMasterID", "Manufacturer Name", "Brand Name", "Collection Name", "Style Name", "Style Status",
    "Style Created On", "Style Discontinued On", "Style Last Modified On", "Product Group", "Age", "Gender",
    "Material", "MaterialDescription", "Precious Metal", "Precious Metal Description", "Country", "Temple",
    "Temple Description", "Bridge", "Bridge Description", "Lens", "Lens Description", "Trim", "Trim Description",
    "Clip Sunglass", "Clip Sunglass Description", "Sideshields", "Sideshields Description", "Edge Type",
    "Case Type", "Case Description", "Hinge", "Rim", "Frame Shape", "Shape Description", "Month Intro",
    "Year Intro", "Features", "FramePDID", "Frames PD", "Frames PD Description", "Lens Vision",
    "Lens Vision Description", "RX", "RX Description", "Warranty", "Warranty Description", "Style New",
    "Best Seller", "Market", "Frame Type"]
var configurationLabels = ["StyleFramesMasterID", "ConfigurationFramesMasterID", "Configuration FPC", "UPC", "SKU",
    "Frame Color Group", "Frame Color", "Frame Color Code", "Lens Color", "Lens Color Code", "Eye Size", "A", "B",
    "ED", "ED Angle", "Temple Length", "Bridge Size", "DBL", "STS", "Circumference", "Z Tilt", "FCRV",
    "Changed Price", "New Price", "Complete Price", "Front Price", "Temples Price", "Half Temples Price",
    "Price Description", "Price Last Modified On", "Configuration Image Name", "Configuration Last Modified On",
    "Configuration Created On", "Configuration Status", "Configuration Default", "Market", "Currency"]
var styleDebug = ["ManufacturerFramesMasterID", "BrandFramesMasterID", "CollectionFramesMasterID",
    "StyleFramesMasterID", "FramePDID"]
var configurationDebug = ["StyleFramesMasterID", "ConfigurationFramesMasterID"]

function build() {
    var out = []
    for (var i = 0; i < styleLabels.length; ++i)
        out.push({ prefix: "fds", label: styleLabels[i], debug: styleDebug.indexOf(styleLabels[i]) >= 0 })
    for (var j = 0; j < configurationLabels.length; ++j)
        out.push({ prefix: "fdc", label: configurationLabels[j],
                   debug: configurationDebug.indexOf(configurationLabels[j]) >= 0 })
    return out
}

var rows = build()
