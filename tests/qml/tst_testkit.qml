import QtQuick
import QtQuick.Window
import QtTest

// The kit the other QML tests stand on.
ShellTestCase {
    id: testCase
    name: "TestKit"

    Component {
        id: windowComponent
        Window {
            width: 200
            height: 200
            visible: true
        }
    }

    function test_freshFakesForEveryTest_data() {
        return [{ tag: "first" }, { tag: "second" }]
    }

    // The first row leaves state and calls behind; the second must not see them.
    function test_freshFakesForEveryTest(data) {
        compare(repository.route, "home")
        compare(repository.callNames(), [])
        compare(player.volume, 85)
        compare(appVersion, "1.0.6")
        compare(desktopPlatform.windows, false)
        compare(desktopPlatform.systemName, "Linux")
        repository.update({ route: "account" })
        repository.navigate("live")
        player.update({ volume: 20 })
        testKit.usePlatform(true, "Windows")
        compare(desktopPlatform.windows, true)
    }

    function test_focusedWindowFollowsTheFocus() {
        var window = createTemporaryObject(windowComponent, null)
        window.requestActivate()
        tryCompare(window, "active", true)
        tryVerify(function () { return desktopFocusedWindow === window })
    }

    function test_updateRefusesWhatTheRealClassLacks() {
        var thrown = false
        try {
            repository.update({ signedIn: true })
        } catch (error) {
            thrown = true
        }
        verify(thrown)
    }
}
