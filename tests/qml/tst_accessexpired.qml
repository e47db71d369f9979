import QtQuick
import QtTest
import "qrc:/qml"

ShellTestCase {
    id: testCase
    name: "AccessExpired"

    Component {
        id: expiredComponent
        AccessExpired {}
    }

    function createExpired(account, extra) {
        var state = { bootstrapping: false, authenticated: true, account: account }
        for (var key in extra)
            state[key] = extra[key]
        repository.update(state)
        return createShown(expiredComponent)
    }

    function test_identity_data() {
        return [
            { tag: "e-mail", email: "deniz@zenvaro.example", suffix: "4821", identity: "de•••@zenvaro.example" },
            { tag: "long name", email: "deniz.yildiz@posta.example", suffix: "", identity: "de•••@posta.example" },
            { tag: "one letter", email: "d@zenvaro.example", suffix: "4821", identity: "d•••@zenvaro.example" },
            { tag: "starts with @", email: "@zenvaro.example", suffix: "4821", identity: "•••• 4821" },
            { tag: "no @", email: "deniz", suffix: "4821", identity: "•••• 4821" },
            { tag: "no e-mail", email: "", suffix: "4821", identity: "•••• 4821" },
            { tag: "nothing", email: "", suffix: "", identity: "" },
        ]
    }

    function test_identity(data) {
        var account = { canPlay: false }
        if (data.email !== "")
            account.email = data.email
        var page = createExpired(account, { codeSuffix: data.suffix })
        compare(page.identity, data.identity)
        var line = child(page, "expiredIdentity")
        compare(line.visible, data.identity !== "")
        if (data.identity !== "")
            compare(line.text, "Bağlı hesap  " + data.identity)
        // Without a package title the card shows only with an identity.
        compare(child(page, "expiredPackageCard").visible, data.identity !== "")
    }

    function test_identityOnlyWhileShownAndSignedIn() {
        var page = createExpired({ canPlay: false, email: "deniz@zenvaro.example" })
        compare(page.identity, "de•••@zenvaro.example")
        page.visible = false
        compare(page.identity, "")
        page.visible = true
        repository.update({ authenticated: false })
        compare(page.identity, "")
    }

    function test_packageCard() {
        var page = createExpired({ canPlay: false, packageTitle: "Zenvaro Aylık" })
        compare(child(page, "expiredPackageCard").visible, true)
        compare(child(page, "expiredPackageTitle").text, "Zenvaro Aylık")
        compare(child(page, "expiredIdentity").visible, false)
    }

    function test_message_data() {
        return [
            { tag: "blocked", message: "Hesabın için destek ekibimizle iletişime geç.",
              shown: "Hesabın için destek ekibimizle iletişime geç." },
            { tag: "link not ready", message: "İçerik bağlantın henüz hazır değil.",
              shown: "İçerik bağlantın henüz hazır değil." },
            { tag: "open access message", message: "İzleme erişimin açık.", shown: "Aktif izleme erişimin bulunmuyor." },
            { tag: "no message", message: undefined, shown: "Aktif izleme erişimin bulunmuyor." },
        ]
    }

    function test_message(data) {
        var account = { canPlay: false }
        if (data.message !== undefined)
            account.message = data.message
        var page = createExpired(account)
        compare(child(page, "expiredMessage").text, data.shown)
    }

    function test_actions() {
        var page = createExpired({ canPlay: false })
        clickOn(child(page, "expiredPackages"))
        clickOn(child(page, "expiredSupport"))
        compare(repository.calls("openWebsite"), [["packages"], ["support"]])
        var refresh = child(page, "expiredRefresh")
        compare(refresh.text, "Paket bilgisini yenile")
        clickOn(refresh)
        compare(repository.callCount("refresh"), 1)
        clickOn(child(page, "expiredLogout"))
        compare(repository.callCount("logout"), 1)
        compare(child(page, "expiredPackages").height, 46)
    }

    function test_refreshWhileBusy() {
        var page = createExpired({ canPlay: false })
        repository.update({ busy: true })
        var refresh = child(page, "expiredRefresh")
        compare(refresh.text, "Denetleniyor…")
        compare(refresh.enabled, false)
        repository.update({ busy: false, error: "Bağlantı tamamlanamadı. Lütfen yeniden dene." })
        compare(child(page, "expiredError").text, "Bağlantı tamamlanamadı. Lütfen yeniden dene.")
        compare(child(page, "expiredError").visible, true)
    }

    function test_formWidth() {
        var page = createExpired({ canPlay: false })
        compare(page.maxFormWidth, 420)
        compare(child(page, "accessForm").width, 420)
    }
}
