import QtQuick
import QtTest
import "qrc:/qml"

ShellTestCase {
    id: testCase
    name: "AccessPage"

    // A real 1 x 1 PNG, as the repository hands the QR code over.
    readonly property string qrSource: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNgAAAAAgABSK+kcQAAAABJRU5ErkJggg=="
    readonly property var signedOut: ({ bootstrapping: false })

    Component {
        id: pageComponent
        AccessPage {
            applicationActive: true
        }
    }

    function createPage(state, properties) {
        repository.update(state || signedOut)
        var page = createShown(pageComponent, properties)
        settle()
        return page
    }

    function showCode(remaining) {
        repository.update({ pairingStatus: "pending", pairingCode: "ABCD-EFGH", pairingQrSource: qrSource,
                            pairingRemaining: remaining === undefined ? 180 : remaining })
    }

    function test_aShownSignInStartsOnePairing() {
        var page = createPage()
        compare(repository.callNames(), ["startDeviceLogin"])
        compare(page.qrLifecycleActive, true)
    }

    function test_nothingStartsBehindTheSplash() {
        createPage({ bootstrapping: true })
        compare(repository.callNames(), [])
        repository.update({ bootstrapping: false })
        settle()
        compare(repository.callNames(), ["startDeviceLogin"])
    }

    function test_hidingCancelsAndShowingRestarts() {
        var page = createPage()
        page.visible = false
        settle()
        compare(repository.callNames(), ["startDeviceLogin", "cancelDeviceLogin"])
        page.visible = true
        settle()
        compare(repository.callNames(), ["startDeviceLogin", "cancelDeviceLogin", "startDeviceLogin"])
    }

    function test_showingAndHidingInOnePassDoesNothing() {
        var page = createPage(signedOut, { visible: false })
        compare(repository.callNames(), [])
        page.visible = true
        page.visible = false
        settle()
        compare(repository.callNames(), [])

        page.visible = true
        settle()
        compare(repository.callNames(), ["startDeviceLogin"])
        page.visible = false
        page.visible = true
        settle()
        compare(repository.callNames(), ["startDeviceLogin"])
    }

    function test_switchingAwayCancelsAQrPairing() {
        var page = createPage()
        showCode()
        page.applicationActive = false
        settle()
        compare(repository.callNames(), ["startDeviceLogin", "cancelDeviceLogin"])
        page.applicationActive = true
        settle()
        compare(repository.callNames(), ["startDeviceLogin", "cancelDeviceLogin", "startDeviceLogin"])
    }

    function test_anEmailPairingKeepsRunningWhileAway() {
        var page = createPage()
        repository.update({ emailLoginPending: true, pairingStatus: "pending" })
        page.applicationActive = false
        settle()
        compare(repository.callNames(), ["startDeviceLogin"])
    }

    function test_signingInEndsTheSurface_data() {
        return [
            { tag: "approved", state: { authenticated: true, pairingStatus: "authorized" } },
            { tag: "welcome offer", state: { welcomeVisible: true } },
        ]
    }

    function test_signingInEndsTheSurface(data) {
        var page = createPage()
        repository.update(data.state)
        settle()
        compare(page.qrSurfaceVisible, false)
        compare(repository.callNames(), ["startDeviceLogin", "cancelDeviceLogin"])
    }

    function test_destructionCancels() {
        var page = createPage()
        page.destroy()
        tryVerify(function () { return repository.callCount("cancelDeviceLogin") === 1 })
    }

    function test_pairingMessage_data() {
        return [
            { tag: "starting", message: "QR kodu hazırlanıyor…" },
            { tag: "retrying", message: "Bağlantı yeniden deneniyor…" },
            { tag: "delivery", message: "Onayın sonucu kontrol ediliyor…" },
            { tag: "denied", message: "Telefonundan girişe izin verilmedi." },
            { tag: "expired", message: "Giriş isteğinin süresi doldu." },
            { tag: "cancelled", message: "Giriş isteği iptal edildi." },
            { tag: "complete", message: "Bu giriş isteği tamamlandı." },
            { tag: "pending", message: "" },
            { tag: "paused", message: "" },
            { tag: "error", message: "" },
            { tag: "", message: "" },
        ]
    }

    function test_pairingMessage(data) {
        var page = createPage()
        compare(page.pairingMessage(data.tag), data.message)
        repository.update({ pairingStatus: data.tag, pairingRemaining: 0 })
        var line = child(page, "pairingStatusLine")
        compare(line.text, data.message)
        compare(line.visible, data.message !== "")
    }

    function test_countdownLine() {
        var page = createPage()
        showCode(42)
        var line = child(page, "pairingStatusLine")
        compare(line.text, "Kalan süre 42 sn")
        repository.update({ pairingRemaining: 1 })
        compare(line.text, "Kalan süre 1 sn")
        // At 0 seconds the line stays empty until the status turns "delivery".
        repository.update({ pairingRemaining: 0 })
        compare(line.visible, false)
        repository.update({ pairingStatus: "delivery" })
        compare(line.text, "Onayın sonucu kontrol ediliyor…")
        compare(line.visible, true)
    }

    function test_qrCodeShown() {
        var page = createPage()
        compare(child(page, "pairingQrBox").visible, false)
        compare(child(page, "pairingRenew").text, "QR ile giriş yap")
        compare(child(page, "pairingCancel").visible, false)

        showCode()
        compare(child(page, "pairingQrBox").visible, true)
        var image = child(page, "pairingQrImage")
        compare(String(image.source), qrSource)
        compare(image.cache, false)
        compare(image.smooth, false)
        compare(image.Accessible.name, "Telefonunla okutabileceğin Zenvaro giriş QR kodu")
        var code = child(page, "pairingCode")
        compare(code.text, "ABCD-EFGH")
        compare(code.Accessible.name, "Eşleştirme kodu ABCD-EFGH")
        compare(code.font.family, "Consolas")
        compare(child(page, "pairingRenew").text, "QR’ı yenile")
        compare(child(page, "pairingCancel").visible, true)
    }

    function test_renewAndCancelLinks() {
        var page = createPage()
        showCode()
        repository.clearCalls()
        clickOn(child(page, "pairingRenew"))
        compare(repository.callNames(), ["startDeviceLogin"])
        clickOn(child(page, "pairingCancel"))
        compare(repository.callNames(), ["startDeviceLogin", "cancelDeviceLogin"])
        var email = child(page, "emailLoginAction")
        compare(email.activeFocus, true)
        // The page asked for both itself: no second start or cancel follows.
        settle()
        compare(repository.callNames(), ["startDeviceLogin", "cancelDeviceLogin"])
    }

    function test_renewIsDisabled_data() {
        return [
            { tag: "starting", state: { pairingStatus: "starting" } },
            { tag: "busy", state: { busy: true } },
        ]
    }

    function test_renewIsDisabled(data) {
        var page = createPage()
        repository.update(data.state)
        compare(child(page, "pairingRenew").enabled, false)
    }

    function test_headings_data() {
        return [
            { tag: "sign in", state: {}, heading: "Giriş yap",
              subtitle: "Zenvaro hesabına bağlı e-posta adresinle tarayıcıda devam et." },
            { tag: "browser", state: { emailLoginPending: true }, heading: "Girişi onayla",
              subtitle: "Tarayıcıda e-posta adresini doğrula. Hesabını kontrol edip bu bilgisayarda girişe izin ver." },
            { tag: "approved", state: { authenticated: true, pairingStatus: "authorized" }, heading: "Giriş onaylandı",
              subtitle: "Hesabın yükleniyor…" },
            { tag: "account load failed", state: { authenticated: true, pairingStatus: "bootstrap_error" },
              heading: "Hesabını yükle", subtitle: "Oturumun açık. Hesap bilgilerini yeniden yükleyebilirsin." },
        ]
    }

    function test_headings(data) {
        var page = createPage()
        repository.update(data.state)
        compare(child(page, "accessHeading").text, data.heading)
        compare(child(page, "accessSubtitle").text, data.subtitle)
    }

    function test_emailLogin() {
        var page = createPage()
        var email = child(page, "emailLoginAction")
        compare(email.text, "E-posta ile giriş yap")
        compare(email.height, 46)
        clickOn(email)
        compare(lastCall(repository, "startEmailLogin"), [])
        repository.update({ busy: true })
        compare(email.enabled, false)
    }

    function test_browserMode() {
        var page = createPage()
        repository.update({ emailLoginPending: true, pairingStatus: "pending", pairingCode: "ABCD-EFGH",
                            pairingQrSource: qrSource, pairingRemaining: 150 })
        var email = child(page, "emailLoginAction")
        compare(email.text, "Tarayıcıda giriş bekleniyor…")
        compare(email.enabled, false)
        compare(child(page, "qrSection").visible, false)
        compare(child(page, "registerAction").visible, false)
        compare(String(child(page, "pairingQrImage").source), "")
        var status = child(page, "browserLoginStatus")
        compare(status.text, "Kalan süre 150 sn")
        repository.update({ pairingRemaining: 0 })
        compare(status.text, "Onay bekleniyor…")
        repository.update({ pairingStatus: "retrying" })
        compare(status.text, "Bağlantı yeniden deneniyor…")

        // The real cancel ends the browser variant before it returns.
        repository.respond("cancelDeviceLogin", function () {
            repository.update({ emailLoginPending: false, pairingStatus: "", pairingCode: "", pairingQrSource: "" })
        })
        clickOn(child(page, "browserLoginCancel"))
        compare(repository.callCount("cancelDeviceLogin"), 1)
        compare(email.enabled, true)
        compare(email.activeFocus, true)
    }

    function test_registerLink() {
        var page = createPage()
        clickOn(child(page, "registerAction"))
        compare(lastCall(repository, "openWebsite"), ["register"])
    }

    function test_linkedStates() {
        var page = createPage({ bootstrapping: false, authenticated: true, pairingStatus: "authorized" })
        compare(child(page, "signInActions").visible, false)
        compare(child(page, "accountLoading").visible, true)
        compare(child(page, "pairingBootstrapRetry").visible, false)

        repository.update({ pairingStatus: "bootstrap_error", error: "Hesap bilgileri yüklenemedi. Yeniden dene." })
        compare(child(page, "accountLoading").visible, false)
        compare(child(page, "accessError").text, "Hesap bilgileri yüklenemedi. Yeniden dene.")
        var retry = child(page, "pairingBootstrapRetry")
        compare(retry.text, "Hesabımı yükle")
        clickOn(retry)
        compare(lastCall(repository, "retryDeviceBootstrap"), [])
        var other = child(page, "pairingOtherAccount")
        compare(other.text, "Başka hesapla giriş yap")
        clickOn(other)
        compare(lastCall(repository, "logout"), [])

        repository.update({ busy: true })
        compare(retry.enabled, false)
        compare(other.enabled, false)
    }

    function test_errorLine() {
        var page = createPage()
        var error = child(page, "accessError")
        compare(error.visible, false)
        repository.update({ error: "Giriş bağlantısı kurulamadı. Yeniden dene." })
        compare(error.visible, true)
        compare(error.text, "Giriş bağlantısı kurulamadı. Yeniden dene.")
        compare(error.color, "#ff5261")
    }

    function test_welcomeTakesThePage() {
        var page = createPage({ bootstrapping: false, authenticated: true, welcomeVisible: true })
        compare(child(page, "accessWelcome").visible, true)
        compare(child(page, "accessForm").visible, false)
        repository.update({ welcomeVisible: false })
        compare(child(page, "accessWelcome").visible, false)
        compare(child(page, "accessForm").visible, true)
    }

    function test_frameLayout_data() {
        return [
            { tag: "1280", width: 1280, artwork: Math.min(0.53 * 1280, 1280 - 450), form: 374 },
            { tag: "900", width: 900, artwork: 450, form: 374 },
            { tag: "500", width: 500, artwork: 50, form: 374 },
        ]
    }

    function test_frameLayout(data) {
        var page = createPage(signedOut, { width: data.width })
        compare(child(page, "accessArtwork").width, data.artwork)
        compare(child(page, "accessForm").width, Math.min(data.form, data.width - data.artwork - 64))
    }
}
