// Wording and small helpers shared by the catalogue and player screens.
.pragma library

var turkish = Qt.locale("tr_TR")

// The text of a value that may be missing: "" for undefined and null.
function textOf(value) {
    return value === undefined || value === null ? "" : String(value)
}

// Whether the programme is on air at the time (ms since the epoch).
function onAir(programme, time) {
    return Number(programme.startsAt) <= time && time < Number(programme.endsAt)
}

// Whether the programme starts on the same day as the time.
function startsOnDayOf(programme, time) {
    return new Date(Number(programme.startsAt)).toDateString() === new Date(time).toDateString()
}

// A count in Turkish number format, without decimals: 12.345
function count(value) {
    return Number(value || 0).toLocaleString(turkish, "f", 0)
}

// The non-empty parts joined by two spaces, a middle dot and two spaces.
function facts(parts) {
    return parts.filter(function (part) { return part !== undefined && part !== null && String(part) !== "" })
        .join("  ·  ")
}

function kindWord(kind) {
    switch (kind) {
    case "live": return "Canlı TV"
    case "series": return "Dizi"
    case "episode": return "Bölüm"
    case "movie": return "Film"
    default: return "İçerik"
    }
}

function year(item) {
    var value = Number(item && item.releaseYear)
    return value > 0 ? String(value) : ""
}

// kind ":" id, the key of a focused poster.
function posterKey(item) {
    return item && item.kind !== undefined && item.id !== undefined ? item.kind + ":" + item.id : ""
}

function hasId(item) {
    return !!item && item.id !== undefined && item.id !== null && String(item.id) !== ""
}

// For searching lists of names: lower case, no diacritics, "ı" as "i".
function fold(text) {
    return String(text || "").toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "").replace(/ı/g, "i")
}
