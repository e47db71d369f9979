import QtQuick
import QtTest
import "qrc:/qml"

// The shared part of the QML tests: fresh fakes before every test, the main
// window created against them, and lookups that fail loudly.
TestCase {
    id: shellTest

    // An account with open viewing access, as the repository shows it.
    readonly property var openAccount: ({
        bootstrapping: false,
        authenticated: true,
        account: { canPlay: true, trial: false, packageTitle: "Zenvaro Aylık", message: "İzleme erişimin açık." }
    })

    property Component rootComponent: Component { Root {} }

    // Components under test are created in the test's own window, 1280 x 800.
    visible: true
    width: 1280
    height: 800
    when: windowShown

    function init() {
        testKit.resetFakes()
    }

    // The main window over the given repository state, shown and active.
    function createRoot(state) {
        if (state)
            repository.update(state)
        var root = createTemporaryObject(rootComponent, shellTest)
        verify(root, "no main window")
        tryCompare(root, "active", true)
        return root
    }

    // Key presses go to the active window.
    function keyTo(window, key, modifiers) {
        window.requestActivate()
        tryCompare(window, "active", true)
        keyClick(key, modifiers === undefined ? Qt.NoModifier : modifiers)
    }

    // A component created in the test window, by default as large as it.
    function createShown(component, properties) {
        var initial = { width: shellTest.width, height: shellTest.height }
        for (var key in properties)
            initial[key] = properties[key]
        var item = createTemporaryObject(component, shellTest, initial)
        verify(item, "component not created")
        waitForRendering(item)
        return item
    }

    // Returns once the calls that Qt.callLater queued before it have run.
    function settle() {
        var done = false
        Qt.callLater(function () { done = true })
        tryVerify(function () { return done })
    }

    // Clicks the item once the layouts around it have placed it.
    function clickOn(item) {
        for (var up = item; up; up = up.parent)
            waitForItemPolished(up)
        mouseClick(item)
    }

    function hoverUntil(item, condition) {
        mouseMove(item)
        tryVerify(condition, 5000, "the hovered item did not react")
    }

    function child(parent, name) {
        var found = findChild(parent, name)
        verify(found, "no child named " + name)
        return found
    }

    function lastCall(object, method) {
        var calls = object.calls(method)
        verify(calls.length > 0, "no call of " + method)
        return calls[calls.length - 1]
    }
}
