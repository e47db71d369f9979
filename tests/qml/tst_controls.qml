import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/qml"

ShellTestCase {
    id: testCase
    name: "Controls"

    Component {
        id: buttonComponent
        ActionButton {}
    }

    Component {
        id: iconStage
        Rectangle {
            property alias icon: icon
            color: "black"
            MacIcon {
                id: icon
                size: 48
                color: "white"
            }
        }
    }

    Component {
        id: catalogButtonComponent
        CatalogButton {}
    }

    Component {
        id: selectComponent
        SelectBox {}
    }

    Component {
        id: linkComponent
        AccessLink {
            text: "Destek"
        }
    }

    TextMetrics {
        id: metrics
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    function createButton(properties) {
        var button = createTemporaryObject(buttonComponent, testCase, properties)
        verify(button)
        return button
    }

    function textWidth(text, size) {
        metrics.font.pixelSize = size || 14
        metrics.text = text
        return metrics.advanceWidth
    }

    function test_symbols_data() {
        return [
            { tag: "×", glyph: "close" }, { tag: "▶", glyph: "play" }, { tag: "♡", glyph: "heart" },
            { tag: "♥", glyph: "heart-fill" }, { tag: "‹", glyph: "prev" }, { tag: "›", glyph: "next" },
            { tag: "✓", glyph: "check" }, { tag: "＋", glyph: "plus" }, { tag: "★", glyph: "" },
        ]
    }

    function test_symbols(data) {
        var button = createButton({ symbol: data.tag, text: "İzle" })
        compare(button.glyph, data.glyph)
        compare(button.label, data.glyph !== "" ? "İzle" : "★  İzle")
        var alone = createButton({ symbol: data.tag })
        compare(alone.label, data.glyph !== "" ? "" : "★")
    }

    function test_ink_data() {
        return [
            { tag: "plain", properties: {}, ink: "#f9f6f3", fill: "#282529", border: "#1fffffff" },
            { tag: "prominent", properties: { prominent: true }, ink: "#ffffff", fill: "#bd263c", border: "#1fffffff" },
            { tag: "light", properties: { light: true }, ink: "#100f11", fill: "#f9f6f3", border: "#1fffffff" },
            { tag: "quiet", properties: { quiet: true }, ink: "#f9f6f3", fill: "#00000000", border: "#00000000" },
            { tag: "selected", properties: { selected: true }, ink: "#f9f6f3", fill: "#443b42", border: "#ff5261" },
            { tag: "disabled", properties: { enabled: false, prominent: true }, ink: "#b8b1b6", fill: "#282529",
              border: "#1fffffff" },
        ]
    }

    function test_ink(data) {
        var properties = { text: "Listeme ekle", symbol: "＋" }
        for (var key in data.properties)
            properties[key] = data.properties[key]
        var button = createButton(properties)
        compare(button.ink, data.ink)
        compare(button.background.color, data.fill)
        compare(button.background.border.color, data.border)
    }

    function test_size_data() {
        return [
            { tag: "glyph and text", properties: { symbol: "▶", text: "İzle" }, extra: 23 + 38 },
            { tag: "quiet glyph and text", properties: { symbol: "▶", text: "İzle", quiet: true }, extra: 23 + 22 },
            { tag: "text only", properties: { text: "Vazgeç" }, extra: 38 },
            { tag: "glyph only", properties: { symbol: "×" }, extra: 15 + 8 },
        ]
    }

    function test_size(data) {
        var button = createButton(data.properties)
        compare(button.height, 38)
        var label = data.properties.text || ""
        compare(button.implicitWidth, Math.max(38, (label !== "" ? textWidth(label) : 0) + data.extra))
        compare(button.handlesPlaybackKeys, true)
    }

    function test_accessibleLabelAndToolTip() {
        var button = createButton({ symbol: "✓", text: "Listemde", accessibleLabel: "Listemden çıkar", x: 100, y: 100 })
        compare(button.Accessible.name, "Listemden çıkar")
        var tip = child(button, "actionToolTip")
        compare(tip.visible, false)
        hoverUntil(button, function () { return tip.visible })
        compare(tip.contentItem.text, "Listemden çıkar")
        compare(tip.contentItem.textFormat, Text.PlainText)

        // Without a delay a tip that were meant to show would show at once.
        var same = createButton({ text: "Vazgeç", x: 400, y: 100 })
        compare(same.Accessible.name, "Vazgeç")
        var sameTip = child(same, "actionToolTip")
        sameTip.delay = 0
        hoverUntil(same, function () { return same.hovered })
        compare(sameTip.visible, false)
        tryCompare(tip, "visible", false)
    }

    // The catalogue button's tooltip is made on its first hover, over the
    // button's middle, and is the same one on every later hover.
    function test_catalogButtonToolTipOnFirstHover() {
        var button = createTemporaryObject(catalogButtonComponent, testCase,
                                           { glyph: "more", label: "Film seçenekleri", x: 200, y: 150 })
        var other = createTemporaryObject(catalogButtonComponent, testCase, { text: "Yenile", x: 400, y: 150 })
        compare(findChild(button, "catalogButtonToolTip"), null)

        hoverUntil(button, function () {
            var made = findChild(button, "catalogButtonToolTip")
            return made !== null && made.visible
        })
        var tip = child(button, "catalogButtonToolTip")
        compare(tip.contentItem.text, "Film seçenekleri")
        compare(tip.contentItem.textFormat, Text.PlainText)
        tryCompare(tip, "opened", true)
        var middle = button.mapToItem(null, button.width / 2, 0)
        var tipMiddle = tip.contentItem.mapToItem(null, tip.contentItem.width / 2, 0)
        fuzzyCompare(tipMiddle.x, middle.x, 1)
        verify(tipMiddle.y < middle.y)

        hoverUntil(other, function () { return other.hovered })
        tryCompare(tip, "visible", false)
        hoverUntil(button, function () { return tip.visible })
        compare(child(button, "catalogButtonToolTip"), tip)
    }

    function test_clicked() {
        var button = createButton({ text: "Çıkış yap", prominent: true })
        var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'clicked' }", testCase)
        spy.target = button
        clickOn(button)
        compare(spy.count, 1)
    }

    function inkedPixels(image) {
        var count = 0
        for (var y = 0; y < image.height; y += 2) {
            for (var x = 0; x < image.width; x += 2) {
                if (image.red(x, y) > 60)
                    ++count
            }
        }
        return count
    }

    function paintedIcon(properties) {
        var stage = createTemporaryObject(iconStage, testCase, { width: 48, height: 48 })
        var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'painted' }", testCase)
        spy.target = stage.icon
        for (var key in properties)
            stage.icon[key] = properties[key]
        spy.wait()
        return stage
    }

    function test_iconsDraw_data() {
        var names = ["home", "favorites", "heart", "heart-fill", "live", "movies", "movie", "series", "user",
                     "account", "clock", "search", "prev", "back", "chevron-left", "next", "chevron-right",
                     "chevron-down", "down", "close", "plus", "check", "more", "play", "pause", "info", "sliders",
                     "globe", "refresh", "logout", "star"]
        return names.map(function (name) { return { tag: name } })
    }

    function test_iconsDraw(data) {
        var stage = paintedIcon({ name: data.tag })
        verify(inkedPixels(grabImage(stage)) > 0, data.tag + " drew nothing")
        compare(stage.icon.implicitWidth, 48)
        compare(stage.icon.Accessible.ignored, true)
    }

    function test_unknownIconDrawsNothing() {
        var stage = paintedIcon({ name: "no-such-icon" })
        compare(inkedPixels(grabImage(stage)), 0)
    }

    // A point inside each shape (in grid units) is inked only when filled.
    function test_filledIconsFill_data() {
        return [
            { tag: "home", x: 6.5, y: 17 }, { tag: "favorites", x: 12, y: 12 }, { tag: "live", x: 12, y: 9 },
            { tag: "movies", x: 12, y: 8 },
        ]
    }

    function test_filledIconsFill(data) {
        var px = Math.round(data.x * 2)
        var py = Math.round(data.y * 2)
        compare(grabImage(paintedIcon({ name: data.tag })).red(px, py) > 60, false)
        compare(grabImage(paintedIcon({ name: data.tag, filled: true })).red(px, py) > 60, true)
    }

    function test_iconRepaintsOnColour() {
        var stage = paintedIcon({ name: "pause" })
        var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'painted' }", testCase)
        spy.target = stage.icon
        stage.icon.color = "black"
        spy.wait()
        compare(inkedPixels(grabImage(stage)), 0)
    }

    function test_selectBox() {
        var box = createTemporaryObject(selectComponent, testCase, { model: ["1. sezon", "2. sezon"] })
        verify(box)
        compare(box.height, 34)
        compare(box.width, 120)
        var indicator = child(box, "selectIndicator")
        compare(indicator.x, box.width - 13 - 12)
        compare(indicator.color, "#b8b1b6")
        compare(box.contentItem.text, "1. sezon")
        box.enabled = false
        compare(indicator.color, "#807780")
        compare(box.contentItem.color, "#b8b1b6")

        var wide = createTemporaryObject(selectComponent, testCase,
                                         { model: ["Çok uzun bir sezon adı olan seçenek"], y: 60 })
        metrics.font.pixelSize = 13
        metrics.font.weight = Font.Normal
        metrics.text = "Çok uzun bir sezon adı olan seçenek"
        compare(wide.width, metrics.advanceWidth + 46)
        metrics.font.weight = Font.DemiBold
    }

    function test_selectBoxChooses() {
        var box = createTemporaryObject(selectComponent, testCase,
                                        { model: [{ title: "1. sezon" }, { title: "2. sezon" }], textRole: "title" })
        compare(box.displayText, "1. sezon")
        clickOn(box)
        tryCompare(box.popup, "opened", true)
        var list = box.popup.contentItem
        tryVerify(function () { return list.itemAtIndex(1) !== null })
        compare(list.itemAtIndex(1).entryText, "2. sezon")
        clickOn(list.itemAtIndex(1))
        compare(box.currentIndex, 1)
        compare(box.contentItem.text, "2. sezon")
    }

    function test_accessLink() {
        var link = createTemporaryObject(linkComponent, testCase, { x: 20, y: 20 })
        compare(link.height, 29)
        compare(link.Accessible.name, "Destek")
        compare(link.contentItem.font.underline, false)
        hoverUntil(link, function () { return link.contentItem.font.underline })
        link.enabled = false
        compare(link.opacity, 0.45)
        link.enabled = true
        link.forceActiveFocus(Qt.TabFocusReason)
        compare(link.contentItem.color, "#ff5261")
    }
}
