import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/qml"

// The player's own controls: icons, round buttons, choices, sliders and the
// track menu with its entries.
ShellTestCase {
    id: testCase
    name: "PlayerComponents"

    Component {
        id: iconStage
        Rectangle {
            property alias icon: icon
            width: 48
            height: 48
            color: "black"
            PlayerIcon {
                id: icon
                width: 48
                height: 48
            }
        }
    }

    Component {
        id: toolComponent
        PlayerToolButton {}
    }

    Component {
        id: choiceComponent
        PlayerChoice {}
    }

    Component {
        id: sliderComponent
        PlayerSlider {
            from: 0
            to: 100
        }
    }

    Component {
        id: menuComponent
        PlayerMenu {
            title: "Ses"
        }
    }

    Component {
        id: menuItemComponent
        PlayerMenuItem {}
    }

    function inked(image, x, y) {
        return image.red(x, y) > 60
    }

    function inkedPixels(image, x0, y0, x1, y1) {
        var count = 0
        for (var y = y0; y < y1; ++y) {
            for (var x = x0; x < x1; ++x) {
                if (inked(image, x, y))
                    ++count
            }
        }
        return count
    }

    function paintedIcon(name) {
        var stage = createTemporaryObject(iconStage, testCase)
        var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'painted' }", testCase)
        spy.target = stage.icon
        stage.icon.name = name
        spy.wait()
        return grabImage(stage)
    }

    function test_iconsDraw_data() {
        var names = ["close", "seekBack", "seekAhead", "play", "next", "playBlocked", "pause", "previousChannel",
                     "nextChannel", "heart", "heartFilled", "volume", "muted", "audio", "subtitles", "episodes",
                     "guide", "settings", "fullscreen", "exitFullscreen", "chevronDown", "broadcast", "check"]
        return names.map(function (name) { return { tag: name } })
    }

    function test_iconsDraw(data) {
        verify(inkedPixels(paintedIcon(data.tag), 0, 0, 48, 48) > 20, data.tag + " drew nothing")
    }

    function test_iconDefaults() {
        var stage = createTemporaryObject(iconStage, testCase)
        compare(stage.icon.name, "close")
        compare(stage.icon.ink, "#ffffff")
        var bare = createTemporaryQmlObject("import \"qrc:/qml\"; PlayerIcon {}", testCase)
        compare([bare.implicitWidth, bare.implicitHeight], [20, 20])
    }

    function test_unknownIconDrawsNothing() {
        compare(inkedPixels(paintedIcon("no-such-icon"), 0, 0, 48, 48), 0)
    }

    function test_solidShapesAreFilled_data() {
        // A point inside each shape, in grid units.
        return [
            { tag: "play", x: 11, y: 12, filled: true }, { tag: "pause", x: 7.7, y: 12, filled: true },
            { tag: "heartFilled", x: 12, y: 12, filled: true }, { tag: "heart", x: 12, y: 12, filled: false },
            { tag: "playBlocked", x: 10, y: 15, filled: false }, { tag: "volume", x: 9, y: 12, filled: true },
        ]
    }

    function test_solidShapesAreFilled(data) {
        compare(inked(paintedIcon(data.tag), Math.round(data.x * 2), Math.round(data.y * 2)), data.filled)
    }

    // The seek arrows are mirrors of each other; the numerals stay upright.
    function test_seekAheadMirrorsOnlyTheArrow() {
        var back = paintedIcon("seekBack")
        var ahead = paintedIcon("seekAhead")
        // The arrow heads: at the top, left of the centre for back, right for ahead.
        verify(inkedPixels(back, 26, 2, 32, 16) > 0)
        compare(inkedPixels(back, 33, 2, 40, 9), 0)
        verify(inkedPixels(ahead, 16, 2, 22, 16) > 0)
        compare(inkedPixels(ahead, 8, 2, 15, 9), 0)
        // The numerals: the same pixels in both.
        for (var y = 19; y < 34; ++y) {
            for (var x = 15; x < 34; ++x)
                compare(inked(ahead, x, y), inked(back, x, y), "numerals differ at " + x + "," + y)
        }
    }

    function test_toolButton() {
        var button = createTemporaryObject(toolComponent, testCase, { iconName: "settings", accessibleLabel: "Oynatıcı ayarları" })
        compare([button.width, button.height, button.padding], [34, 34, 7])
        compare(button.iconColor, "#ffffff")
        compare(button.handlesPlaybackKeys, true)
        compare(button.focusPolicy, Qt.TabFocus)
        compare(button.Accessible.name, "Oynatıcı ayarları")
        compare(button.Accessible.role, Accessible.Button)
        compare(button.background.color, "#09ffffff")
        compare(button.contentItem.name, "settings")
        button.enabled = false
        compare(button.opacity, 0.35)
        button.enabled = true
        button.forceActiveFocus(Qt.TabFocusReason)
        compare(button.background.border.width, 2)
        compare(button.background.border.color, "#ffffff")

        var prominent = createTemporaryObject(toolComponent, testCase, { prominent: true, iconName: "play", y: 60 })
        compare([prominent.width, prominent.height, prominent.padding], [40, 40, 9])
        compare(prominent.iconColor, "#000000")
        compare(prominent.background.color, "#f9f6f3")
        prominent.forceActiveFocus(Qt.TabFocusReason)
        compare(prominent.background.border.color, "#ff5261")
    }

    // Black icon on the light fill, drawn.
    function test_prominentButtonDrawsItsIconBlack() {
        var button = createTemporaryObject(toolComponent, testCase, { prominent: true, iconName: "play" })
        waitForRendering(button)
        var image = grabImage(button)
        // Inside the triangle (grid 11,12 of the 22 px icon at padding 9), and on the fill beside it.
        var iconX = 9 + Math.round(11 * 22 / 24)
        var iconY = 9 + Math.round(12 * 22 / 24)
        verify(image.red(iconX, iconY) < 40 && image.green(iconX, iconY) < 40, "the icon is not black")
        verify(image.red(20, 6) > 230 && image.green(20, 6) > 230, "the fill is not light")
    }

    function test_toolButtonHoverAndToolTip() {
        var button = createTemporaryObject(toolComponent, testCase, { iconName: "audio", accessibleLabel: "Ses parçaları",
                                                                      x: 100, y: 100 })
        var tip = child(button, "toolToolTip")
        compare(tip.delay, 650)
        hoverUntil(button, function () { return button.hovered })
        compare(button.background.color, "#26ffffff")
        verify(player.callCount("interact") > 0)
        tryCompare(tip, "visible", true)
        compare(tip.contentItem.text, "Ses parçaları")
        compare(tip.contentItem.textFormat, Text.PlainText)
    }

    function test_choice() {
        var choice = createTemporaryObject(choiceComponent, testCase, { text: "1,25×" })
        compare(choice.height, 28)
        compare(choice.padding, 5)
        compare(choice.width, Math.max(38, choice.contentItem.implicitWidth + 12))
        compare(choice.contentItem.font.pixelSize, 12)
        compare(choice.contentItem.color, "#f9f6f3")
        compare(choice.background.color, "#17ffffff")
        compare(choice.background.border.color, "#29ffffff")
        compare(choice.Accessible.checkable, true)
        compare(choice.Accessible.checked, false)
        compare(choice.handlesPlaybackKeys, true)
        choice.selected = true
        compare(choice.contentItem.color, "#100f11")
        compare(choice.background.color, "#f9f6f3")
        compare(choice.background.border.color, "#66ffffff")
        compare(choice.Accessible.checked, true)
        choice.forceActiveFocus(Qt.TabFocusReason)
        compare([choice.background.border.width, choice.background.border.color], [2, "#ff5261"])

        var narrow = createTemporaryObject(choiceComponent, testCase, { text: "1×", y: 40 })
        compare(narrow.width, 38)
    }

    function test_slider() {
        var slider = createTemporaryObject(sliderComponent, testCase, { value: 25 })
        compare([slider.implicitWidth, slider.implicitHeight, slider.padding], [200, 22, 0])
        // Tab only: a click leaves the player window's keys alone.
        compare(slider.focusPolicy, Qt.TabFocus)
        compare(slider.handlesPlaybackKeys, true)
        var fill = child(slider, "sliderFill")
        compare(fill.width, 50)
        compare(fill.color, "#ffffff")
        slider.tint = "#ff5261"
        compare(fill.color, "#ff5261")
        compare(slider.handle.width, 13)
        compare(child(slider, "sliderFocusRing").visible, false)
        mouseClick(slider, 100, 11)
        compare(slider.value, 50)
        compare(slider.activeFocus, false)
        slider.forceActiveFocus(Qt.TabFocusReason)
        compare(child(slider, "sliderFocusRing").visible, true)
        mousePress(slider, 50, 11)
        compare(slider.handle.color, "#d9d9d9")
        mouseRelease(slider, 50, 11)
        compare(slider.handle.color, "#ffffff")
        slider.enabled = false
        compare(slider.opacity, 0.35)
    }

    function addItems(menu, labels) {
        for (var i = 0; i < labels.length; ++i)
            menu.addItem(createTemporaryObject(menuItemComponent, testCase, { text: labels[i], checkable: true }))
    }

    function test_menu() {
        var menu = createTemporaryObject(menuComponent, testCase)
        addItems(menu, ["Kapalı", "Türkçe"])
        menu.open()
        tryCompare(menu, "opened", true)
        compare([menu.width, menu.padding, menu.topPadding], [300, 18, 52])
        compare(child(menu.background, "menuTitle").text, "Ses")
        compare([child(menu.background, "menuTitle").x, child(menu.background, "menuTitle").y], [18, 16])
        var list = menu.contentItem
        compare(list.spacing, 4)
        compare(list.interactive, false)
        tryCompare(list, "height", 2 * 40 + 4)
        compare(menu.closePolicy, Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    }

    function test_longMenuScrolls() {
        var menu = createTemporaryObject(menuComponent, testCase)
        var labels = []
        for (var i = 1; i <= 9; ++i)
            labels.push("Parça " + i)
        addItems(menu, labels)
        menu.open()
        tryCompare(menu, "opened", true)
        tryCompare(menu.contentItem, "height", 260)
        compare(menu.contentItem.interactive, true)
    }

    function test_menuItem() {
        var item = createTemporaryObject(menuItemComponent, testCase, { text: "Türkçe", width: 260 })
        compare(item.implicitWidth, 260)
        compare(item.height, 40)
        compare([item.leftPadding, item.topPadding, item.bottomPadding, item.rightPadding], [10, 10, 10, 35])
        compare(child(item, "leadingText").visible, false)
        compare(child(item, "itemLabel").textFormat, Text.PlainText)
        compare(child(item, "itemLabel").maximumLineCount, 2)
        var mark = child(item, "selectionMark")
        compare(mark.visible, false)
        item.checkable = true
        item.checked = true
        compare(mark.visible, true)
        compare([mark.width, mark.x + mark.width], [17, 250])
        compare(mark.name, "check")
        compare(mark.ink, "#ffffff")
        item.enabled = false
        compare(item.opacity, 0.7)
    }

    function test_menuItemGrowsForTwoLines() {
        var item = createTemporaryObject(menuItemComponent, testCase, {
            width: 260, leadingText: "01",
            text: "Çok uzun bir ses parçası adı, iki satıra yayılması gereken bir açıklama ile birlikte" })
        var label = child(item, "itemLabel")
        compare(child(item, "leadingText").visible, true)
        compare(child(item, "leadingText").width, 40)
        compare(label.lineCount, 2)
        compare(item.height, label.implicitHeight + 20)
        verify(item.height > 40)
    }
}
