import QtQuick
import QtTest
import "qrc:/qml"

ShellTestCase {
    id: testCase
    name: "AccountPage"

    Component {
        id: pageComponent
        AccountPage {}
    }

    function createPage(account, extra) {
        var state = { bootstrapping: false, authenticated: true, route: "account", account: account || {} }
        for (var key in extra)
            state[key] = extra[key]
        repository.update(state)
        return createShown(pageComponent)
    }

    function field(page, name) {
        var row = child(page, name)
        return row.visible ? child(row, "fieldValue").text : null
    }

    function test_identityFields_data() {
        return [
            { tag: "e-mail", account: { email: "deniz@zenvaro.example" }, suffix: "4821",
              email: "deniz@zenvaro.example", connected: null, device: null },
            { tag: "code suffix only", account: {}, suffix: "4821",
              email: null, connected: "•••• 4821", device: null },
            { tag: "neither", account: {}, suffix: "", email: null, connected: null, device: "Bu bilgisayar · Linux" },
        ]
    }

    function test_identityFields(data) {
        var page = createPage(data.account, { codeSuffix: data.suffix })
        compare(field(page, "fieldEmail"), data.email)
        compare(field(page, "fieldConnected"), data.connected)
        compare(field(page, "fieldDevice"), data.device)
    }

    function test_deviceLineOnWindows() {
        testKit.usePlatform(true, "Windows")
        var page = createPage({})
        compare(field(page, "fieldDevice"), "Bu bilgisayar · Windows")
    }

    function test_fullName_data() {
        return [
            { tag: "both", account: { firstName: "Deniz", lastName: "Yıldız" }, name: "Deniz Yıldız" },
            { tag: "last name only", account: { lastName: "Yıldız" }, name: "Yıldız" },
            { tag: "first name only", account: { firstName: "Deniz" }, name: "Deniz" },
            { tag: "none", account: {}, name: null },
        ]
    }

    function test_fullName(data) {
        var page = createPage(data.account)
        compare(field(page, "fieldName"), data.name)
    }

    function test_phone() {
        var page = createPage({ phone: "+90 555 000 00 00" })
        compare(field(page, "fieldPhone"), "+90 555 000 00 00")
    }

    function test_package_data() {
        return [
            { tag: "package", account: { canPlay: true, trial: false, packageTitle: "Zenvaro Aylık" },
              heading: "Zenvaro Aylık", access: "Paketin aktif" },
            { tag: "trial package", account: { canPlay: true, trial: true, packageTitle: "3 Saat Deneme" },
              heading: "3 Saat Deneme", access: "Deneme süren aktif" },
            { tag: "open without title", account: { canPlay: true }, heading: "Aktif paket", access: "Paketin aktif" },
            { tag: "closed without title", account: { canPlay: false }, heading: "İzleme erişimi",
              access: "İzleme erişimin kapalı" },
            { tag: "not read yet", account: {}, heading: "İzleme erişimi", access: "İzleme erişimin kapalı" },
        ]
    }

    function test_package(data) {
        var page = createPage(data.account)
        compare(child(page, "packageHeading").text, data.heading)
        compare(field(page, "fieldAccess"), data.access)
    }

    function test_accessEnd() {
        var page = createPage({ canPlay: true })
        compare(field(page, "fieldAccessEnd"), null)
        // 11:30 UTC is 14:30 in Istanbul (the tests run with TZ=Europe/Istanbul).
        repository.update({ expiresAt: Date.UTC(2025, 2, 5, 11, 30) })
        compare(field(page, "fieldAccessEnd"), "5 Mart 2025 14:30")
        repository.update({ expiresAt: Date.UTC(2025, 7, 31, 20, 5) })
        compare(field(page, "fieldAccessEnd"), "31 Ağustos 2025 23:05")
        repository.update({ expiresAt: 0 })
        compare(field(page, "fieldAccessEnd"), null)
    }

    function test_trialLine() {
        var page = createPage({ canPlay: true, trial: true })
        var line = child(page, "accountTrialCountdown")
        compare(line.visible, false)
        repository.update({ trialCountdownStatus: "active", trialCountdownText: "Deneme · 02:59:59" })
        compare(line.visible, true)
        compare(line.text, "Deneme · 02:59:59")
        repository.update({ trialCountdownText: "Deneme · 02:59:58" })
        compare(line.text, "Deneme · 02:59:58")
        repository.update({ trialCountdownStatus: "expired", trialCountdownText: "Denemen sona erdi" })
        compare(line.text, "Denemen sona erdi")
        repository.update({ trialCountdownStatus: "none", trialCountdownText: "" })
        compare(line.visible, false)
    }

    function test_messageAndError() {
        var page = createPage({ canPlay: false, message: "İçerik bağlantın henüz hazır değil." })
        compare(child(page, "accountMessage").text, "İçerik bağlantın henüz hazır değil.")
        compare(child(page, "accountError").visible, false)
        repository.update({ error: "Bağlantı tamamlanamadı. Lütfen yeniden dene." })
        compare(child(page, "accountError").visible, true)
        compare(child(page, "accountError").text, "Bağlantı tamamlanamadı. Lütfen yeniden dene.")
        repository.update({ account: { canPlay: false } })
        compare(child(page, "accountMessage").visible, false)
    }

    function test_links_data() {
        return [
            { tag: "open on the web", name: "openAccount", destination: "account" },
            { tag: "packages", name: "accountPackages", destination: "packages" },
            { tag: "updates", name: "checkUpdates", destination: "downloads" },
            { tag: "support", name: "accountSupport", destination: "support" },
        ]
    }

    function test_links(data) {
        var page = createPage({ canPlay: true })
        clickOn(child(page, data.name))
        compare(repository.calls("openWebsite"), [[data.destination]])
    }

    function test_openAccountIsNamedForAccessibility() {
        var page = createPage({ canPlay: true })
        var link = child(page, "openAccount")
        compare(link.text, "Web’de aç")
        compare(link.Accessible.name, "Hesap ayarlarını tarayıcıda aç")
    }

    function test_refresh() {
        var page = createPage({ canPlay: true })
        var refresh = child(page, "accountRefresh")
        compare(refresh.text, "Paket bilgisini yenile")
        clickOn(refresh)
        compare(repository.callCount("refresh"), 1)
        repository.update({ busy: true })
        compare(refresh.text, "Yenileniyor…")
        compare(refresh.enabled, false)
    }

    function test_applicationSection() {
        var page = createPage({ canPlay: true })
        compare(child(page, "appVersionLine").text, "Zenvaro Pro 1.0.6")
        compare(child(page, "keyboardHints").text,
                "Oynat veya duraklat   Boşluk     ·     10 saniye sar   ←  →     ·     Oynatıcıdan çık   Esc")
    }

    function test_posterSoundSwitch() {
        var page = createPage({ canPlay: true })
        var sound = child(page, "posterSoundSwitch")
        compare(sound.text, "Afiş geçişlerinde ses çal")
        compare(sound.checked, true)
        clickOn(sound)
        compare(repository.calls("setPosterSoundEnabled"), [[false]])
        // The switch shows the repository's value, also after the viewer's toggle.
        compare(sound.checked, true)
        repository.update({ posterSoundEnabled: false })
        compare(sound.checked, false)
        clickOn(sound)
        compare(repository.calls("setPosterSoundEnabled"), [[false], [true]])
        repository.update({ posterSoundEnabled: true })
        compare(sound.checked, true)
    }

    function test_signOutNeedsConfirmation() {
        var page = createPage({ canPlay: true })
        var popup = child(page, "logoutConfirmation")
        clickOn(child(page, "accountLogout"))
        tryCompare(popup, "opened", true)
        compare(repository.callCount("logout"), 0)
        tryCompare(child(popup.contentItem, "cancelLogout"), "activeFocus", true)
        clickOn(child(popup.contentItem, "confirmLogout"))
        tryCompare(popup, "visible", false)
        compare(repository.callCount("logout"), 1)
    }

    function test_signOutCanBeCancelled_data() {
        return [
            { tag: "Vazgeç", close: function (popup) { testCase.clickOn(testCase.child(popup.contentItem, "cancelLogout")) } },
            { tag: "Escape", close: function (popup, page) { testCase.keyTo(page.Window.window, Qt.Key_Escape) } },
            { tag: "leaving the route", close: function (popup, page) { page.visible = false } },
        ]
    }

    function test_signOutCanBeCancelled(data) {
        var page = createPage({ canPlay: true })
        var popup = child(page, "logoutConfirmation")
        clickOn(child(page, "accountLogout"))
        tryCompare(popup, "opened", true)
        data.close(popup, page)
        tryCompare(popup, "visible", false)
        compare(repository.callCount("logout"), 0)
    }

    function test_contactDetailsLeaveWhenHidden() {
        var page = createPage({ canPlay: true, email: "deniz@zenvaro.example", firstName: "Deniz" },
                              { codeSuffix: "4821" })
        compare(page.account.email, "deniz@zenvaro.example")
        page.visible = false
        compare(page.account, {})
        compare(page.fullName, "")
        compare(page.connected, "")
        page.visible = true
        repository.update({ authenticated: false })
        compare(page.account, {})
    }

    function test_hidingScrollsBackToTheTop() {
        var page = createPage({ canPlay: true }, {})
        page.height = 300
        var flick = child(page, "accountScroll").contentItem
        tryVerify(function () { return flick.contentHeight > 300 })
        flick.contentY = 200
        page.visible = false
        compare(flick.contentY, 0)
    }
}
