import QtQuick
import QtTest
import "qrc:/qml"

ShellTestCase {
    id: testCase
    name: "AccessWelcome"

    // The welcome state as the repository builds it from the service's offer.
    readonly property var offer: ({
        state: "pending", eligible: true, showPrompt: true,
        singlePriceMinor: 12500, dualPriceMinor: 19950, movies: 1200, live: 300, series: 150
    })

    Component {
        id: welcomeComponent
        AccessWelcome {}
    }

    function createWelcome(state, properties) {
        repository.update(state || { bootstrapping: false, authenticated: true, welcomeVisible: true, welcome: offer })
        return createShown(welcomeComponent, properties)
    }

    function test_pricesInTurkishLira() {
        var welcome = createWelcome()
        var price = child(welcome, "welcomePrice")
        compare(price.visible, true)
        compare(price.text, "İlk ay ₺125,00")
        clickOn(child(welcome, "welcomeDual"))
        compare(child(welcome, "welcomeDual").checked, true)
        compare(price.text, "İlk ay ₺199,50")
    }

    function test_noPriceHidesTheLine() {
        var welcome = createWelcome({ bootstrapping: false, authenticated: true, welcomeVisible: true,
                                      welcome: { state: "pending", eligible: true, showPrompt: true } })
        compare(welcome.selectedPrice, 0)
        compare(child(welcome, "welcomePrice").visible, false)
    }

    function test_choices_data() {
        return [
            { tag: "trial", action: "welcome-trial", dual: false, call: [false, 1] },
            { tag: "monthly for one", action: "welcome-monthly", dual: false, call: [true, 1] },
            { tag: "monthly for two", action: "welcome-monthly", dual: true, call: [true, 2] },
        ]
    }

    function test_choices(data) {
        var welcome = createWelcome()
        if (data.dual)
            clickOn(child(welcome, "welcomeDual"))
        clickOn(child(welcome, data.action))
        compare(repository.calls("chooseWelcome"), [data.call])
    }

    function test_offerTexts() {
        var welcome = createWelcome()
        compare(child(welcome, "welcome-trial").text, "Denemeyi başlat")
        compare(child(welcome, "welcome-monthly").text, "Paketleri gör")
        compare(child(welcome, "welcomeDual").text, "Çift kullanıcı")
    }

    function test_aChoiceInFlightDisablesTheOffer() {
        var welcome = createWelcome()
        repository.update({ busy: true })
        compare(child(welcome, "welcome-trial").enabled, false)
        compare(child(welcome, "welcome-monthly").enabled, false)
        compare(child(welcome, "welcomeDual").enabled, false)
        clickOn(child(welcome, "welcome-monthly"))
        compare(repository.callCount("chooseWelcome"), 0)
        repository.update({ busy: false, error: "Seçimin kaydedilemedi. Yeniden dene." })
        compare(child(welcome, "welcome-monthly").enabled, true)
        compare(child(welcome, "welcomeError").text, "Seçimin kaydedilemedi. Yeniden dene.")
    }

    function test_hidingUnchecksTheTwoUserBox() {
        var welcome = createWelcome()
        var dual = child(welcome, "welcomeDual")
        clickOn(dual)
        compare(dual.checked, true)
        welcome.visible = false
        compare(dual.checked, false)
        welcome.visible = true
        compare(child(welcome, "welcomePrice").text, "İlk ay ₺125,00")
    }

    function test_measures_data() {
        return [
            { tag: "1280 x 800", width: 1280, height: 800, panel: 432, inset: 35 },
            { tag: "900 x 620", width: 900, height: 620, panel: 334.8, inset: 24 },
            { tag: "1280 x 640", width: 1280, height: 640, panel: 345.6, inset: 24 },
        ]
    }

    function test_measures(data) {
        var welcome = createWelcome(undefined, { width: data.width, height: data.height })
        compare(welcome.panelHeight, data.panel)
        compare(welcome.inset, data.inset)
        var page = Math.min(1440, data.width - 2 * welcome.side)
        compare(child(welcome, "welcomeContent").width, page)
        var free = child(welcome, "welcomeFreeCard")
        compare(free.width, Math.round((page - 16) * 0.365))
        compare(free.height, data.panel)
        compare(child(welcome, "welcomePaidCard").width, page - 16 - free.width)
    }
}
