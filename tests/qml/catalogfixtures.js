// Catalogue items and page answers for the Quick Tests of the catalogue screens.
.pragma library

var scope = "9:v1"

function item(kind, id, extra) {
    var result = {
        kind: kind, id: String(id), title: kind + " " + id, scope: scope, seriesID: "",
        categoryID: "7", categoryName: "Aksiyon", artworkURL: "", releaseYear: 2021, description: ""
    }
    if (kind === "live") {
        result.releaseYear = 0
        result.liveCategoryTitle = "Haber"
        result.countryTitle = "Türkiye"
    }
    for (var key in extra)
        result[key] = extra[key]
    return result
}

function list(kind, count, first) {
    var rows = []
    for (var i = 0; i < count; ++i)
        rows.push(item(kind, (first || 1) + i))
    return rows
}

// An answer for pageItems: 36 rows a page, counted from 1.
function pager(rows) {
    return function (page) {
        return page >= 1 ? rows.slice((page - 1) * 36, page * 36) : []
    }
}

// An answer for searchItems: 36 results from an offset.
function slicer(rows) {
    return function (offset) {
        return offset >= 0 ? rows.slice(offset, offset + 36) : []
    }
}

function shelf(id, title, items) {
    return { id: id, title: title, items: items }
}

// Every item of a visual tree (list contents included) whose objectName
// starts with the prefix.
function named(root, prefix) {
    var found = []
    var seen = []
    function walk(node) {
        if (!node || seen.indexOf(node) >= 0)
            return
        seen.push(node)
        if (String(node.objectName || "").indexOf(prefix) === 0)
            found.push(node)
        var children = node.children || []
        for (var i = 0; i < children.length; ++i)
            walk(children[i])
        if (node.contentItem)
            walk(node.contentItem)
    }
    walk(root)
    return found
}
