import QtQuick
import QtQuick.Controls

ApplicationWindow {
    objectName: "mainWindow"
    title: "Zenvaro Pro"
    width: 1280
    height: 800
    visible: true
}
